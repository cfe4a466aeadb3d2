#pragma once

#include "now_playing.h"

#include <QTimer>

namespace nowstrip {

class StripVisibility;

// Hide When Nothing Plays: asks to hide the window once nothing has played for IDLE_HIDE_MS and to
// show it again, where it was, at the first snapshot that plays. It never asks while a menu or
// dialog of the window is open, and counts afresh when the last one closes.
class IdleHider {
public:
    static constexpr int IDLE_HIDE_MS = 5000;

    // Off until set_enabled.
    explicit IdleHider(StripVisibility& visibility);
    IdleHider(const IdleHider&) = delete;
    IdleHider& operator=(const IdleHider&) = delete;

    void set_enabled(bool on);
    // Every snapshot's state, repeats included: playing restarts the count.
    void saw(PlaybackState state);
    // The user asked for the window: shown now, and counted afresh before it may hide again.
    void show_for_a_while();
    // Around a menu or dialog of the window.
    void begin_modal();
    void end_modal();

private:
    void time_reached();
    void show_again();

    StripVisibility& visibility;
    QTimer timer;
    bool enabled = false;
    PlaybackState last_seen = PlaybackState::idle;
    bool hidden_while_idle = false;
    int modal_depth = 0;
};

} // namespace nowstrip
