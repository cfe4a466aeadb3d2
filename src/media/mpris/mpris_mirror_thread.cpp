#include "mpris_mirror_thread.h"

#include "mpris_mirror.h"

#include <QMetaObject>

namespace nowstrip {

std::shared_ptr<MprisMirrorThread> MprisMirrorThread::start_mirror(MprisTiming timing) {
    std::shared_ptr<MprisMirrorThread> thread(new MprisMirrorThread(timing));
    thread->setObjectName(QStringLiteral("nowstrip-mpris"));
    thread->start();
    std::unique_lock lock(thread->mutex);
    thread->settled_wake.wait(lock, [&] { return thread->started; });
    if (!thread->start_connected)
        return nullptr; // the destructor stops the thread
    return thread;
}

MprisMirrorThread::~MprisMirrorThread() {
    quit();
    wait();
}

void MprisMirrorThread::run() {
    MprisMirror follower(*this, timing);
    const bool connected = follower.start();
    {
        std::lock_guard lock(mutex);
        started = true;
        start_connected = connected;
        if (connected)
            mirror = &follower;
    }
    settled_wake.notify_all();
    if (connected)
        exec();
    std::lock_guard lock(mutex);
    mirror = nullptr;
}

std::shared_ptr<const MprisView> MprisMirrorThread::view() const {
    std::lock_guard lock(mutex);
    return current;
}

void MprisMirrorThread::wait_until_settled(std::chrono::milliseconds limit) const {
    std::unique_lock lock(mutex);
    settled_wake.wait_for(lock, limit, [this] { return settled; });
}

bool MprisMirrorThread::send(const QString& bus_name, const QString& method) {
    std::lock_guard lock(mutex);
    if (!mirror || !current->connected)
        return false;
    // Posting only queues an event; the mirror sends the call on its own thread.
    auto* follower = static_cast<MprisMirror*>(mirror);
    QMetaObject::invokeMethod(
        follower, [follower, bus_name, method] { follower->send(bus_name, method); },
        Qt::QueuedConnection);
    return true;
}

void MprisMirrorThread::publish(std::shared_ptr<const MprisView> view, bool is_settled) {
    {
        std::lock_guard lock(mutex);
        current = std::move(view);
        settled = settled || is_settled;
    }
    if (is_settled)
        settled_wake.notify_all();
}

} // namespace nowstrip
