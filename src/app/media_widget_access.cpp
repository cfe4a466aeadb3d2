// The strip as screen readers and other assistive tools see it.
#include "media_widget.h"

#include "app_identity.h"
#include "strip_accessibility.h"

namespace nowstrip {

void MediaWidget::init_accessibility() {
    setAccessibleName(QString::fromLatin1(app_name()));
    describe(NowPlaying{});
    install_strip_accessibility(this);
}

void MediaWidget::describe(const NowPlaying& snapshot) {
    // Snapshots come several times a second, mostly unchanged: announce changes only.
    const QString description = describe_now_playing(snapshot);
    if (description != accessibleDescription())
        setAccessibleDescription(description);
}

} // namespace nowstrip
