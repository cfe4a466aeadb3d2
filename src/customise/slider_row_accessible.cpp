/*
 * Presents a slider row to assistive tools as a menu item whose one child is the slider's own
 * interface. Only the action is stored: the row and its slider are looked up afresh on each query,
 * and when no row is found the answers are null, empty or invisible.
 */
#include "slider_row_accessible.h"

#include "slider_row.h"

#include <QMenu>
#include <QSlider>
#include <QWidgetAction>

namespace nowstrip {

SliderRowAccessible::SliderRowAccessible(QWidgetAction* action)
    : action_(action) {}

SliderRow* SliderRowAccessible::row() const {
    return SliderRow::of(action_);
}

QAccessibleInterface* SliderRowAccessible::slider_interface() const {
    SliderRow* r = row();
    return r ? QAccessible::queryAccessibleInterface(r->slider()) : nullptr;
}

bool SliderRowAccessible::isValid() const {
    // The action is tested first because the last test calls through it, and the QPointer turns
    // null once the action is deleted.
    return action_ && row() && action_->defaultWidget();
}

QObject* SliderRowAccessible::object() const {
    return action_;
}

QAccessibleInterface* SliderRowAccessible::parent() const {
    SliderRow* r = row();
    return r ? QAccessible::queryAccessibleInterface(r->menu()) : nullptr;
}

QAccessibleInterface* SliderRowAccessible::child(int index) const {
    return index == 0 ? slider_interface() : nullptr;
}

int SliderRowAccessible::childCount() const {
    return slider_interface() ? 1 : 0;
}

int SliderRowAccessible::indexOfChild(const QAccessibleInterface* child) const {
    // Comparing pointers is enough because Qt caches one interface per object, so asking again for
    // the slider gives the same one.
    return child && child == slider_interface() ? 0 : -1;
}

QAccessibleInterface* SliderRowAccessible::childAt(int x, int y) const {
    QAccessibleInterface* slider = slider_interface();
    // Both the point and the slider's rectangle are in screen coordinates; a point on the label
    // gives null.
    return slider && slider->rect().contains(x, y) ? slider : nullptr;
}

QString SliderRowAccessible::text(QAccessible::Text t) const {
    SliderRow* r = row();
    if (!r)
        return QString();
    if (t == QAccessible::Name)
        return r->label();
    if (t == QAccessible::Value)
        return QString::number(r->slider()->value());
    return QString();
}

void SliderRowAccessible::setText(QAccessible::Text, const QString&) {}

QRect SliderRowAccessible::rect() const {
    const QWidget* widget = action_ ? action_->defaultWidget() : nullptr;
    // A hidden widget has no place on screen, so it reports an empty rectangle.
    if (!widget || !widget->isVisible())
        return QRect();
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

QAccessible::Role SliderRowAccessible::role() const {
    return QAccessible::MenuItem;
}

QAccessible::State SliderRowAccessible::state() const {
    QAccessible::State s;
    SliderRow* r = row();
    if (!r || !r->menu()->isVisible()) {
        s.invisible = true;
        return s;
    }
    s.focusable = true;
    // The highlighted menu entry counts as the focused one, whichever widget holds the keyboard
    // focus.
    s.focused = r->menu()->activeAction() == action_;
    return s;
}

void* SliderRowAccessible::interface_cast(QAccessible::InterfaceType t) {
    // The slider's own value, so a tool that sets it on the row moves the slider.
    if (t == QAccessible::ValueInterface) {
        if (QAccessibleInterface* slider = slider_interface())
            return slider->interface_cast(t);
    }
    return nullptr;
}

} // namespace nowstrip
