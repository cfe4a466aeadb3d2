#include "settings_record.h"

#include <QColor>

#include <algorithm>
#include <cmath>

namespace nowstrip {

namespace {

// The toolkit's own limit for widget sizes (QWIDGETSIZE_MAX). Positions and widths beyond it
// would overflow the toolkit's rectangle arithmetic.
constexpr double GEOMETRY_LIMIT = 16777215.0;

// Size factors beyond this would ask for glyphs thousands of pixels high.
constexpr double SCALE_LIMIT = 10.0;

const SettingsRecord& stored_or_default(const SettingsRecord& settings, std::string_view key) {
    const std::string name(key);
    if (settings.is_object()) {
        const auto it = settings.find(name);
        if (it != settings.end())
            return *it;
    }
    return DEFAULT_SETTINGS.at(name);
}

bool finite_number(const SettingsRecord& value) {
    return value.is_number() && std::isfinite(value.get<double>());
}

bool is_scale_key(std::string_view key) {
    return key == SCALE_KEY || key == ARTIST_SCALE_KEY || key == TITLE_SCALE_KEY;
}

} // namespace

int setting_int(const SettingsRecord& settings, std::string_view key) {
    const auto& value = stored_or_default(settings, key);
    if (!finite_number(value))
        return DEFAULT_SETTINGS.at(std::string(key)).get<int>();
    // A real is taken toward zero, as the toolkit's whole-pixel geometry would take it.
    const double lowest = key == WIDTH_KEY ? 0.0 : -GEOMETRY_LIMIT;
    return static_cast<int>(std::clamp(std::trunc(value.get<double>()), lowest, GEOMETRY_LIMIT));
}

double setting_real(const SettingsRecord& settings, std::string_view key) {
    const auto& value = stored_or_default(settings, key);
    const double fallback = DEFAULT_SETTINGS.at(std::string(key)).get<double>();
    if (!finite_number(value))
        return fallback;
    const double real = value.get<double>();
    if (is_scale_key(key) && (real <= 0.0 || real > SCALE_LIMIT))
        return fallback;
    // Fainter than the menu goes, the window could not be found again to fix it.
    if (key == OPACITY_KEY)
        return std::max(real, MIN_OPACITY);
    return real;
}

QString setting_text(const SettingsRecord& settings, std::string_view key) {
    const auto& value = stored_or_default(settings, key);
    const QString fallback = QString::fromStdString(DEFAULT_SETTINGS.at(std::string(key)));
    if (!value.is_string())
        return fallback;
    const QString text = QString::fromStdString(value.get<std::string>());
    if (key == COLOR_KEY && !QColor::isValidColor(text))
        return fallback;
    return text;
}

bool setting_flag(const SettingsRecord& settings, std::string_view key) {
    const auto& value = stored_or_default(settings, key);
    return value.is_boolean() ? value.get<bool>()
                              : DEFAULT_SETTINGS.at(std::string(key)).get<bool>();
}

std::optional<QString> optional_text(const SettingsRecord& settings, std::string_view key) {
    if (!settings.is_object())
        return std::nullopt;
    const auto it = settings.find(std::string(key));
    if (it == settings.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

bool optional_flag(const SettingsRecord& settings, std::string_view key) {
    if (!settings.is_object())
        return false;
    const auto it = settings.find(std::string(key));
    return it != settings.end() && it->is_boolean() && it->get<bool>();
}

} // namespace nowstrip
