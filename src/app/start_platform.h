#pragma once

#include <QByteArray>

#include <functional>

namespace nowstrip {

using EnvironmentLookup = std::function<QByteArray(const char* name)>;

// The window-system platform to start on instead of the toolkit's own choice, or empty to leave
// that choice alone. A Wayland client cannot place its own window, so a Wayland session with an
// X server beside it (XWayland) gets X, where dragging and the stored position work. The user's
// own QT_QPA_PLATFORM always wins.
QByteArray platform_to_force(const EnvironmentLookup& environment);

// Applies platform_to_force to this process; call before the application object exists.
void choose_start_platform();

} // namespace nowstrip
