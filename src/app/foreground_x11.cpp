// The X11 watch: the root window's _NET_ACTIVE_WINDOW, and the active window's _NET_WM_STATE,
// map state and geometry (its own ConfigureNotify and its frame's), through the toolkit's own
// connection.
#include "fullscreen_watch.h"

#ifdef NOWSTRIP_X11
#include "x11_connection.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdlib>

namespace nowstrip {

namespace {

// A request on another client's window, which may be gone by now: its error is not news.
void quietly(xcb_connection_t* connection, xcb_void_cookie_t cookie) {
    // Waits for the server's answer, so an error is picked up and freed here and does not arrive
    // later as an event. With no error the pointer is null, which free accepts.
    std::free(xcb_request_check(connection, cookie));
}

// Events serve only as triggers: check reads the whole state from the server again and reports it,
// changed or not, and FullscreenWatch drops the repeats. follow_active moves the event
// subscriptions along with the active window.
class X11ForegroundEvents : public ForegroundEvents, public QAbstractNativeEventFilter {
public:
    X11ForegroundEvents(xcb_connection_t* x, QWidget* watched_strip,
                        std::function<void(bool)> report_to)
        : connection(x)
        , strip(watched_strip)
        , report(std::move(report_to))
        , active_atom(x_atom(x, "_NET_ACTIVE_WINDOW"))
        , state_atom(x_atom(x, "_NET_WM_STATE"))
        , hidden_atom(x_atom(x, "_NET_WM_STATE_HIDDEN"))
        , type_atom(x_atom(x, "_NET_WM_WINDOW_TYPE"))
        , desktop_atom(x_atom(x, "_NET_WM_WINDOW_TYPE_DESKTOP")) {
        // Comes before all else, since both the subscription below and read_active need the root
        // window.
        root = root_of(static_cast<xcb_window_t>(strip->winId()));
        // The toolkit listens on the root window too: its wishes are kept.
        add_events(root, XCB_EVENT_MASK_PROPERTY_CHANGE);
        QCoreApplication::instance()->installNativeEventFilter(this);
        // The root's events are already selected, so a change of active window after this first
        // read still arrives as an event.
        follow_active();
        // The first report is made from inside the constructor, before the caller holds the
        // object.
        check();
    }
    ~X11ForegroundEvents() override {
        QCoreApplication::instance()->removeNativeEventFilter(this);
        // Only the followed windows lose their event masks; the root keeps its own, which the
        // toolkit shares.
        forget_active();
        xcb_flush(connection);
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The top bit marks events sent by another client. Without the mask, the ConfigureNotify a
        // window manager sends to a moved window would match no case.
        switch (event->response_type & 0x7f) {
        case XCB_PROPERTY_NOTIFY: {
            const auto* change = static_cast<const xcb_property_notify_event_t*>(message);
            if (change->window == root && change->atom == active_atom) {
                follow_active();
                check();
            } else if (change->window == active && change->atom == state_atom) {
                check();
            }
            break;
        }
        case XCB_CONFIGURE_NOTIFY: {
            const auto* change = static_cast<const xcb_configure_notify_event_t*>(message);
            // The frame counts as well: when it moves, its child keeps its position relative to it
            // and may get no event of its own from the server.
            if (active != XCB_WINDOW_NONE && (change->window == active || change->window == frame))
                check();
            break;
        }
        case XCB_UNMAP_NOTIFY:
        case XCB_MAP_NOTIFY:
        case XCB_DESTROY_NOTIFY: {
            // The window in the first field after the sequence number in all three.
            const auto* change = static_cast<const xcb_unmap_notify_event_t*>(message);
            // A destroyed window stays in `active` until the root's property changes; check then
            // gets no attributes for it and reports false.
            if (active != XCB_WINDOW_NONE && change->window == active)
                check();
            break;
        }
        default:
            break;
        }
        // The toolkit reads these too.
        return false;
    }

private:
    xcb_window_t root_of(xcb_window_t window) const {
        xcb_window_t found = XCB_WINDOW_NONE;
        if (auto* tree =
                xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr)) {
            found = tree->root;
            std::free(tree);
        }
        return found;
    }

