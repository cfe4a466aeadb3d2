#pragma once

namespace nowstrip {

// The names the settings file gives each setting. The file is the user's: a name never changes.

// Every record holds these, in this order.
inline constexpr const char* X_KEY = "x";
inline constexpr const char* Y_KEY = "y";
inline constexpr const char* WIDTH_KEY = "width";
// Kept in the file only; the strip is always as high as it is.
inline constexpr const char* HEIGHT_KEY = "height";
inline constexpr const char* SCALE_KEY = "scale";
inline constexpr const char* ARTIST_SCALE_KEY = "artist_scale";
inline constexpr const char* TITLE_SCALE_KEY = "title_scale";
inline constexpr const char* OPACITY_KEY = "opacity";
inline constexpr const char* COLOR_KEY = "color";
inline constexpr const char* FONT_KEY = "font";
inline constexpr const char* ALWAYS_ON_TOP_KEY = "always_on_top";

// Present only once the user has set them.
inline constexpr const char* PLAYER_KEY = "player";                 // the pinned application id
inline constexpr const char* HIDE_WHEN_IDLE_KEY = "hide_when_idle"; // a truth value
inline constexpr const char* TRAY_ICON_KEY = "tray_icon";           // a truth value
inline constexpr const char* HIDE_OVER_FULLSCREEN_KEY = "hide_over_fullscreen"; // a truth value
// The key combination that shows and hides the strip, as QKeySequence's portable text.
inline constexpr const char* SHORTCUT_KEY = "shortcut";
inline constexpr const char* CLICK_THROUGH_KEY = "click_through"; // a truth value

} // namespace nowstrip
