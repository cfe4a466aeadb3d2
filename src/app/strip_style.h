#pragma once

#include "settings_record.h"

#include <QString>

namespace nowstrip {

// The strip's look as the settings give it: sizes, and the style sheet set on the window.

inline constexpr int BASE_ARTIST_SIZE = 24;
inline constexpr int BASE_TITLE_SIZE = 36;

// "N x scale" in whole pixels, truncated toward zero.
int scaled(int base, double scale);
// The same for a font size, never below one pixel (the toolkit refuses those, with a warning).
int font_pixels(int base, double scale);

// The rows' text sizes, as reals; the rows truncate them.
double artist_size(const SettingsRecord& settings);
double title_size(const SettingsRecord& settings);

// The window's style sheet. Every rule but the family names the strip's own widgets, so a dialog
// opened with the window as its parent keeps its ordinary look.
QString strip_style_sheet(const QString& family, const QString& color, int caption_px,
                          int button_px);

} // namespace nowstrip