    // The top-level window that holds `window`: its frame under a reparenting manager.
    xcb_window_t frame_of(xcb_window_t window) const {
        // For a client inside a frame, the first pass finds the frame as parent, the second finds
        // the root and returns the frame. A client directly under the root comes back as itself.
        // The climb ends after eight levels with none.
        for (int depth = 0; depth < 8; ++depth) {
            xcb_generic_error_t* error = nullptr;
            auto* tree =
                xcb_query_tree_reply(connection, xcb_query_tree(connection, window), &error);
            std::free(error);
            // The window may vanish during the climb; the caller then goes on without a frame.
            if (!tree)
                return XCB_WINDOW_NONE;
            const xcb_window_t parent = tree->parent;
            std::free(tree);
            if (parent == root || parent == XCB_WINDOW_NONE)
                return window;
            window = parent;
        }
        return XCB_WINDOW_NONE;
    }

    void add_events(xcb_window_t window, uint32_t mask) {
        xcb_generic_error_t* error = nullptr;
        auto* attributes = xcb_get_window_attributes_reply(
            connection, xcb_get_window_attributes(connection, window), &error);
        std::free(error);
        if (!attributes)
            return;
        // Setting an event mask replaces all this client had selected on the window, so the new
        // bits are joined to the present ones.
        const uint32_t wanted = attributes->your_event_mask | mask;
        std::free(attributes);
        quietly(connection, xcb_change_window_attributes_checked(connection, window,
                                                                 XCB_CW_EVENT_MASK, &wanted));
    }

    // Another program's window: asked for nothing else by this client.
    void set_events(xcb_window_t window, uint32_t mask) {
        // Overwrites the whole mask, so a second call on the same window drops what the first one
        // asked for.
        quietly(connection,
                xcb_change_window_attributes_checked(connection, window, XCB_CW_EVENT_MASK, &mask));
    }

    static bool ours(xcb_window_t window) {
        const auto windows = QGuiApplication::allWindows();
        return std::any_of(windows.begin(), windows.end(), [window](const QWindow* mine) {
            // The handle is tested first because winId would create a native window for a QWindow
            // that has none yet.
            return mine->handle() && static_cast<xcb_window_t>(mine->winId()) == window;
        });
    }

