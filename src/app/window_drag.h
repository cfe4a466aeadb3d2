#pragma once

#include <QPointF>
#include <QRect>

#include <optional>

class QMouseEvent;
class QWidget;

namespace nowstrip {

// Moving a frameless window by dragging it with the left button, and widening it by dragging its
// right edge. Every step is measured from the press, so the window keeps its offset to the
// pointer.
class WindowDrag {
public:
    // The rightmost pixel columns (x > width - RESIZE_ZONE) resize instead of moving.
    static constexpr int RESIZE_ZONE = 20;
    static constexpr int MIN_WIDTH = 450;

    void press(QWidget& window, QMouseEvent& event);
    void move(QWidget& window, QMouseEvent& event);
    // Ends the drag; true when one was under way, so where it left the window is to be saved.
    bool release();
    bool active() const { return drag_mode.has_value(); }
    // Where the last drag put the window: the place asked for, which the window manager may not
    // have reported back yet.
    QRect geometry() const { return last_geo; }

private:
    enum class DragMode { move, resize };

    std::optional<DragMode> drag_mode;
    QPointF drag_start_pos;
    QRect drag_start_geo;
    QRect last_geo;
};

} // namespace nowstrip
