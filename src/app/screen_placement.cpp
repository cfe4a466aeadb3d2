#include "screen_placement.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace nowstrip {

QList<QRect> screen_rects() {
    QList<QRect> rects;
    for (const QScreen* screen : QGuiApplication::screens())
        rects << screen->geometry();
    return rects;
}

QPoint reachable_position(const QRect& saved, const QList<QRect>& screens, const QPoint& fallback) {
    if (screens.isEmpty())
        return saved.topLeft();
    const bool visible = std::any_of(screens.begin(), screens.end(), [&saved](const QRect& screen) {
        return screen.intersects(saved);
    });
    return visible ? saved.topLeft() : fallback;
}

} // namespace nowstrip
