#pragma once

#include <QIcon>

namespace nowstrip {

// The program's icon, built into the executable: the scalable drawing where the toolkit's SVG
// support is installed, else the same drawing prerendered at a few sizes.
QIcon app_icon();

// The tray's icon: the same strip folded into a square, since a tray slot is square and the
// program's wide drawing would fill half of it. Drawn at each usual slot size.
QIcon tray_icon_image();

} // namespace nowstrip
