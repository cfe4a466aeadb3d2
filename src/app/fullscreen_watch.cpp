#include "fullscreen_watch.h"

#include <QTimer>
#include <QWidget>

namespace nowstrip {

FullscreenWatch::FullscreenWatch(QWidget* watched_strip)
    : strip(watched_strip) {}

FullscreenWatch::~FullscreenWatch() = default;

void FullscreenWatch::set_enabled(bool on) {
    enabled = on;
    if (!on) {
        events.reset();
        report(false);
        return;
    }
    // Once the event loop runs: the strip is on screen by then, and has a window to compare with.
    QTimer::singleShot(0, this, [this] {
        if (enabled && !events)
            events = watch_foreground(strip, [this](bool covered) { report(covered); });
    });
}

void FullscreenWatch::report(bool covered) {
    if (covered == is_covered)
        return;
    is_covered = covered;
    Q_EMIT changed(covered);
}

} // namespace nowstrip

#if !defined(NOWSTRIP_X11) && !defined(Q_OS_WIN)
namespace nowstrip {

// No way to watch here: the strip stays as it is.
std::unique_ptr<ForegroundEvents> watch_foreground(QWidget*, std::function<void(bool)>) {
    return nullptr;
}

} // namespace nowstrip
#endif
