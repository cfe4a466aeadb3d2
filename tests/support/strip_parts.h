#pragma once

// The strip's parts as tools find them, and what a listener hears of it.

#include "marquee_label.h"
#include "now_playing.h"

#include <QString>
#include <QWidget>

namespace nowstrip::testing {

// A part of the strip by its object name (status, prev, play, next, line, artist, title): a direct
// child of the window, as assistive tools find it.
template <class Part = QWidget> Part* part(const QWidget& window, const char* name) {
    return window.findChild<Part*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
}

inline MarqueeLabel* row(const QWidget& window, const char* name) {
    return part<MarqueeLabel>(window, name);
}

// The state a listener hears in the window's description.
inline PlaybackState heard_state(const QWidget& window) {
    const QString heard = window.accessibleDescription();
    if (heard.startsWith(QLatin1String("Playing")))
        return PlaybackState::playing;
    return heard.startsWith(QLatin1String("Paused")) ? PlaybackState::paused : PlaybackState::idle;
}

} // namespace nowstrip::testing
