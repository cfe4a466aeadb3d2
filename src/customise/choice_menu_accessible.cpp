/*
 * Lets assistive tools walk a QMenu by its list of actions: childCount(), child() and
 * indexOfChild() use the position in that list, separators included. Upwards, parent() leads to
 * the entry of the owning menu that opens this one.
 */
#include "choice_menu_accessible.h"

#include <QMenu>

namespace nowstrip {

ChoiceMenuAccessible::ChoiceMenuAccessible(QMenu* menu)
    : QAccessibleWidget(menu, QAccessible::PopupMenu) {}

QMenu* ChoiceMenuAccessible::menu() const {
    return static_cast<QMenu*>(widget());
}

QAccessibleInterface* ChoiceMenuAccessible::parent() const {
    // Asked through the owning menu, which makes the entry's interface if no one has yet.
    auto* owner = qobject_cast<QMenu*>(menu()->parentWidget());
    // Stays -1 if the parent widget is no menu or does not list this one; the base class then
    // names the parent.
    const qsizetype index = owner ? owner->actions().indexOf(menu()->menuAction()) : -1;
    if (QAccessibleInterface* owner_iface = QAccessible::queryAccessibleInterface(owner);
        owner_iface && index >= 0)
        return owner_iface->child(static_cast<int>(index));
    return QAccessibleWidget::parent();
}

int ChoiceMenuAccessible::childCount() const {
    return static_cast<int>(menu()->actions().size());
}

QAccessibleInterface* ChoiceMenuAccessible::child(int index) const {
    const QList<QAction*> entries = menu()->actions();
    if (index < 0 || index >= entries.size())
        return nullptr;
    return QAccessible::queryAccessibleInterface(entries.at(index));
}

int ChoiceMenuAccessible::indexOfChild(const QAccessibleInterface* child) const {
    if (!child)
        return -1;
    // An object that is no QAction casts to null, which the list does not hold, giving -1.
    return static_cast<int>(menu()->actions().indexOf(qobject_cast<QAction*>(child->object())));
}

} // namespace nowstrip
