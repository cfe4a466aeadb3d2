#pragma once

#include <QString>
#include <QStringList>

namespace nowstrip {

inline constexpr const char* FONTS_FOLDER = "fonts";

// Registers the ".ttf" and ".otf" files found directly in the fonts folder of base_dir, in the
// folder's own listing order, and returns their families followed by the two fixed fallbacks.
QStringList discover_fonts(const QString& base_dir);

} // namespace nowstrip
