#pragma once

#include <QMenu>
#include <QSystemTrayIcon>

namespace nowstrip {

class CustomiseTarget;

// Whether the desktop has somewhere to show a tray icon. The toolkit says yes on every Windows,
// also where no taskbar shows its notification area (under Wine without a tray of its own, or
// with a shell that has none); there an icon would be a dead one.
bool system_tray_available();

// The optional tray icon: a way back to the strip from any state, hidden ones included. A click
// on it brings the strip forward; its menu is rebuilt each time it opens, so it shows the players
// and settings of that moment.
class TrayIcon {
public:
    // Only where system_tray_available(): elsewhere it would be a dead icon.
    TrayIcon(CustomiseTarget& target, const QIcon& icon);
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;

private:
    // Declared first: the icon refers to it until the icon goes.
    QMenu menu;
    QSystemTrayIcon icon;
};

} // namespace nowstrip
