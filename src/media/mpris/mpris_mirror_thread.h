#pragma once

#include "mpris_player.h"
#include "mpris_timing.h"

#include <QString>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

class QObject;

namespace nowstrip {

// What the players are as of now, in join order; not connected while the bus is lost.
struct MprisView {
    bool connected = false;
    std::vector<std::shared_ptr<const MprisPlayer>> players;
};

// Runs the mirror of the MPRIS players on a thread of its own, with an event loop that serves the
// bus's signals and replies. Every other thread only reads the last published view and posts
// commands, so none of them ever waits on a player.
class MprisMirrorThread : public QThread {
    Q_OBJECT
public:
    // Started and connected; null when the bus cannot be reached at all.
    static std::shared_ptr<MprisMirrorThread> start_mirror(MprisTiming timing);
    ~MprisMirrorThread() override;

    std::shared_ptr<const MprisView> view() const;
    // Waits until the first listing has been read (every player answered or timed out), at most
    // `limit`. Never call it on the GUI thread.
    void wait_until_settled(std::chrono::milliseconds limit) const;
    // Posts a Player method call to the named player without waiting for its reply; false when the
    // bus is lost.
    bool send(const QString& bus_name, const QString& method);

    // Used by the mirror on this thread.
    void publish(std::shared_ptr<const MprisView> view, bool settled);

protected:
    void run() override;

private:
    explicit MprisMirrorThread(MprisTiming mirror_timing)
        : timing(mirror_timing) {}

    const MprisTiming timing;

    mutable std::mutex mutex;
    mutable std::condition_variable settled_wake;
    std::shared_ptr<const MprisView> current = std::make_shared<MprisView>();
    bool settled = false;
    bool started = false;
    bool start_connected = false;
    QObject* mirror = nullptr; // lives on this thread; null before it starts and after it ends
};

} // namespace nowstrip
