#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QMenu;

namespace nowstrip {

class CustomiseTarget;
struct PlayerEntry;

// Setting rows map a real setting to whole slider positions through this factor.
inline constexpr double SLIDER_FACTOR = 100.0;

// The position a setting row opens at: value x 100 truncated toward zero, within [lowest, highest].
int slider_position(double value, int lowest, int highest);

// Appends one setting row: a label and a slider whose moves report position / 100 with no commit,
// committed when adjusting ends (see SliderRow).
void add_slider(QMenu* menu, const QString& label, int lowest, int highest, double value,
                const std::function<void(double value, bool commit)>& on_change,
                const std::function<void()>& commit);

// Whether the system can draw this family itself, rather than another in its place.
bool family_installed(const QString& family);

// What the Player submenus show for these players, in the same order: their names, with players
// that share a name told apart.
QStringList player_labels(const std::vector<PlayerEntry>& players);

// The right-click menu, built from the target's settings, families and players of this moment.
// The caller shows it and owns it (it is a child of target.strip()).
QMenu* build_customise_menu(CustomiseTarget& target);

// The tray icon's menu, a way back to a hidden strip or one that lets clicks through: Show, Player,
// Hide When Nothing Plays, Click Through and Quit, filled into `menu` (emptied first) from the
// target's state of this moment.
void fill_tray_menu(QMenu* menu, CustomiseTarget& target);

} // namespace nowstrip
