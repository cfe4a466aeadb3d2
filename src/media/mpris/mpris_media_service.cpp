/*
 * Hands out session managers that all share one mirror thread, started by the first request. The
 * mutex guards the mirror pointer and the stopped flag, and is not held while waiting on the
 * mirror.
 */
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
    // With XDG_RUNTIME_DIR set to /run/user/1000, this looks for /run/user/1000/bus.
    return !runtime_dir.isEmpty() && QFileInfo::exists(runtime_dir + QStringLiteral("/bus"));
}

} // namespace

MprisMediaService::MprisMediaService(MprisTiming mirror_timing)
    : bus_known(session_bus_known())
    , timing(mirror_timing) {}

MprisMediaService::~MprisMediaService() = default;

bool MprisMediaService::available() const {
    return bus_known;
}

std::unique_ptr<SessionManager> MprisMediaService::request_manager() {
    std::shared_ptr<MprisMirrorThread> shared;
    {
        std::lock_guard lock(mutex);
        if (stopped)
            return nullptr;
        if (!mirror)
            mirror = MprisMirrorThread::start_mirror(timing);
        // A copy of our own keeps the mirror alive during the wait below, which runs unlocked so
        // that stop() can get in meanwhile.
        shared = mirror;
    }
    if (!shared->wait_until_ready(SETTLE_LIMIT)->connected)
        return nullptr;
    return std::make_unique<MprisSessionManager>(std::move(shared));
}

bool MprisMediaService::stop(std::chrono::milliseconds limit) {
    std::shared_ptr<MprisMirrorThread> shared;
    {
        std::lock_guard lock(mutex);
        // Set under the same lock that guards starting the mirror, so none can be started after
        // this.
        stopped = true;
        shared = mirror;
    }
    // If no manager was ever requested there is no mirror to end, and the stop succeeds at once.
    return !shared || shared->stop(limit);
}

std::unique_ptr<MediaService> make_platform_media_service() {
    return std::make_unique<MprisMediaService>();
}

} // namespace nowstrip
