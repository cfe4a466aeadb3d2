// Moving the strip by dragging it, and widening it by dragging its right edge.
#include "media_widget.h"

#include <QMouseEvent>

#include <algorithm>
#include <cmath>

namespace nowstrip {

bool MediaWidget::in_resize_zone(double x) const {
    return x > width() - RESIZE_ZONE;
}

void MediaWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    drag_mode = in_resize_zone(event->position().x()) ? DragMode::resize : DragMode::move;
    drag_start_pos = event->globalPosition();
    drag_start_geo = geometry();
    event->accept();
}

void MediaWidget::mouseMoveEvent(QMouseEvent* event) {
    setCursor(in_resize_zone(event->position().x()) ? Qt::SizeHorCursor : Qt::ArrowCursor);
    if (event->buttons() != Qt::LeftButton || !drag_mode)
        return;
    // Measured from the press, so the window keeps its offset to the pointer.
    const QPointF delta = event->globalPosition() - drag_start_pos;
    if (*drag_mode == DragMode::resize) {
        const int grown = drag_start_geo.width() + static_cast<int>(delta.x());
        resize(std::max(MIN_DRAG_WIDTH, grown), height());
    } else {
        // std::lround takes halves away from zero.
        move(drag_start_geo.topLeft() + QPoint(static_cast<int>(std::lround(delta.x())),
                                               static_cast<int>(std::lround(delta.y()))));
    }
    event->accept();
}

void MediaWidget::mouseReleaseEvent(QMouseEvent*) {
    if (drag_mode)
        save();
    drag_mode.reset();
}

} // namespace nowstrip
