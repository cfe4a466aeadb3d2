#include "choice_menu.h"

namespace nowstrip {

ChoiceMenu::ChoiceMenu(const QString& title, QWidget* parent)
    : QMenu(title, parent) {}

QAction* ChoiceMenu::add_choice(const QString& name, bool checked) {
    // A lone "&" would mark a mnemonic and vanish from the shown name.
    auto* entry = new QAction(QString(name).replace(QLatin1Char('&'), QLatin1String("&&")), this);
    entry->setCheckable(true);
    entry->setChecked(checked);
    addAction(entry);
    return entry;
}

ChoiceMenu* ChoiceMenu::of(const QObject* entry) {
    auto* menu = qobject_cast<ChoiceMenu*>(entry ? entry->parent() : nullptr);
    // The entry that opens the menu is a child of it too, but no choice.
    if (!menu || !qobject_cast<const QAction*>(entry) || entry == menu->menuAction())
        return nullptr;
    return menu;
}

} // namespace nowstrip
