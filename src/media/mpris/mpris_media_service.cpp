#include "mpris_media_service.h"

#include "mpris_mirror_thread.h"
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

MprisMediaService::MprisMediaService(MprisTiming mirror_timing)
    : bus_known(session_bus_known())
    , timing(mirror_timing) {}

bool MprisMediaService::available() const {
    return bus_known;
}

std::unique_ptr<SessionManager> MprisMediaService::request_manager() {
    std::shared_ptr<MprisMirrorThread> shared;
    {
        std::lock_guard lock(mutex);
        shared = mirror.lock();
        if (!shared) {
            shared = MprisMirrorThread::start_mirror(timing);
            mirror = shared;
        }
    }
    if (!shared)
        return nullptr;
    shared->wait_until_settled(SETTLE_LIMIT);
    return std::make_unique<MprisSessionManager>(std::move(shared));
}

std::unique_ptr<MediaService> make_platform_media_service() {
    return std::make_unique<MprisMediaService>();
}

} // namespace nowstrip
