#pragma once

#include "customise_target.h"
#include "fullscreen_watch.h"
#include "global_shortcut.h"
#include "idle_hider.h"
#include "media_worker.h"
#include "now_playing.h"
#include "settings_record.h"
#include "settings_store.h"
#include "strip_placement.h"
#include "strip_visibility.h"
#include "window_drag.h"

#include <QList>
#include <QRegion>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>

class QFrame;
class QHBoxLayout;
class QVBoxLayout;

namespace nowstrip {

class MarqueeLabel;
class SessionBusCheck;
class ShadowButton;
class ShadowLabel;
class TrayIcon;

// The strip: a frameless, translucent window with the NOW / PLAYING caption, the transport
// buttons, a divider and the artist and title rows. Shows what the poller delivers, sends what
// the buttons ask, moves and widens by drag, and is customised through its right-click menu.
class MediaWidget : public QWidget, private CustomiseTarget {
    Q_OBJECT
public:
    static constexpr int HEIGHT = 180;

    // The settings file and fonts folder live beside the executable, or in the user's
    // configuration folder when the executable's directory cannot be written.
    MediaWidget();
    // For tests: the same window, rooted in another directory.
    explicit MediaWidget(const QString& base_dir);
    // For tests: also polling another media service.
    MediaWidget(const QString& base_dir, std::shared_ptr<MediaService> media);
    ~MediaWidget() override;

    static QString get_base_path();

    void save() override;
    QString save_failure() const override { return store.failure(); }
    // Saves what the user changed since the last save, if anything: before the strip ends, however
    // it is ended, and when the session asks.
    void save_unsaved();
    void set_width(int width, bool commit) override;
    // A second start or the tray icon asked for the strip: shown, raised and given the keyboard.
    void come_forward() override;
    void apply_style();
    void update_data(const NowPlaying& snapshot);
    void handle_play_pause();
    void upd_set(const std::string& key, const SettingsRecord& value, bool commit) override;
    void choose_color() override;
    void choose_player(const std::optional<QString>& app_id) override;
    void set_always_on_top(bool on) override;
    void set_hide_when_idle(bool on) override;
    void set_tray_icon(bool on) override;
    bool tray_unavailable() const override { return tray_missing; }
    void set_hide_over_fullscreen(bool on) override;
    QString set_shortcut(const QKeySequence& keys) override;
    QString shortcut_unavailable() const override { return GlobalShortcut::unavailable(); }
    // The shortcut was pressed: a shown strip hides, a hidden one shows, whatever hid it.
    void toggle_shown();
    bool starts_at_login() const override;
    void set_starts_at_login(bool on) override;
    bool click_through() const override { return clicks_pass; }
    void set_click_through(bool on) override;
    bool tray_shown() const override { return tray != nullptr; }
    // The way back from Click Through that needs no mouse (a second start, the shortcut): off
    // until the next start, the settings file untouched.
    void lift_click_through();

    // The window's state, to read.
    const SettingsRecord& settings() const override { return store.record(); }
    const QStringList& font_families() const override { return loaded_fonts; }
    // The poller: main waits for it at the end; tests stop it or wait for its commands.
    MediaWorker& poller() { return *worker; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void load_fonts();
    void init_ui();
    void start_worker(std::shared_ptr<MediaService> media);
    // How much of the strip, from its left edge, is to stay on a screen.
    int grip_width();
    // What the window shows, in the order shown.
    QList<QWidget*> parts() const;
    // Where the window takes clicks: its parts, not the transparent space around them.
    QRegion mouse_region();
    void update_mouse_region();
    void set_window_flag(Qt::WindowType flag, bool on);
    void follow_click_through(bool on);
    // The tray icon as the setting asks, where the desktop has a tray.
    void follow_tray_setting();
    void take_saved_shortcut();
    // Around a menu or dialog of the window, while which nothing hides it.
    void begin_modal();
    void end_modal();
    QWidget* strip() override { return this; }
    std::vector<PlayerEntry> players() const override;

    QString base_path;
    SettingsStore store;
    PlaybackState current_status = PlaybackState::idle;
    std::optional<NowPlaying> last_snapshot;
    QStringList loaded_fonts;
    StripPlacement placement;
    bool region_pending = false;
    // Where the window takes the mouse now.
    QRegion input_region;
    // Not yet set, or the window system was told otherwise since: input_region is to be set
    // again.
    bool region_stale = true;
    // Shown, not painted yet: the window manager has not taken the window on.
    bool unpainted = false;
    bool clicks_pass = false;
    WindowDrag drag;
    StripVisibility visibility{this};
    IdleHider idle{visibility};
    FullscreenWatch fullscreen{this};
    GlobalShortcut shortcut;
    std::unique_ptr<TrayIcon> tray;
    bool tray_missing = false;
    // Under way while the icon is wanted and the bus has not answered yet.
    SessionBusCheck* tray_check = nullptr;
    std::unique_ptr<MediaWorker> worker;

    // The parts stand in nested boxes, each a direct child of the window.
    QVBoxLayout* left = nullptr;
    ShadowLabel* lbl_status = nullptr;
    QHBoxLayout* btn_box = nullptr;
    ShadowButton* btn_prev = nullptr;
    ShadowButton* btn_play = nullptr;
    ShadowButton* btn_next = nullptr;
    QFrame* line = nullptr;
    QVBoxLayout* right = nullptr;
    MarqueeLabel* lbl_artist = nullptr;
    MarqueeLabel* lbl_title = nullptr;
};

} // namespace nowstrip
