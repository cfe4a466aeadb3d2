#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace nowstrip {

// What a watching thread last made of the platform, published whole: any other thread reads it
// without ever waiting on the watcher or on the platform behind it.
template <typename View> class PublishedView {
public:
    std::shared_ptr<const View> get() const {
        std::lock_guard lock(mutex);
        return current;
    }

    void publish(std::shared_ptr<const View> view) {
        {
            std::lock_guard lock(mutex);
            current = std::move(view);
        }
        changed.notify_all();
    }

    // Waits at most `limit` until `ready` holds for the view, or until closed; the view then.
    template <typename Ready>
    std::shared_ptr<const View> wait_until(Ready ready, std::chrono::milliseconds limit) const {
        std::unique_lock lock(mutex);
        changed.wait_for(lock, limit, [&] { return closed || ready(*current); });
        return current;
    }

    // Nothing worth waiting for comes any more: wakes every waiter, now and later.
    void close() {
        {
            std::lock_guard lock(mutex);
            closed = true;
        }
        changed.notify_all();
    }

    bool is_closed() const {
        std::lock_guard lock(mutex);
        return closed;
    }

private:
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::shared_ptr<const View> current = std::make_shared<const View>();
    bool closed = false;
};

} // namespace nowstrip
