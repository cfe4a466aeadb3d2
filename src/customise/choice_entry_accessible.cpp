/*
 * Presents one QAction of a menu to assistive tools as a check box without children that can be
 * pressed. Menu and action are held by QPointer, so isValid() turns false once either is deleted,
 * and what is reported is read from them at each call instead of being stored.
 */
#include "choice_entry_accessible.h"

#include <QAction>
#include <QMenu>

namespace nowstrip {

ChoiceEntryAccessible::ChoiceEntryAccessible(QMenu* menu, QAction* action)
    : menu_(menu)
    , action_(action) {}

bool ChoiceEntryAccessible::isValid() const {
    return menu_ && action_;
}

QObject* ChoiceEntryAccessible::object() const {
    return action_;
}

QAccessibleInterface* ChoiceEntryAccessible::parent() const {
    return QAccessible::queryAccessibleInterface(menu_);
}

QAccessibleInterface* ChoiceEntryAccessible::child(int) const {
    return nullptr;
}

int ChoiceEntryAccessible::childCount() const {
    return 0;
}

int ChoiceEntryAccessible::indexOfChild(const QAccessibleInterface*) const {
    return -1;
}

QAccessibleInterface* ChoiceEntryAccessible::childAt(int, int) const {
    return nullptr;
}

QString ChoiceEntryAccessible::text(QAccessible::Text t) const {
    if (t != QAccessible::Name || !action_)
        return QString();
    // The entry shows "&&" as one "&".
    return QString(action_->text()).replace(QLatin1String("&&"), QLatin1String("&"));
}

void ChoiceEntryAccessible::setText(QAccessible::Text, const QString&) {}

QRect ChoiceEntryAccessible::rect() const {
    if (!isValid() || !menu_->isVisible())
        return QRect();
    // actionGeometry() counts from the menu's own corner, while a tool expects screen coordinates.
    return menu_->actionGeometry(action_).translated(menu_->mapToGlobal(QPoint(0, 0)));
}

QAccessible::Role ChoiceEntryAccessible::role() const {
    // Tools are told that an entry can be checked by its role alone: the toolkit passes no
    // "checkable" state on.
    return QAccessible::CheckBox;
}

QAccessible::State ChoiceEntryAccessible::state() const {
    QAccessible::State s;
    if (!isValid())
        return s;
    s.invisible = !menu_->isVisible() || !action_->isVisible();
    s.disabled = !action_->isEnabled();
    s.focusable = true;
    // Keyboard focus belongs to the menu as a whole, so its highlighted entry is the one reported
    // as focused.
    s.focused = menu_->activeAction() == action_;
    s.checkable = action_->isCheckable();
    s.checked = action_->isChecked();
    return s;
}

void* ChoiceEntryAccessible::interface_cast(QAccessible::InterfaceType t) {
    // The cast must name the base class: with two bases the action part lies at another address,
    // and a void pointer would lose that adjustment.
    if (t == QAccessible::ActionInterface)
        return static_cast<QAccessibleActionInterface*>(this);
    return nullptr;
}

QStringList ChoiceEntryAccessible::actionNames() const {
    if (!isValid() || !action_->isEnabled())
        return {};
    return {pressAction()};
}

void ChoiceEntryAccessible::doAction(const QString& name) {
    // The conditions of actionNames() are tested again, since the entry may have been disabled or
    // deleted after the tool asked. trigger() runs the same handlers as a click.
    if (name == pressAction() && isValid() && action_->isEnabled())
        action_->trigger();
}

QStringList ChoiceEntryAccessible::keyBindingsForAction(const QString&) const {
    return {};
}

} // namespace nowstrip