    xcb_window_t read_active() const {
        xcb_window_t found = XCB_WINDOW_NONE;
        const auto cookie =
            xcb_get_property(connection, 0, root, active_atom, XCB_ATOM_WINDOW, 0, 1);
        if (auto* reply = xcb_get_property_reply(connection, cookie, nullptr)) {
            // A missing property comes back with format 0 and no data, so both tests must pass
            // before the value is read.
            if (reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
                found = *static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
            std::free(reply);
        }
        return found;
    }

    void follow_active() {
        xcb_window_t now = read_active();
        // The strip and its dialogs never cover a screen, and the toolkit's own event mask on
        // them is not to be touched.
        if (ours(now))
            now = XCB_WINDOW_NONE;
        // The same window again keeps its subscriptions, and the callers still run check
        // afterwards.
        if (now == active)
            return;
        // Must run before `active` is overwritten, as it needs the old ids to drop their masks.
        forget_active();
        active = now;
        if (active == XCB_WINDOW_NONE)
            return;
        set_events(active, XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY);
        frame = frame_of(active);
        // Without this, a window that has no frame would get the frame's smaller mask below and
        // lose its property events.
        if (frame == active)
            frame = XCB_WINDOW_NONE;
        if (frame != XCB_WINDOW_NONE)
            set_events(frame, XCB_EVENT_MASK_STRUCTURE_NOTIFY);
    }

    void forget_active() {
        if (active != XCB_WINDOW_NONE)
            set_events(active, XCB_EVENT_MASK_NO_EVENT);
        if (frame != XCB_WINDOW_NONE)
            set_events(frame, XCB_EVENT_MASK_NO_EVENT);
        active = XCB_WINDOW_NONE;
        frame = XCB_WINDOW_NONE;
    }

    void check() { report(active_covers_screen()); }

    bool active_covers_screen() const {
        // Here and below, whatever cannot be read counts as not covering, so a vanished window
        // leaves the strip shown.
        if (active == XCB_WINDOW_NONE)
            return false;
        xcb_generic_error_t* error = nullptr;
        auto* attributes = xcb_get_window_attributes_reply(
            connection, xcb_get_window_attributes(connection, active), &error);
        std::free(error);
        if (!attributes)
            return false;
        // Viewable means that the window and all its ancestors are mapped, so an unmapped frame
        // rules it out too.
        const bool viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
        if (!viewable)
            return false;
        // A desktop window covers the screen whenever someone clicks on the desktop.
        const auto types = x_atoms(connection, active, type_atom);
        if (std::find(types.begin(), types.end(), desktop_atom) != types.end())
            return false;
        // Tested besides the map state because a window manager may keep a minimised window
        // mapped.
        const auto states = x_atoms(connection, active, state_atom);
        if (std::find(states.begin(), states.end(), hidden_atom) != states.end())
            return false;
        auto* geometry =
            xcb_get_geometry_reply(connection, xcb_get_geometry(connection, active), &error);
        // Each reply call sets `error` anew, to null or to a fresh error, so nothing is freed
        // twice.
        std::free(error);
        if (!geometry)
            return false;
        const QSize size(geometry->width, geometry->height);
        std::free(geometry);
        // The geometry's own position is relative to the parent, which may be a frame, so the
        // origin is translated to root coordinates.
        auto* place = xcb_translate_coordinates_reply(
            connection, xcb_translate_coordinates(connection, active, root, 0, 0), &error);
        std::free(error);
        if (!place)
            return false;
        // The window's own area: a maximised window's frame may fill a screen without a panel,
        // its contents never do.
        const QRect window(place->dst_x, place->dst_y, size.width(), size.height());
        std::free(place);
        // Containing is enough, equality is not needed: a window of 3840x1080 at 0,0 also covers a
        // screen of 1920x1080 at 1920,0.
        return window.contains(screen_area());
    }

    // The strip's screen in the X server's pixels: the toolkit keeps a screen's origin and
    // scales its size.
    QRect screen_area() const {
        const QScreen* screen = strip->screen();
        // An empty rectangle is contained in nothing, so without a screen the answer is not
        // covered.
        if (!screen)
            return {};
        const QRect area = screen->geometry();
        // A screen at 1920,0 of 1280x720 with ratio 1.5 becomes 1920,0 with 1920x1080.
        return QRect(area.topLeft(), area.size() * screen->devicePixelRatio());
    }

    xcb_connection_t* connection;
    QWidget* strip;
    std::function<void(bool)> report;
    xcb_atom_t active_atom;
    xcb_atom_t state_atom;
    xcb_atom_t hidden_atom;
    xcb_atom_t type_atom;
    xcb_atom_t desktop_atom;
    xcb_window_t root = XCB_WINDOW_NONE;
    // The window whose events are selected now, never one of this program's own.
    xcb_window_t active = XCB_WINDOW_NONE;
    // None when the active window has no separate top-level window around it; cleared together
    // with `active`.
    xcb_window_t frame = XCB_WINDOW_NONE;
};

} // namespace

std::unique_ptr<ForegroundEvents> watch_foreground(QWidget* strip,
                                                   std::function<void(bool)> report) {
    xcb_connection_t* connection = x_connection();
    // FullscreenWatch then holds no watch, stays uncovered and asks again the next time it is
    // enabled.
    if (!connection)
        return nullptr;
    return std::make_unique<X11ForegroundEvents>(connection, strip, std::move(report));
}

} // namespace nowstrip
#endif
