#pragma once

#include "media_worker.h"
#include "now_playing.h"
#include "settings_record.h"

#include <QPointF>
#include <QRect>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>

class QFrame;
class QHBoxLayout;
class QTimer;
class QVBoxLayout;

namespace nowstrip {

class MarqueeLabel;
class ShadowButton;
class ShadowLabel;

// The strip: a frameless, translucent window with the NOW / PLAYING caption, the transport
// buttons, a divider and the artist and title rows.
class MediaWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int BASE_ARTIST_SIZE = 24;
    static constexpr int BASE_TITLE_SIZE = 36;
    static constexpr int HEIGHT = 180;

    // The settings file and fonts folder live beside the executable, or in the user's
    // configuration folder when the executable's directory cannot be written.
    MediaWidget();
    // For tests: the same window, rooted in another directory.
    explicit MediaWidget(const QString& base_dir);
    // For tests: also polling another media service.
    MediaWidget(const QString& base_dir, std::shared_ptr<MediaService> media);

    static QString get_base_path();

    void load_settings();
    void save();
    void apply_style();
    void update_data(const NowPlaying& snapshot);
    void handle_play_pause();

    QString base_path;
    SettingsRecord settings;
    QString current_status = QStringLiteral("IDLE");
    QStringList loaded_fonts;
    std::unique_ptr<MediaWorker> worker;

    QHBoxLayout* layout = nullptr;
    QWidget* left = nullptr;
    QVBoxLayout* left_layout = nullptr;
    ShadowLabel* lbl_status = nullptr;
    QWidget* btn_box = nullptr;
    QHBoxLayout* btn_layout = nullptr;
    ShadowButton* btn_prev = nullptr;
    ShadowButton* btn_play = nullptr;
    ShadowButton* btn_next = nullptr;
    QFrame* line = nullptr;
    QWidget* right = nullptr;
    QVBoxLayout* right_layout = nullptr;
    MarqueeLabel* lbl_artist = nullptr;
    MarqueeLabel* lbl_title = nullptr;

    // Drag to move and resize.
    enum class DragMode { move, resize };
    // The rightmost pixel columns (x > width - RESIZE_ZONE) resize instead of moving.
    static constexpr int RESIZE_ZONE = 20;
    static constexpr int MIN_DRAG_WIDTH = 450;
    std::optional<DragMode> drag_mode;
    QPointF drag_start_pos;
    QRect drag_start_geo;

    // Fonts folder and the customisation menu.
    void load_fonts();
    void upd_set(const std::string& key, const SettingsRecord& value, bool commit = true);
    void choose_color();

    // The Player submenu and the two switches of Appearance.
    // How long nothing must have played before the strip hides, when asked to.
    static constexpr int IDLE_HIDE_MS = 5000;
    // Pins the player with this application id, or none for the automatic rule; saved.
    void choose_player(const std::optional<QString>& app_id);
    // Applied at once, in place, and saved.
    void set_always_on_top(bool on);
    void set_hide_when_idle(bool on);
    // True while the strip is hidden because nothing plays.
    bool hidden_while_idle = false;
    QTimer* idle_timer = nullptr;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    bool in_resize_zone(double x) const;

    void init_ui();
    // Assistive tools: the window's name, its description and the tree they see.
    void init_accessibility();
    void describe(const NowPlaying& snapshot);
    void start_worker(std::shared_ptr<MediaService> media);
    QString settings_path() const;
    double artist_size() const;
    double title_size() const;
    void init_idle_hiding();
    // Each snapshot, before repeats are dropped: playing restarts the idle count and shows the
    // strip again.
    void watch_idle(const NowPlaying& snapshot);
    void idle_time_reached();
    // The menu and the colour dialog: the strip never hides under them.
    void begin_modal();
    void end_modal();
    int modal_depth = 0;

    // The file on disk could not be used: keep a copy before the first commit replaces it.
    bool keep_backup = false;
    std::optional<NowPlaying> last_snapshot;
};

} // namespace nowstrip
