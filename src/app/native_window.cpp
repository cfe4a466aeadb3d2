/*
 * Talks to the window system about where a window takes the mouse and whether the desktop lists
 * it. With NOWSTRIP_X11 both functions send xcb requests over the connection from x_connection()
 * and flush them, since xcb would otherwise hold them in its buffer. Without a connection the
 * first falls back to the toolkit's mask and the second does nothing.
 */
#include "native_window.h"

#include <QGuiApplication>
#include <QRegion>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#ifdef NOWSTRIP_X11
#include "x11_connection.h"

#include <xcb/shape.h>
#endif

namespace nowstrip {

void set_input_region(QWidget& window, const QRegion& region) {
#if defined(Q_OS_WIN)
    // A translucent window there takes the mouse only where it paints; repaint the new parts.
    Q_UNUSED(region);
    window.update();
#elif defined(NOWSTRIP_X11)
    if (xcb_connection_t* connection = x_connection()) {
        // The X server counts in device pixels.
        const qreal ratio = window.devicePixelRatioF();
        std::vector<xcb_rectangle_t> rects;
        // Edges are rounded outwards so that scaling never trims a clickable pixel. QRect::right()
        // is the last pixel inside, hence the + 1: at ratio 1.25, a rectangle from 1 to 10 becomes
        // floor(1.25) = 1 to ceil(13.75) = 14, 13 wide.
        for (const QRect& rect : region) {
            const int left = static_cast<int>(std::floor(rect.left() * ratio));
            const int top = static_cast<int>(std::floor(rect.top() * ratio));
            const int right = static_cast<int>(std::ceil((rect.right() + 1) * ratio));
            const int bottom = static_cast<int>(std::ceil((rect.bottom() + 1) * ratio));
            rects.push_back({static_cast<int16_t>(left), static_cast<int16_t>(top),
                             static_cast<uint16_t>(right - left),
                             static_cast<uint16_t>(bottom - top)});
        }
        // SO_SET replaces the former input shape, so each call passes the whole region. With no
        // rectangles the window takes no clicks at all, and they reach what lies beneath.
        xcb_shape_rectangles(connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT,
                             XCB_CLIP_ORDERING_UNSORTED, static_cast<xcb_window_t>(window.winId()),
                             0, 0, static_cast<uint32_t>(rects.size()), rects.data());
        xcb_flush(connection);
        return;
    }
    window.setMask(region);
#else
    window.setMask(region);
#endif
}

void keep_off_task_list(QWidget& window) {
#ifdef NOWSTRIP_X11
    xcb_connection_t* connection = x_connection();
    if (!connection)
        return;
    // Read before the toolkit maps the window; it adds its own states to these.
    const auto id = static_cast<xcb_window_t>(window.winId());
    const xcb_atom_t state = x_atom(connection, "_NET_WM_STATE");
    const xcb_atom_t wanted[] = {x_atom(connection, "_NET_WM_STATE_SKIP_TASKBAR"),
                                 x_atom(connection, "_NET_WM_STATE_SKIP_PAGER")};
    // The property is replaced as a whole below, so the states already there are read first and
    // written back with the new ones.
    std::vector<xcb_atom_t> atoms = x_atoms(connection, id, state);
    // Atoms already present are skipped, so repeated calls do not lengthen the list.
    for (const xcb_atom_t atom : wanted)
        if (atom != XCB_ATOM_NONE && std::find(atoms.begin(), atoms.end(), atom) == atoms.end())
            atoms.push_back(atom);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32,
                        static_cast<uint32_t>(atoms.size()), atoms.data());
    xcb_flush(connection);
#else
    Q_UNUSED(window);
#endif
}

} // namespace nowstrip
