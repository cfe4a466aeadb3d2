#pragma once

#include "screen_placement.h"

#include <QList>
#include <QPoint>
#include <QRect>

#include <functional>

class QWidget;

namespace nowstrip {

class SettingsStore;

// Where the strip stands: put where the record says, kept within reach of the screens as they
// come and go, and taken into the record when the user moves or widens it. Where it was put is
// kept here and read in place of the window's pos(), which lags behind the window manager just
// after the window is shown or moved.
class StripPlacement {
public:
    using ScreenSource = std::function<QList<QRect>()>;

    // `grip_width` is asked at each placing: how much of the window, from its left edge, is to
    // stay on a screen. The screens are those attached, unless a test gives others.
    StripPlacement(QWidget& window, SettingsStore& store, std::function<int()> grip_width,
                   ScreenSource screens = screen_rects);

    // Where the window was put, by the program or the user's drag.
    QPoint position() const { return placed; }

    // Shows the window where the user put it, or where it can be reached (see screen_placement.h).
    // Unless it is `after_start`, a window no screen shows opens at the default place.
    void place(const QRect& wanted, bool after_start = true);
    // Where the record says, as wide as the window is now.
    void place_at_start();
    // Where it was put, as wide as the setting, within reach of the screens now.
    void place_again();
    // Screens come and go in bursts; where the strip goes is settled once they are done.
    void follow_screens();
    // The user moved or resized the strip: the record takes where it stands now.
    void remember_geometry();
    // A drag left the window at `at`.
    void user_moved(QPoint at);
    // The window system reported the window moved (a spontaneous Move event).
    void system_moved(bool dragging);

private:
    QWidget& window;
    SettingsStore& store;
    std::function<int()> grip_width;
    ScreenSource screens;
    QPoint placed;
    // Where the window was put has been asserted once against a report that differs.
    bool asserted = false;
};

} // namespace nowstrip
