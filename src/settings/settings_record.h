#pragma once

#include "settings_keys.h"

#include <nlohmann/json.hpp>

#include <QString>

#include <optional>
#include <string_view>

namespace nowstrip {

// An ordered map from key to any JSON value. Member order is kept, so a file's further keys are
// written back where they stood, and a whole number stays whole while a real stays real.
using SettingsRecord = nlohmann::ordered_json;

inline constexpr const char* SETTINGS_FILE = "settings.json";

// The eleven keys every record holds, in their fixed order. Inline, so it is ready before any
// other static that copies it.
inline const SettingsRecord DEFAULT_SETTINGS = {
    {X_KEY, 100},
    {Y_KEY, 100},
    {WIDTH_KEY, 750},
    {HEIGHT_KEY, 180},
    {SCALE_KEY, 1.0},
    {ARTIST_SCALE_KEY, 1.0},
    {TITLE_SCALE_KEY, 1.0},
    {OPACITY_KEY, 1.0},
    {COLOR_KEY, "#ffffff"},
    {FONT_KEY, "Segoe UI"},
    {ALWAYS_ON_TOP_KEY, false},
};

// The lowest opacity the menu sets, and the lowest any setting is shown with.
inline constexpr double MIN_OPACITY = 0.2;

// Readers for the places that use a setting. The record keeps whatever the file said; a value that
// cannot serve (wrong type, not finite, out of the key's range) reads as that key's default.
int setting_int(const SettingsRecord& settings, std::string_view key);
double setting_real(const SettingsRecord& settings, std::string_view key);
QString setting_text(const SettingsRecord& settings, std::string_view key);
bool setting_flag(const SettingsRecord& settings, std::string_view key);

// Keys beyond the defaults (PLAYER_KEY, SHORTCUT_KEY and the truth values). Absent or of the wrong
// type reads as not set.
std::optional<QString> optional_text(const SettingsRecord& settings, std::string_view key);
bool optional_flag(const SettingsRecord& settings, std::string_view key);

} // namespace nowstrip
