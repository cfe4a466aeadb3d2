/*
 * Shows the strip's parts as one flat list of children, however deeply containers nest them.
 * Counting, fetching and finding a child each search the widget tree anew through the same
 * function, so they agree on the order and follow widgets added or removed, with no list to keep
 * up to date.
 */
#include "strip_accessible.h"

#include "marquee_label.h"
#include "shadow_button.h"
#include "shadow_label.h"

namespace nowstrip {

StripAccessible::StripAccessible(QWidget* window)
    : QAccessibleWidget(window, QAccessible::Window) {}

bool StripAccessible::is_part(const QObject* object) {
    return qobject_cast<const ShadowLabel*>(object) || qobject_cast<const ShadowButton*>(object) ||
           qobject_cast<const MarqueeLabel*>(object);
}

QList<QWidget*> StripAccessible::parts(const QWidget* window) {
    QList<QWidget*> found;
    // Depth first, in the order the children were added: the layout's order.
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        // Menus and dialogs are windows of their own.
        if (is_part(widget) && widget->window() == window)
            found << widget;
    }
    return found;
}

int StripAccessible::childCount() const {
    return static_cast<int>(parts(widget()).size());
}

QAccessibleInterface* StripAccessible::child(int index) const {
    const QList<QWidget*> found = parts(widget());
    if (index < 0 || index >= found.size())
        return nullptr;
    // The interface comes from Qt's cache or the installed factory, and Qt keeps ownership.
    return QAccessible::queryAccessibleInterface(found.at(index));
}

int StripAccessible::indexOfChild(const QAccessibleInterface* child) const {
    if (!child)
        return -1;
    // An object that is no part is not found, which gives -1.
    return static_cast<int>(parts(widget()).indexOf(qobject_cast<QWidget*>(child->object())));
}

} // namespace nowstrip
