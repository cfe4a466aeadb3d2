/*
 * Works out where a window can be shown so that the user can still get hold of it.
 * reachable_geometry first tests the wanted place, then scores the screens by overlap and
 * distance, and finally shrinks and shifts the window onto the best one. It works only on the
 * rectangles passed in, which screen_rects can supply.
 */
#include "screen_placement.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <limits>

namespace nowstrip {

namespace {

// How far a rectangle lies from a screen; 0 when they overlap.
qint64 distance(const QRect& rect, const QRect& screen) {
    // At most one of the two gaps is positive, and 0 wins when the spans overlap. A rectangle
    // ending at 99 and a screen starting at 200 give 101. The 64-bit type leaves room for the
    // squares.
    const qint64 dx = std::max(
        {qint64(screen.left()) - rect.right(), qint64(rect.left()) - screen.right(), qint64(0)});
    const qint64 dy = std::max(
        {qint64(screen.top()) - rect.bottom(), qint64(rect.top()) - screen.bottom(), qint64(0)});
    return dx * dx + dy * dy;
}

qint64 overlap(const QRect& rect, const QRect& screen) {
    const QRect common = rect.intersected(screen);
    return common.isEmpty() ? 0 : qint64(common.width()) * common.height();
}

} // namespace

QList<QRect> screen_rects() {
    QList<QRect> rects;
    for (const QScreen* screen : QGuiApplication::screens())
        rects << screen->geometry();
    return rects;
}

QRect reachable_geometry(const QRect& wanted, int grip_width, const QList<QRect>& screens,
                         const std::optional<QPoint>& fallback) {
    if (screens.isEmpty())
        return wanted;
    QRect placed = wanted;
    const bool seen = std::any_of(screens.begin(), screens.end(), [&wanted](const QRect& screen) {
        return screen.intersects(wanted);
    });
    if (!seen && fallback)
        placed.moveTopLeft(*fallback);
    const QRect grip(placed.topLeft(),
                     QSize(std::min(grip_width, placed.width()), placed.height()));
    const auto holding = std::find_if(screens.begin(), screens.end(), [&grip](const QRect& screen) {
        return screen.contains(grip);
    });
    // Only the grip has to fit here: the rest of the window may run past the screen's right edge
    // and is left there.
    if (holding != screens.end() && placed.width() <= holding->width())
        return placed;

    // The screen that shows most of the grip, else the nearest one.
    QRect target = screens.front();
    // Pairs compare by overlap first, and the negated distance decides only between equal
    // overlaps. On a full tie the earlier screen stays.
    auto best = std::make_pair(std::numeric_limits<qint64>::min(), qint64(0));
    for (const QRect& screen : screens) {
        const auto score = std::make_pair(overlap(grip, screen), -distance(grip, screen));
        if (score > best) {
            best = score;
            target = screen;
        }
    }
    // Narrowed before the clamp, whose upper limit would otherwise fall below its lower one. On a
    // screen from 0 to 1919, a 600 wide window at 1500 moves to 1320.
    placed.setWidth(std::min(placed.width(), target.width()));
    placed.moveLeft(std::clamp(placed.left(), target.left(), target.right() + 1 - placed.width()));
    // The height is never reduced, so a window taller than the screen is aligned with its top; the
    // inner max keeps the clamp's limits in order.
    placed.moveTop(std::clamp(placed.top(), target.top(),
                              std::max(target.top(), target.bottom() + 1 - placed.height())));
    return placed;
}

} // namespace nowstrip
