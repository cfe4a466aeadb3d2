#pragma once

#include <QObject>

class QTimer;

namespace nowstrip {

// The one clock every scrolling row of the program steps by. Rows that step on timers of their
// own are drawn in frames of their own, and a translucent window is redrawn and handed to the
// window system once per frame; on one clock they move in the same frame. Timers of their own
// fall apart when the rows begin to scroll at different moments, and on Windows even when they
// begin together: there each precise timer is a multimedia timer of its own, whose ticks reach
// the GUI thread as separate posted events.
class ScrollClock : public QObject {
    Q_OBJECT
public:
    static constexpr int TICK_MS = 20;

    // The GUI thread's clock, made on first use and gone with the application.
    static ScrollClock& shared();

    // Runs while anything listens to ticked(); a row that joins steps on the running clock's
    // beat, without restarting it.
    void join();
    bool running() const;
    const QTimer& timer() const { return *timer_; }

Q_SIGNALS:
    void ticked();

private:
    explicit ScrollClock(QObject* parent);
    void tick();

    QTimer* timer_ = nullptr;
};

} // namespace nowstrip
