#include "idle_hider.h"

#include "strip_visibility.h"

namespace nowstrip {

IdleHider::IdleHider(StripVisibility& strip_visibility)
    : visibility(strip_visibility) {
    timer.setSingleShot(true);
    // A coarse timer may fire up to 5 % early: a quarter second at this length.
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(IDLE_HIDE_MS);
    QObject::connect(&timer, &QTimer::timeout, [this] { time_reached(); });
}

void IdleHider::set_enabled(bool on) {
    enabled = on;
    if (on) {
        timer.start();
        return;
    }
    timer.stop();
    show_again();
}

void IdleHider::saw(PlaybackState state) {
    last_seen = state;
    if (state != PlaybackState::playing || !enabled)
        return;
    timer.start();
    show_again();
}

void IdleHider::show_for_a_while() {
    if (enabled)
        timer.start();
    show_again();
}

void IdleHider::begin_modal() {
    ++modal_depth;
}

void IdleHider::end_modal() {
    --modal_depth;
    // Counted afresh, so a change just made in the menu is seen before the strip goes.
    if (modal_depth == 0 && timer.isActive())
        timer.start();
}

void IdleHider::time_reached() {
    if (!enabled)
        return;
    // Still playing (a repeat of the same snapshot, or ticks that failed since), or the user is
    // at work in a menu: count again.
    if (last_seen == PlaybackState::playing || modal_depth > 0) {
        timer.start();
        return;
    }
    hidden_while_idle = true;
    visibility.set(StripVisibility::Reason::idle, true);
}

void IdleHider::show_again() {
    if (!hidden_while_idle)
        return;
    hidden_while_idle = false;
    visibility.set(StripVisibility::Reason::idle, false);
}

} // namespace nowstrip
