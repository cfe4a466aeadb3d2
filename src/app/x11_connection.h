#pragma once

#ifdef NOWSTRIP_X11
#include <xcb/xcb.h>

#include <vector>

namespace nowstrip {

// The toolkit's own connection to the X server, or none on another platform (Wayland included).
xcb_connection_t* x_connection();
xcb_atom_t x_atom(xcb_connection_t* connection, const char* name);
// The window's property as a list of atoms; empty where it has none or the window is gone.
std::vector<xcb_atom_t> x_atoms(xcb_connection_t* connection, xcb_window_t window,
                                xcb_atom_t property);

} // namespace nowstrip
#endif
