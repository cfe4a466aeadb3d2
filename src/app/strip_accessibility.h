#pragma once

#include "now_playing.h"

#include <QString>

class QWidget;

namespace nowstrip {

// Makes `window` a strip for assistive tools (StripAccessible, StripPartAccessible). Call once its
// children are in place: interfaces made for them before that are replaced.
void install_strip_accessibility(QWidget* window);

// What a listener hears as the window's description for a snapshot.
QString describe_now_playing(const NowPlaying& snapshot);

} // namespace nowstrip
