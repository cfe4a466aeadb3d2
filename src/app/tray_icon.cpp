/*
 * Tells whether a tray icon would be seen, and ties an icon and its menu to a CustomiseTarget. The
 * menu is filled at construction and again at each aboutToShow. The strip is the context of the
 * connections, so they end with it, but the target itself is held by reference and must outlive
 * them.
 */
#include "tray_icon.h"

#include "app_identity.h"
#include "customise_menu.h"
#include "customise_target.h"

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace nowstrip {

bool system_tray_available() {
#ifdef Q_OS_WIN
    // The taskbar holds the notification area; a shell without one shows no taskbar window.
    const HWND taskbar = FindWindowW(L"Shell_TrayWnd", nullptr);
    return taskbar != nullptr && IsWindowVisible(taskbar);
#else
    return QSystemTrayIcon::isSystemTrayAvailable();
#endif
}

TrayIcon::TrayIcon(CustomiseTarget& target, const QIcon& image) {
    fill_tray_menu(&menu, target);
    QObject::connect(&menu, &QMenu::aboutToShow, target.strip(),
                     [this, &target] { fill_tray_menu(&menu, target); });
    QObject::connect(&icon, &QSystemTrayIcon::activated, target.strip(),
                     [&target](QSystemTrayIcon::ActivationReason reason) {
                         // Trigger is the plain click; other activations are ignored here.
                         if (reason == QSystemTrayIcon::Trigger)
                             target.come_forward();
                     });
    icon.setIcon(image);
    icon.setToolTip(QString::fromLatin1(app_name()));
    icon.setContextMenu(&menu);
    icon.show();
}

} // namespace nowstrip
