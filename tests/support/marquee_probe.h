#pragma once

// A row's scroll state, set directly: a position far into a cycle without ticking there, or a
// hold cut short without waiting two seconds.

#include "marquee_label.h"

#include <QMetaObject>
#include <QTimer>

namespace nowstrip {

struct MarqueeProbe {
    static void set_offset(MarqueeLabel& label, int offset) { label.offset = offset; }
    static void end_hold(MarqueeLabel& label) { label.waiting = false; }
    // One tick of the scroll clock, as its timer would deliver it.
    static void tick(MarqueeLabel& label) {
        QMetaObject::invokeMethod(label.timer, "timeout", Qt::DirectConnection);
    }
    static void stop_clock(MarqueeLabel& label) { label.timer->stop(); }
    static int tick_interval(const MarqueeLabel& label) { return label.timer->interval(); }
    static bool ticks_repeat(const MarqueeLabel& label) { return !label.timer->isSingleShot(); }
    static int clock_id(const MarqueeLabel& label) { return label.timer->timerId(); }
};

} // namespace nowstrip
