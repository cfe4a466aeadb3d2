#pragma once

#include <QIcon>

namespace nowstrip {

// The program's icon, built into the executable: the scalable drawing where the toolkit's SVG
// support is installed, else the same drawing prerendered at a few sizes.
QIcon app_icon();

} // namespace nowstrip
