#pragma once

#include "now_playing.h"
#include "settings_record.h"

#include <QStringList>
#include <QWidget>

class QFrame;
class QHBoxLayout;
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

    static QString get_base_path();

    void load_settings();
    void save();
    void apply_style();
    void update_data(const NowPlaying& snapshot);

    QString base_path;
    SettingsRecord settings;
    QString current_status = QStringLiteral("IDLE");
    QStringList loaded_fonts;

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

private:
    void init_ui();
    QString settings_path() const;
    double artist_size() const;
    double title_size() const;

    // The file on disk could not be used: keep a copy before the first commit replaces it.
    bool keep_backup = false;
};

} // namespace nowstrip
