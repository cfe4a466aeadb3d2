#pragma once

#include "now_playing.h"

#include <QString>

class QWidget;

namespace nowstrip {

// What screen readers and other assistive tools meet: Qt's own interfaces for the strip's parts,
// the window's (present_as_window) and the customisation menu's (menu_accessible). Installs the
// menu's factory once; call before any widget is made, so none is first seen as something else.
void install_accessibility();

// `window` as a named, described window whose children are its parts (WindowAccessible). Call
// first thing in its constructor: the interface is the one every later query gets.
void present_as_window(QWidget& window);

// Points Qt's accessibility bridge (Linux) at no bus, so that it never asks the session bus: for a
// run whose session bus does not answer. Call before the first widget.
void keep_accessibility_off_the_bus();

// What a listener hears as the window's description for a snapshot.
QString describe_now_playing(const NowPlaying& snapshot);

} // namespace nowstrip
