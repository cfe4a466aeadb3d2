#pragma once

#include "settings_record.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QMenu;
class QWidget;

namespace nowstrip {

// A player the Player submenu offers.
struct PlayerEntry {
    QString app_id;
    QString name;
};

// What the customisation menu needs from the window it belongs to.
struct CustomiseHooks {
    // Parent of the menu; the Width row resizes it.
    QWidget* window = nullptr;
    // Store a setting, write the file when asked, re-apply the look.
    std::function<void(const std::string& key, const SettingsRecord& value, bool commit)> upd_set;
    // Record the window's geometry and write the file.
    std::function<void()> save;
    std::function<void()> choose_color;
    // The players to offer, in join order; the pin and the two switches come from the settings.
    std::vector<PlayerEntry> players;
    // An application id to pin, or none for the automatic rule.
    std::function<void(const std::optional<QString>& app_id)> choose_player;
    std::function<void(bool on)> set_always_on_top;
    std::function<void(bool on)> set_hide_when_idle;
};

// Setting rows map a real setting to whole slider positions through this factor.
inline constexpr double SLIDER_FACTOR = 100.0;

// The position a setting row opens at: value x 100 truncated toward zero, within [lowest, highest].
int slider_position(double value, int lowest, int highest);

// Appends one setting row: a label and a slider whose moves report position / 100 with no commit,
// committed on release or, for moves without a handle drag, when adjusting ends (SliderRow).
void add_slider(QMenu* menu, const QString& label, int lowest, int highest, double value,
                const std::function<void(double value, bool commit)>& on_change,
                const std::function<void()>& on_release);

// The right-click menu, built from the settings and families of this moment. The caller shows it
// and owns it (it is a child of hooks.window).
QMenu* build_customise_menu(const CustomiseHooks& hooks, const SettingsRecord& settings,
                            const QStringList& loaded_fonts);

} // namespace nowstrip
