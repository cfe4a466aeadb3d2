// The player pin, hiding while nothing plays, and staying on top, as the menu sets them.
#include "media_widget.h"

#include <QTimer>

namespace nowstrip {

void MediaWidget::choose_player(const std::optional<QString>& app_id) {
    if (app_id)
        settings[PLAYER_KEY] = app_id->toStdString();
    else
        settings.erase(PLAYER_KEY);
    worker->set_pinned(app_id ? std::optional(app_id->toStdString()) : std::nullopt);
    save();
}

void MediaWidget::set_always_on_top(bool on) {
    // Changing the flags takes the window down; it comes back where it was.
    const QPoint at = pos();
    const bool shown = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
    move(at);
    if (shown)
        show();
    upd_set("always_on_top", on);
}

void MediaWidget::set_hide_when_idle(bool on) {
    upd_set(HIDE_WHEN_IDLE_KEY, on);
    if (on) {
        idle_timer->start();
        return;
    }
    idle_timer->stop();
    if (hidden_while_idle) {
        hidden_while_idle = false;
        show();
    }
}

void MediaWidget::init_idle_hiding() {
    idle_timer = new QTimer(this);
    idle_timer->setSingleShot(true);
    // A coarse timer may fire up to 5 % early: a quarter second at this length.
    idle_timer->setTimerType(Qt::PreciseTimer);
    idle_timer->setInterval(IDLE_HIDE_MS);
    connect(idle_timer, &QTimer::timeout, this, &MediaWidget::idle_time_reached);
    if (optional_flag(settings, HIDE_WHEN_IDLE_KEY))
        idle_timer->start();
}

void MediaWidget::watch_idle(const NowPlaying& snapshot) {
    if (snapshot.status != QLatin1String("PLAYING") || !optional_flag(settings, HIDE_WHEN_IDLE_KEY))
        return;
    idle_timer->start();
    if (hidden_while_idle) {
        hidden_while_idle = false;
        show();
    }
}

void MediaWidget::idle_time_reached() {
    if (!optional_flag(settings, HIDE_WHEN_IDLE_KEY))
        return;
    // Still playing (a repeat of the same snapshot, or ticks that failed since), or the user is
    // at work in the menu: count again.
    if (current_status == QLatin1String("PLAYING") || modal_depth > 0) {
        idle_timer->start();
        return;
    }
    if (isVisible()) {
        hidden_while_idle = true;
        hide();
    }
}

void MediaWidget::begin_modal() {
    ++modal_depth;
}

void MediaWidget::end_modal() {
    --modal_depth;
    // The idle count starts over when the menu or dialog closes, so a change just made is seen.
    if (modal_depth == 0 && idle_timer && idle_timer->isActive())
        idle_timer->start();
}

} // namespace nowstrip
