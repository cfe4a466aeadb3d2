#pragma once

#include "customise_target.h"
#include "idle_hider.h"
#include "media_worker.h"
#include "now_playing.h"
#include "settings_record.h"
#include "settings_store.h"
#include "strip_placement.h"
#include "window_drag.h"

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
    bool tray_missing() const override { return tray_missing_; }

    // The window's state, to read.
    const QString& base_path() const { return base_path_; }
    const SettingsRecord& settings() const override { return store.record(); }
    PlaybackState current_status() const { return current_status_; }
    const QStringList& loaded_fonts() const override { return loaded_fonts_; }
    // The poller, for tests that stop it or wait for its commands.
    MediaWorker& worker() { return *worker_; }

    // The widgets init_ui builds; the window's own layout is layout().
    QWidget* left() const { return left_; }
    QVBoxLayout* left_layout() const { return left_layout_; }
    ShadowLabel* lbl_status() const { return lbl_status_; }
    QWidget* btn_box() const { return btn_box_; }
    QHBoxLayout* btn_layout() const { return btn_layout_; }
    ShadowButton* btn_prev() const { return btn_prev_; }
    ShadowButton* btn_play() const { return btn_play_; }
    ShadowButton* btn_next() const { return btn_next_; }
    QFrame* line() const { return line_; }
    QWidget* right() const { return right_; }
    QVBoxLayout* right_layout() const { return right_layout_; }
    MarqueeLabel* lbl_artist() const { return lbl_artist_; }
    MarqueeLabel* lbl_title() const { return lbl_title_; }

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
    // Where the window takes clicks: its parts, not the transparent space around them.
    QRegion mouse_region();
    void update_mouse_region();
    void set_window_flag(Qt::WindowType flag, bool on);
    // The tray icon as the setting asks, where the desktop has a tray.
    void follow_tray_setting();
    QWidget* strip() override { return this; }
    std::vector<PlayerEntry> players() const override;

    QString base_path_;
    SettingsStore store;
    PlaybackState current_status_ = PlaybackState::idle;
    std::optional<NowPlaying> last_snapshot;
    QStringList loaded_fonts_;
    StripPlacement placement;
    bool region_pending = false;
    // Where the window takes the mouse now.
    QRegion input_region;
    WindowDrag drag;
    IdleHider idle{this};
    std::unique_ptr<TrayIcon> tray;
    bool tray_missing_ = false;
    // Under way while the icon is wanted and the bus has not answered yet.
    SessionBusCheck* tray_check = nullptr;
    std::unique_ptr<MediaWorker> worker_;

    QWidget* left_ = nullptr;
    QVBoxLayout* left_layout_ = nullptr;
    ShadowLabel* lbl_status_ = nullptr;
    QWidget* btn_box_ = nullptr;
    QHBoxLayout* btn_layout_ = nullptr;
    ShadowButton* btn_prev_ = nullptr;
    ShadowButton* btn_play_ = nullptr;
    ShadowButton* btn_next_ = nullptr;
    QFrame* line_ = nullptr;
    QWidget* right_ = nullptr;
    QVBoxLayout* right_layout_ = nullptr;
    MarqueeLabel* lbl_artist_ = nullptr;
    MarqueeLabel* lbl_title_ = nullptr;
};

} // namespace nowstrip
