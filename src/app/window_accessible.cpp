/*
 * Narrows Qt's list of a window's accessible children to those that are neither borders nor
 * separators. parts() builds the filtered list anew at each call, and the count, the lookup by
 * index and the reverse lookup go through it, so their indexes agree as long as the children stay
 * the same.
 */
#include "window_accessible.h"

namespace nowstrip {

namespace {

bool only_divides(QAccessible::Role role) {
    return role == QAccessible::Border || role == QAccessible::Separator;
}

} // namespace

WindowAccessible::WindowAccessible(QWidget* window)
    : QAccessibleWidget(window, QAccessible::Window) {}

QList<QAccessibleInterface*> WindowAccessible::parts() const {
    QList<QAccessibleInterface*> found;
    // Qt's own list: the child widgets in the order they were added, without menus and dialogs.
    const int count = QAccessibleWidget::childCount();
    for (int i = 0; i < count; ++i) {
        // The base class is named outright: the override of child() calls parts() and would
        // recurse without end.
        QAccessibleInterface* part = QAccessibleWidget::child(i);
        if (part && !only_divides(part->role()))
            found << part;
    }
    return found;
}

int WindowAccessible::childCount() const {
    return static_cast<int>(parts().size());
}

QAccessibleInterface* WindowAccessible::child(int index) const {
    const QList<QAccessibleInterface*> found = parts();
    return index >= 0 && index < found.size() ? found.at(index) : nullptr;
}

int WindowAccessible::indexOfChild(const QAccessibleInterface* child) const {
    return static_cast<int>(parts().indexOf(const_cast<QAccessibleInterface*>(child)));
}

} // namespace nowstrip
