/*
 * Hands player state from the mirror's thread to the other threads, and carries their commands to
 * the bus. run() keeps the mirror on its own stack; the mirror passes finished views to publish()
 * and its connection to set_sender(). Readers take the latest view, while send() uses the
 * connection directly. The mutex guards the connection and the mirror pointer, both of which come
 * and go while other threads use them.
 */
#include "mpris_mirror_thread.h"

#include "mpris_mirror.h"
#include "mpris_names.h"

#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QMetaObject>

namespace nowstrip {

std::shared_ptr<MprisMirrorThread> MprisMirrorThread::start_mirror(MprisTiming timing) {
    std::shared_ptr<MprisMirrorThread> thread(new MprisMirrorThread(timing));
    thread->setObjectName(QStringLiteral("nowstrip-mpris"));
    thread->start();
    return thread;
}

MprisMirrorThread::~MprisMirrorThread() {
    stop(std::chrono::milliseconds::max());
}

void MprisMirrorThread::run() {
    MprisMirror follower(*this, timing);
    {
        std::lock_guard lock(mutex);
        mirror = &follower;
    }
    follower.start();
    // Returns at once when stopped meanwhile.
    exec();
    // Declared after follower, so it unlocks before follower is destroyed: that destructor may
    // call set_sender(), which takes this same mutex and would deadlock.
    std::lock_guard lock(mutex);
    mirror = nullptr;
}

std::shared_ptr<const MprisView> MprisMirrorThread::view() const {
    return current.get();
}

std::shared_ptr<const MprisView>
MprisMirrorThread::wait_until_ready(std::chrono::milliseconds limit) {
    const auto now = current.get();
    const auto seen = now->attempts;
    // The first attempt is under way from the start.
    if (!now->connected && seen > 0 && !attempt_asked.exchange(true)) {
        // Held while posting, so that run() cannot clear the pointer and destroy the mirror in
        // between.
        std::lock_guard lock(mutex);
        if (auto* follower = static_cast<MprisMirror*>(mirror)) {
            QMetaObject::invokeMethod(
                follower,
                [this, follower] {
                    attempt_asked = false;
                    follower->check_health();
                },
                Qt::QueuedConnection);
        } else {
            attempt_asked = false;
        }
    }
    return current.wait_until(
        [seen](const MprisView& view) {
            // With 3 attempts seen, a failed reconnect ends the wait at 4; a successful one waits
            // on until settled.
            return view.connected ? view.settled : view.attempts > seen;
        },
        limit);
}

bool MprisMirrorThread::send(const QString& bus_name, const QString& method) {
    std::optional<QDBusConnection> bus;
    {
        std::lock_guard lock(mutex);
        bus = sender;
    }
    if (!bus || current.is_closed())
        return false;
    // Straight onto the connection: a command never queues behind the players' signals.
    return bus->send(QDBusMessage::createMethodCall(bus_name, MPRIS_PATH, MPRIS_PLAYER, method));
}

bool MprisMirrorThread::stop(std::chrono::milliseconds limit) {
    // Closed before quitting, so that send() refuses commands while the thread winds down.
    current.close();
    quit();
    return wait(limit == std::chrono::milliseconds::max() ? QDeadlineTimer(QDeadlineTimer::Forever)
                                                          : QDeadlineTimer(limit));
}

void MprisMirrorThread::publish(std::shared_ptr<const MprisView> view) {
    current.publish(std::move(view));
}

void MprisMirrorThread::set_sender(std::optional<QDBusConnection> bus) {
    std::lock_guard lock(mutex);
    sender = std::move(bus);
}

} // namespace nowstrip
