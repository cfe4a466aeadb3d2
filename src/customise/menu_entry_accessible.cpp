/*
 * Describes one menu action to assistive tools, either as a menu item that holds a slider or as a
 * check box. Nothing is stored here: each answer is read from the action and its menu when asked,
 * and whether row() is null decides the role, name, child and interfaces. A slider row passes
 * value requests on to its slider's own interface, while a choice offers a press action instead.
 */
#include "menu_entry_accessible.h"

#include "choice_menu.h"
#include "slider_row.h"

#include <QMenu>
#include <QSlider>

namespace nowstrip {

MenuEntryAccessible::MenuEntryAccessible(QAction* entry)
    : QAccessibleObject(entry) {}

QAction* MenuEntryAccessible::entry() const {
    return static_cast<QAction*>(object());
}

// The cast relies on the action's parent being its menu, which SliderRow ensures by creating its
// action with the menu as parent.
QMenu* MenuEntryAccessible::menu() const {
    return static_cast<QMenu*>(entry()->parent());
}

SliderRow* MenuEntryAccessible::row() const {
    return SliderRow::of(entry());
}

QAccessibleInterface* MenuEntryAccessible::slider() const {
    SliderRow* r = row();
    return r ? QAccessible::queryAccessibleInterface(r->slider()) : nullptr;
}

QAccessibleInterface* MenuEntryAccessible::parent() const {
    return QAccessible::queryAccessibleInterface(menu());
}

QAccessibleInterface* MenuEntryAccessible::child(int index) const {
    return index == 0 ? slider() : nullptr;
}

int MenuEntryAccessible::childCount() const {
    return row() ? 1 : 0;
}

// Pointers can be compared because Qt keeps one interface per object. The null check is for a
// choice: slider() is null there, and a null child would otherwise match as index 0.
int MenuEntryAccessible::indexOfChild(const QAccessibleInterface* child) const {
    return child && child == slider() ? 0 : -1;
}

QString MenuEntryAccessible::text(QAccessible::Text t) const {
    if (t != QAccessible::Name)
        return QString();
    // A choice may show its name cut short; it is heard whole.
    if (!row())
        return ChoiceMenu::name_of(entry());
    // The entry shows "&&" as one "&".
    return QString(entry()->text()).replace(QLatin1String("&&"), QLatin1String("&"));
}

QRect MenuEntryAccessible::rect() const {
    if (!menu()->isVisible())
        return QRect();
    // actionGeometry is relative to the menu, while assistive tools expect screen coordinates.
    return menu()->actionGeometry(entry()).translated(menu()->mapToGlobal(QPoint(0, 0)));
}

QAccessible::Role MenuEntryAccessible::role() const {
    // The toolkit's own menu item tells whether it is checked, never that it can be: a choice
    // says so by its role.
    return row() ? QAccessible::MenuItem : QAccessible::CheckBox;
}

QAccessible::State MenuEntryAccessible::state() const {
    QAccessible::State s;
    s.invisible = !menu()->isVisible() || !entry()->isVisible();
    s.disabled = !entry()->isEnabled();
    s.focusable = true;
    s.focused = menu()->activeAction() == entry();
    s.checkable = entry()->isCheckable();
    s.checked = entry()->isChecked();
    return s;
}

void* MenuEntryAccessible::interface_cast(QAccessible::InterfaceType t) {
    // A tool that sets the row's value moves its slider.
    if (t == QAccessible::ValueInterface && row())
        return slider()->interface_cast(t);
    // Cast to the action base before the pointer becomes void*, because the caller casts it back
    // to exactly that type.
    if (t == QAccessible::ActionInterface && !row())
        return static_cast<QAccessibleActionInterface*>(this);
    return nullptr;
}

QStringList MenuEntryAccessible::actionNames() const {
    return entry()->isEnabled() ? QStringList{pressAction()} : QStringList();
}

void MenuEntryAccessible::doAction(const QString& name) {
    if (name == pressAction() && entry()->isEnabled())
        entry()->trigger();
}

QStringList MenuEntryAccessible::keyBindingsForAction(const QString&) const {
    return {};
}

} // namespace nowstrip
