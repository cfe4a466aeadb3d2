#include "app_identity.h"

#include <QCoreApplication>
#include <QGuiApplication>

namespace nowstrip {

const char* app_name() {
    return NOWSTRIP_APP_NAME;
}

const char* app_id() {
    return NOWSTRIP_APP_ID;
}

void set_app_identity() {
    // No organisation: it would add a level to every per-user path.
    QCoreApplication::setOrganizationName(QString());
    QCoreApplication::setApplicationName(QString::fromLatin1(app_name()));
    // Lets docks and Wayland compositors match the window to the installed desktop entry.
    QGuiApplication::setDesktopFileName(QString::fromLatin1(app_id()));
}

} // namespace nowstrip
