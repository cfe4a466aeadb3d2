#include "strip_placement.h"

#include "settings_store.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <optional>

namespace nowstrip {

StripPlacement::StripPlacement(QWidget& strip_window, SettingsStore& settings_store,
                               std::function<int()> grip, ScreenSource screen_source)
    : window(strip_window)
    , store(settings_store)
    , grip_width(std::move(grip))
    , screens(std::move(screen_source)) {
    const auto follow = [this] {
        follow_screens();
    };
    for (QScreen* screen : QGuiApplication::screens())
        QObject::connect(screen, &QScreen::geometryChanged, &window, follow);
    QObject::connect(qApp, &QGuiApplication::screenAdded, &window, [this, follow](QScreen* added) {
        QObject::connect(added, &QScreen::geometryChanged, &window, follow);
        follow_screens();
    });
    QObject::connect(qApp, &QGuiApplication::screenRemoved, &window, follow);
}

void StripPlacement::place(const QRect& wanted, bool after_start) {
    const int grip = grip_width();
    // During a session a screen that went away leaves the strip to the nearest one.
    const auto fallback = after_start ? std::nullopt
                                      : std::optional(QPoint(setting_int(DEFAULT_SETTINGS, X_KEY),
                                                             setting_int(DEFAULT_SETTINGS, Y_KEY)));
    const QRect at = reachable_geometry(wanted, grip, screens(), fallback);
    window.resize(at.width(), window.height());
    window.move(at.topLeft());
    placed = at.topLeft();
    asserted = false;
}

void StripPlacement::place_at_start() {
    const SettingsRecord& record = store.record();
    place(QRect(setting_int(record, X_KEY), setting_int(record, Y_KEY), window.width(),
                window.height()),
          false);
}

void StripPlacement::place_again() {
    place(QRect(placed, QSize(setting_int(store.record(), WIDTH_KEY), window.height())));
}

void StripPlacement::follow_screens() {
    QTimer::singleShot(0, &window, [this] { place_again(); });
}

void StripPlacement::remember_geometry() {
    store.remember_geometry(placed, window.width());
}

void StripPlacement::user_moved(QPoint at) {
    placed = at;
    asserted = false;
    remember_geometry();
}

void StripPlacement::system_moved(bool dragging) {
    // A reparenting window manager can report the window at its frame's origin (0,0) just after
    // it is shown; the toolkit would then resize or re-show it there. Where the strip was put is
    // asserted once, which corrects what the toolkit believes without fighting a manager that
    // places windows itself.
    if (dragging || window.pos() == placed || asserted)
        return;
    asserted = true;
    QTimer::singleShot(0, &window, [this] {
        if (window.pos() != placed)
            window.move(placed);
    });
}

} // namespace nowstrip
