#include "accessibility.h"

#include "menu_accessibility.h"
#include "window_accessible.h"

#include <QAccessible>

namespace nowstrip {

void install_accessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(menu_accessible);
        return true;
    }();
    (void)installed;
}

void present_as_window(QWidget& window) {
    // Held by Qt's cache from here on and deleted with the window, as a factory's would be.
    QAccessible::registerAccessibleInterface(new WindowAccessible(&window));
}

void keep_accessibility_off_the_bus() {
    // Given an address, the bridge connects there alone; a path that is no socket fails at once
    // and leaves the bridge inactive.
    qputenv("AT_SPI_BUS_ADDRESS", "unix:path=/dev/null");
}

QString describe_now_playing(const NowPlaying& snapshot) {
    if (snapshot.status == PlaybackState::idle)
        return QStringLiteral("Nothing playing");
    QString what = snapshot.title;
    if (!snapshot.artist.isEmpty())
        what = what.isEmpty() ? snapshot.artist : snapshot.artist + QStringLiteral(" – ") + what;
    const QString state = snapshot.status == PlaybackState::playing ? QStringLiteral("Playing")
                                                                    : QStringLiteral("Paused");
    return what.isEmpty() ? state : state + QStringLiteral(": ") + what;
}

} // namespace nowstrip
