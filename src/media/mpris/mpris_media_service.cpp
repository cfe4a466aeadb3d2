#include "mpris_media_service.h"

#include "mpris_bus.h"
#include "mpris_session_manager.h"
#include "platform_media_service.h"

#include <QByteArray>
#include <QFileInfo>

namespace nowstrip {

namespace {

bool session_bus_known() {
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    // Without the variable the client library falls back to this socket.
    const QString runtime_dir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime_dir.isEmpty() && QFileInfo::exists(runtime_dir + QStringLiteral("/bus"));
}

} // namespace

MprisMediaService::MprisMediaService()
    : bus_known(session_bus_known()) {}

bool MprisMediaService::available() const {
    return bus_known;
}

std::unique_ptr<SessionManager> MprisMediaService::request_manager() {
    auto bus = MprisBus::connect();
    if (!bus)
        return nullptr;
    return std::make_unique<MprisSessionManager>(std::move(bus));
}

std::unique_ptr<MediaService> make_platform_media_service() {
    return std::make_unique<MprisMediaService>();
}

} // namespace nowstrip
