/*
 * Reads atoms from the X server over the connection Qt already holds. x_atom() and x_atoms() each
 * send one request and wait for its reply, so a call costs a round trip. The null that
 * x_connection() can return has to be ruled out before calling them.
 */
#include "x11_connection.h"

#ifdef NOWSTRIP_X11
#include <QGuiApplication>

#include <cstdlib>
#include <cstring>

namespace nowstrip {

xcb_connection_t* x_connection() {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t x_atom(xcb_connection_t* connection, const char* name) {
    // The 0 lets the server create an atom that does not exist yet, so XCB_ATOM_NONE here means
    // that the request failed.
    const auto cookie =
        xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

std::vector<xcb_atom_t> x_atoms(xcb_connection_t* connection, xcb_window_t window,
                                xcb_atom_t property) {
    std::vector<xcb_atom_t> atoms;
    xcb_generic_error_t* error = nullptr;
    // Lengths are asked for in units of 4 bytes, so at most 1024 atoms are read.
    const auto cookie = xcb_get_property(connection, 0, window, property, XCB_ATOM_ATOM, 0, 1024);
    if (xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, &error)) {
        if (reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
            const auto* data = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
            // The reply's length is in bytes: 12 make three atoms.
            atoms.assign(data, data + xcb_get_property_value_length(reply) / 4);
        }
        std::free(reply);
    }
    std::free(error);
    return atoms;
}

} // namespace nowstrip
#endif
