#pragma once

#include <QList>
#include <QPoint>
#include <QRect>

namespace nowstrip {

// The geometries of the screens attached now.
QList<QRect> screen_rects();

// Where to open a window saved at `saved`: there, unless no screen shows any of it (a monitor was
// unplugged), in which case at `fallback`. With no screens known, the saved place is kept.
QPoint reachable_position(const QRect& saved, const QList<QRect>& screens, const QPoint& fallback);

} // namespace nowstrip
