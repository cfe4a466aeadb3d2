#include "choice_menu.h"

#include <QFontMetrics>

namespace nowstrip {

ChoiceMenu::ChoiceMenu(const QString& title, QWidget* parent)
    : QMenu(title, parent) {
    // Only cut entries carry a tip of their own; the others show none.
    setToolTipsVisible(true);
}

QAction* ChoiceMenu::add_choice(const QString& name, bool checked, const QString& note) {
    const QFontMetrics metrics = fontMetrics();
    const QString shown =
        metrics.elidedText(name, Qt::ElideRight, NAME_ROOM * metrics.averageCharWidth());
    // A lone "&" would mark a mnemonic and vanish from the shown name.
    auto* entry =
        new QAction(QString(shown + note).replace(QLatin1Char('&'), QLatin1String("&&")), this);
    entry->setData(name);
    if (shown != name)
        entry->setToolTip(name + note);
    entry->setCheckable(true);
    entry->setChecked(checked);
    addAction(entry);
    return entry;
}

QString ChoiceMenu::name_of(const QAction* entry) {
    return entry->data().toString();
}

ChoiceMenu* ChoiceMenu::of(const QObject* entry) {
    auto* menu = qobject_cast<ChoiceMenu*>(entry ? entry->parent() : nullptr);
    // The entry that opens the menu is a child of it too, but no choice.
    if (!menu || !qobject_cast<const QAction*>(entry) || entry == menu->menuAction())
        return nullptr;
    return menu;
}

} // namespace nowstrip
