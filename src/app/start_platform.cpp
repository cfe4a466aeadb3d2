/*
 * Splits the decision from the process: the first function reads variables only through the lookup
 * it is given, the second passes qgetenv and sets the result.
 */
#include "start_platform.h"

#include <QtGlobal>

namespace nowstrip {

QByteArray platform_to_force(const EnvironmentLookup& environment) {
    // Set but empty counts as unset.
    if (!environment("QT_QPA_PLATFORM").isEmpty())
        return {};
    const bool wayland_session =
        !environment("WAYLAND_DISPLAY").isEmpty() || environment("XDG_SESSION_TYPE") == "wayland";
    if (wayland_session && !environment("DISPLAY").isEmpty())
        return QByteArrayLiteral("xcb");
    return {};
}

void choose_start_platform() {
    const QByteArray platform = platform_to_force([](const char* name) { return qgetenv(name); });
    if (!platform.isEmpty())
        qputenv("QT_QPA_PLATFORM", platform);
}

} // namespace nowstrip
