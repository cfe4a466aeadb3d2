#pragma once

#include "now_playing.h"

#include <QString>

namespace nowstrip {

// What screen readers and other assistive tools meet: the strip as a window named after the
// program, described by what plays, whose children are its caption, buttons and rows
// (StripAccessible, StripPartAccessible); and the customisation menu (menu_accessible). Installs
// both factories once; call before any widget is made, so none is first seen as something else.
void install_accessibility();

// Points Qt's accessibility bridge (Linux) at no bus, so that it never asks the session bus: for a
// run whose session bus does not answer. Call before the first widget.
void keep_accessibility_off_the_bus();

// What a listener hears as the window's description for a snapshot.
QString describe_now_playing(const NowPlaying& snapshot);

} // namespace nowstrip
