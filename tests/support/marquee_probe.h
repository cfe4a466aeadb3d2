#pragma once

// A row's scroll state, set directly: a position far into a cycle without ticking there, or a
// hold cut short without waiting two seconds.

#include "marquee_label.h"
#include "scroll_clock.h"

#include <QTimer>

namespace nowstrip {

struct MarqueeProbe {
    static void set_offset(MarqueeLabel& label, int offset) { label.offset = offset; }
    static void end_hold(MarqueeLabel& label) { label.waiting = false; }
    // One tick of the scroll clock to this row alone, as the clock would deliver it.
    static void tick(MarqueeLabel& label) { label.scroll(); }
    // The row no longer follows the shared clock; ticks come from tick() alone.
    static void stop_clock(MarqueeLabel& label) { label.stop_clock(); }
    static int tick_interval(const MarqueeLabel&) {
        return ScrollClock::shared().timer().interval();
    }
    static bool ticks_repeat(const MarqueeLabel&) {
        return !ScrollClock::shared().timer().isSingleShot();
    }
    // Changes each time the row starts following the clock.
    static int clock_id(const MarqueeLabel& label) { return label.clock_starts; }
};

} // namespace nowstrip
