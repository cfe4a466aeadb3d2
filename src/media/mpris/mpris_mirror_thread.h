#pragma once

#include "mpris_player.h"
#include "mpris_timing.h"
#include "published_view.h"

#include <QDBusConnection>
#include <QString>
#include <QThread>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class QObject;

namespace nowstrip {

// What the players are as of now, in join order; not connected while the bus is lost.
struct MprisView {
    bool connected = false;
    // Connected, and the players there at the time have been read once (or did not answer in
    // time).
    bool settled = false;
    std::uint64_t attempts = 0; // connection attempts finished so far
    std::vector<std::shared_ptr<const MprisPlayer>> players;
};

// Runs the mirror of the MPRIS players on a thread of its own, with an event loop that serves the
// bus's signals and replies, for as long as the program runs: it connects in the background and
// again whenever the bus comes back. Every other thread only reads the last published view and
// sends commands, so none of them ever waits on a player or on the bus.
class MprisMirrorThread : public QThread {
    Q_OBJECT
public:
    static std::shared_ptr<MprisMirrorThread> start_mirror(MprisTiming timing);
    // Waits for the thread however long it takes: stop it first.
    ~MprisMirrorThread() override;

    std::shared_ptr<const MprisView> view() const;
    // Unless connected, asks for a connection attempt now, then waits at most `limit` until the
    // view is settled or that attempt has failed, or the mirror stops. The view then. Never call
    // it on the GUI thread.
    std::shared_ptr<const MprisView> wait_until_ready(std::chrono::milliseconds limit);
    // Sends a Player method call to the named player without waiting for its reply, from the
    // calling thread; false when the bus is lost.
    bool send(const QString& bus_name, const QString& method);
    // Ends the mirror and waits at most `limit`; false while it is still held in a connection
    // attempt to a bus daemon that does not answer.
    bool stop(std::chrono::milliseconds limit);

    // Used by the mirror on this thread.
    void publish(std::shared_ptr<const MprisView> view);
    void set_sender(std::optional<QDBusConnection> bus);

protected:
    void run() override;

private:
    explicit MprisMirrorThread(MprisTiming mirror_timing)
        : timing(mirror_timing) {}

    const MprisTiming timing;
    PublishedView<MprisView> current;
    std::atomic<bool> attempt_asked{false};

    mutable std::mutex mutex;
    std::optional<QDBusConnection> sender;
    QObject* mirror = nullptr; // lives on this thread; null before it starts and after it ends
};

} // namespace nowstrip
