#include "accessibility.h"

#include "media_widget.h"
#include "menu_accessibility.h"
#include "strip_accessible.h"
#include "strip_part_accessible.h"

#include <QAccessible>

namespace nowstrip {

namespace {

QAccessibleInterface* strip_accessible(const QString&, QObject* object) {
    if (auto* window = qobject_cast<MediaWidget*>(object))
        return new StripAccessible(window);
    if (StripAccessible::is_part(object))
        return new StripPartAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

} // namespace

void install_accessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(strip_accessible);
        QAccessible::installFactory(menu_accessible);
        return true;
    }();
    (void)installed;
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
