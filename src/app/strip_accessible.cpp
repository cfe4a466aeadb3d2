#include "strip_accessible.h"

#include <QFrame>

namespace nowstrip {

namespace {

void collect_parts(const QWidget* container, QList<QWidget*>& parts) {
    for (QObject* object : container->children()) {
        auto* widget = qobject_cast<QWidget*>(object);
        // Menus and dialogs are windows of their own.
        if (!widget || widget->isWindow() || StripAccessible::is_decoration(widget))
            continue;
        if (StripAccessible::is_layout_only(widget))
            collect_parts(widget, parts);
        else
            parts << widget;
    }
}

} // namespace

StripAccessible::StripAccessible(QWidget* window)
    : QAccessibleWidget(window, QAccessible::Window) {}

QList<QWidget*> StripAccessible::parts(const QWidget* window) {
    QList<QWidget*> found;
    collect_parts(window, found);
    return found;
}

bool StripAccessible::is_layout_only(const QWidget* widget) {
    return widget->metaObject() == &QWidget::staticMetaObject && widget->accessibleName().isEmpty();
}

bool StripAccessible::is_decoration(const QWidget* widget) {
    const auto* frame = qobject_cast<const QFrame*>(widget);
    return frame && (frame->frameShape() == QFrame::VLine || frame->frameShape() == QFrame::HLine);
}

int StripAccessible::childCount() const {
    return static_cast<int>(parts(widget()).size());
}

QAccessibleInterface* StripAccessible::child(int index) const {
    const QList<QWidget*> found = parts(widget());
    if (index < 0 || index >= found.size())
        return nullptr;
    return QAccessible::queryAccessibleInterface(found.at(index));
}

int StripAccessible::indexOfChild(const QAccessibleInterface* child) const {
    if (!child)
        return -1;
    return static_cast<int>(parts(widget()).indexOf(qobject_cast<QWidget*>(child->object())));
}

QAccessibleInterface* StripAccessible::childAt(int x, int y) const {
    for (QWidget* part : parts(widget())) {
        if (part->isVisible() &&
            QRect(part->mapToGlobal(QPoint(0, 0)), part->size()).contains(x, y))
            return QAccessible::queryAccessibleInterface(part);
    }
    return nullptr;
}

} // namespace nowstrip
