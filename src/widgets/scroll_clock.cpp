#include "scroll_clock.h"

#include <QCoreApplication>
#include <QMetaMethod>
#include <QPointer>
#include <QTimer>

namespace nowstrip {

ScrollClock& ScrollClock::shared() {
    static QPointer<ScrollClock> clock;
    if (!clock)
        clock = new ScrollClock(QCoreApplication::instance());
    return *clock;
}

ScrollClock::ScrollClock(QObject* parent)
    : QObject(parent)
    , timer_(new QTimer(this)) {
    timer_->setInterval(TICK_MS);
    // a coarse timer may fire 5 % early or late: scrolling would stutter
    timer_->setTimerType(Qt::PreciseTimer);
    connect(timer_, &QTimer::timeout, this, &ScrollClock::tick);
}

void ScrollClock::join() {
    if (!timer_->isActive())
        timer_->start();
}

bool ScrollClock::running() const {
    return timer_->isActive();
}

void ScrollClock::tick() {
    // the last row has left: no more wake-ups until one joins again
    if (!isSignalConnected(QMetaMethod::fromSignal(&ScrollClock::ticked))) {
        timer_->stop();
        return;
    }
    Q_EMIT ticked();
}

} // namespace nowstrip
