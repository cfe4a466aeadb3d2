/*
 * Moves or widens a window from its mouse events. press() records the mode, the pointer and the
 * geometry at the start, move() applies the whole distance since then, so rounding errors do not
 * add up, and release() ends the drag but keeps last_geo.
 */
#include "window_drag.h"

#include <QMouseEvent>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace nowstrip {

namespace {

bool in_resize_zone(const QWidget& window, double x) {
    // In a window 600 wide, x = 580 still moves it and 580.5 resizes it.
    return x > window.width() - WindowDrag::RESIZE_ZONE;
}

} // namespace

void WindowDrag::press(QWidget& window, QMouseEvent& event) {
    if (event.button() != Qt::LeftButton)
        return;
    drag_mode = in_resize_zone(window, event.position().x()) ? DragMode::resize : DragMode::move;
    drag_start_pos = event.globalPosition();
    // Where the pointer says the window is: its reported position can lag the window manager.
    drag_start_geo = QRect((event.globalPosition() - event.position()).toPoint(), window.size());
    last_geo = drag_start_geo;
    event.accept();
}

void WindowDrag::move(QWidget& window, QMouseEvent& event) {
    window.setCursor(in_resize_zone(window, event.position().x()) ? Qt::SizeHorCursor
                                                                  : Qt::ArrowCursor);
    // An exact comparison: while a second button is held too, the drag pauses but drag_mode stays
    // set.
    if (event.buttons() != Qt::LeftButton || !drag_mode)
        return;
    const QPointF delta = event.globalPosition() - drag_start_pos;
    if (*drag_mode == DragMode::resize) {
        const int grown = drag_start_geo.width() + static_cast<int>(delta.x());
        // A window 500 wide dragged 80 to the left would be 420, so it gets 450.
        window.resize(std::max(MIN_WIDTH, grown), window.height());
        last_geo = QRect(drag_start_geo.topLeft(), window.size());
    } else {
        // std::lround takes halves away from zero.
        last_geo =
            QRect(drag_start_geo.topLeft() + QPoint(static_cast<int>(std::lround(delta.x())),
                                                    static_cast<int>(std::lround(delta.y()))),
                  window.size());
        window.move(last_geo.topLeft());
    }
    event.accept();
}

bool WindowDrag::release() {
    const bool dragging = drag_mode.has_value();
    drag_mode.reset();
    return dragging;
}

} // namespace nowstrip
