#pragma once

#include <QList>
#include <QPoint>
#include <QRect>

#include <optional>

namespace nowstrip {

// The geometries of the screens attached now.
QList<QRect> screen_rects();

// Where to show a window the user put at `wanted`. It counts as reachable when its grip (its full
// height over the first `grip_width` pixels: the caption, the buttons and the start of the text)
// lies wholly on one screen; it is never wider than that screen. Otherwise it goes, whole, onto
// the screen nearest its grip; and where no screen shows any of it (a monitor was unplugged), it
// starts again from `fallback`, when one is given. With no screens known, `wanted` is kept.
QRect reachable_geometry(const QRect& wanted, int grip_width, const QList<QRect>& screens,
                         const std::optional<QPoint>& fallback);

} // namespace nowstrip
