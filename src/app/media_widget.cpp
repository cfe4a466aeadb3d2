#include "media_widget.h"

#include "accessibility.h"
#include "app_icon.h"
#include "app_identity.h"
#include "base_directory.h"
#include "customise_menu.h"
#include "font_discovery.h"
#include "marquee_label.h"
#include "program_media_service.h"
#include "screen_placement.h"
#include "settings_file.h"
#include "shadow_button.h"
#include "shadow_label.h"
#include "strip_style.h"

#include <QColor>
#include <QColorDialog>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QMenu>
#include <QVBoxLayout>

namespace nowstrip {

MediaWidget::MediaWidget()
    : MediaWidget(get_base_path()) {}

MediaWidget::MediaWidget(const QString& base_dir)
    : MediaWidget(base_dir, program_media_service()) {}

MediaWidget::MediaWidget(const QString& base_dir, std::shared_ptr<MediaService> media)
    : QWidget(nullptr)
    , base_path_(base_dir) {
    // Before any widget exists, so every one is made accessible from the start.
    install_accessibility();
    load_settings();
    setWindowFlags(Qt::FramelessWindowHint | Qt::Tool);
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(true);
    setWindowIcon(app_icon());
    if (setting_flag(settings_, "always_on_top"))
        setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    load_fonts();
    init_ui();
    apply_style();
    setAccessibleName(QString::fromLatin1(app_name()));
    setAccessibleDescription(describe_now_playing(NowPlaying{}));
    idle.set_enabled(optional_flag(settings_, HIDE_WHEN_IDLE_KEY));
    start_worker(std::move(media));
}

QString MediaWidget::get_base_path() {
    return base_directory();
}

QString MediaWidget::settings_path() const {
    return QDir(base_path_).filePath(QString::fromLatin1(SETTINGS_FILE));
}

void MediaWidget::load_settings() {
    auto loaded = read_settings_file(settings_path());
    settings_ = std::move(loaded.record);
    keep_backup = loaded.file_unusable;
}

void MediaWidget::save() {
    settings_["width"] = width();
    settings_["x"] = x();
    settings_["y"] = y();
    if (write_settings_file(settings_path(), settings_, keep_backup))
        keep_backup = false;
}

void MediaWidget::load_fonts() {
    loaded_fonts_ += discover_fonts(base_path_);
}

void MediaWidget::init_ui() {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(20, 10, 20, 10);
    layout->setSpacing(15);

    left_ = new QWidget();
    left_layout_ = new QVBoxLayout(left_);
    left_layout_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    left_layout_->setSpacing(5);

    lbl_status_ = new ShadowLabel();
    lbl_status_->setObjectName(QStringLiteral("status"));
    lbl_status_->setAlignment(Qt::AlignRight);
    lbl_status_->setText(QStringLiteral("NOW<br><b>PLAYING</b>"));
    // Read as two words, not as the two shouted lines it shows.
    lbl_status_->setAccessibleName(QStringLiteral("Now playing"));
    left_layout_->addWidget(lbl_status_);

    btn_box_ = new QWidget();
    btn_layout_ = new QHBoxLayout(btn_box_);
    btn_layout_->setContentsMargins(0, 5, 0, 0);
    btn_layout_->setSpacing(15);
    btn_layout_->setAlignment(Qt::AlignRight);
    btn_prev_ = new ShadowButton(QStringLiteral("PREV"));
    btn_play_ = new ShadowButton(QStringLiteral("PLAY"));
    btn_next_ = new ShadowButton(QStringLiteral("NEXT"));
    connect(btn_prev_, &QPushButton::clicked, this,
            [this] { worker_->send_command(QStringLiteral("prev")); });
    connect(btn_play_, &QPushButton::clicked, this, &MediaWidget::handle_play_pause);
    connect(btn_next_, &QPushButton::clicked, this,
            [this] { worker_->send_command(QStringLiteral("next")); });
    btn_layout_->addWidget(btn_prev_);
    btn_layout_->addWidget(btn_play_);
    btn_layout_->addWidget(btn_next_);
    left_layout_->addWidget(btn_box_);
    layout->addWidget(left_);

    line_ = new QFrame();
    line_->setObjectName(QStringLiteral("line"));
    line_->setFrameShape(QFrame::VLine);
    layout->addWidget(line_);

    right_ = new QWidget();
    right_layout_ = new QVBoxLayout(right_);
    right_layout_->setContentsMargins(15, 0, 0, 0);
    right_layout_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    right_layout_->setSpacing(0);
    lbl_artist_ = new MarqueeLabel(false);
    lbl_title_ = new MarqueeLabel(true);
    right_layout_->addStretch();
    right_layout_->addWidget(lbl_artist_);
    right_layout_->addWidget(lbl_title_);
    right_layout_->addStretch();
    layout->addWidget(right_);
    right_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    // The stored height is carried in the file only; the strip is always this high.
    resize(setting_int(settings_, "width"), HEIGHT);
    move(reachable_position(
        QRect(setting_int(settings_, "x"), setting_int(settings_, "y"), width(), height()),
        screen_rects(),
        QPoint(setting_int(DEFAULT_SETTINGS, "x"), setting_int(DEFAULT_SETTINGS, "y"))));
}

void MediaWidget::apply_style() {
    const double scale = setting_real(settings_, "scale");
    const QString color = setting_text(settings_, "color");
    const QString family = setting_text(settings_, "font");

    setWindowOpacity(setting_real(settings_, "opacity"));
    lbl_artist_->update_color(color);
    lbl_title_->update_color(color);
    setStyleSheet(strip_style_sheet(family, color, font_pixels(13, scale), font_pixels(11, scale)));
    line_->setFixedHeight(scaled(70, scale));
    QFont caption(family);
    caption.setPixelSize(font_pixels(13, scale));
    lbl_status_->setFont(caption);

    lbl_artist_->set_content(lbl_artist_->full_text, family, artist_size(settings_));
    lbl_title_->set_content(lbl_title_->full_text, family, title_size(settings_));
}

void MediaWidget::update_data(const NowPlaying& snapshot) {
    idle.saw(snapshot.status);
    // Four a second arrive whether or not anything changed; the same one again changes nothing.
    if (snapshot == last_snapshot)
        return;
    last_snapshot = snapshot;
    current_status_ = snapshot.status;
    btn_play_->setText(current_status_ == PlaybackState::playing ? QStringLiteral("PAUSE")
                                                                 : QStringLiteral("PLAY"));
    const QString family = setting_text(settings_, "font");
    lbl_artist_->set_content(snapshot.artist, family, artist_size(settings_));
    lbl_title_->set_content(snapshot.title, family, title_size(settings_));
    // Announced to listeners only when it changes.
    const QString description = describe_now_playing(snapshot);
    if (description != accessibleDescription())
        setAccessibleDescription(description);
}

void MediaWidget::start_worker(std::shared_ptr<MediaService> media) {
    worker_ = std::make_unique<MediaWorker>(std::move(media));
    if (const auto pinned = optional_text(settings_, PLAYER_KEY))
        worker_->set_pinned(pinned->toStdString());
    connect(worker_.get(), &MediaWorker::data_signal, this, &MediaWidget::update_data);
    // Quit ends the event loop; the poller must not outlive it, or the process aborts on exit.
    if (auto* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, worker_.get(), &MediaWorker::shut_down);
    worker_->start();
}

void MediaWidget::handle_play_pause() {
    worker_->send_command(current_status_ == PlaybackState::playing ? QStringLiteral("pause")
                                                                    : QStringLiteral("play"));
}

void MediaWidget::mousePressEvent(QMouseEvent* event) {
    drag.press(*this, *event);
}

void MediaWidget::mouseMoveEvent(QMouseEvent* event) {
    drag.move(*this, *event);
}

void MediaWidget::mouseReleaseEvent(QMouseEvent*) {
    if (drag.release())
        save();
}

void MediaWidget::contextMenuEvent(QContextMenuEvent* event) {
    const std::unique_ptr<QMenu> menu(build_customise_menu(*this));
    idle.begin_modal();
    menu->exec(event->globalPos());
    idle.end_modal();
}

void MediaWidget::upd_set(const std::string& key, const SettingsRecord& value, bool commit) {
    settings_[key] = value;
    if (commit)
        save();
    apply_style();
}

void MediaWidget::choose_color() {
    idle.begin_modal();
    const QColor chosen = QColorDialog::getColor(QColor(setting_text(settings_, "color")), this);
    idle.end_modal();
    if (chosen.isValid())
        upd_set("color", chosen.name().toStdString(), true);
}

std::vector<PlayerEntry> MediaWidget::players() const {
    std::vector<PlayerEntry> entries;
    for (const auto& player : worker_->players())
        entries.push_back(
            {QString::fromStdString(player.app_id), QString::fromStdString(player.name)});
    return entries;
}

void MediaWidget::choose_player(const std::optional<QString>& app_id) {
    if (app_id)
        settings_[PLAYER_KEY] = app_id->toStdString();
    else
        settings_.erase(PLAYER_KEY);
    worker_->set_pinned(app_id ? std::optional(app_id->toStdString()) : std::nullopt);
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
    upd_set("always_on_top", on, true);
}

void MediaWidget::set_hide_when_idle(bool on) {
    upd_set(HIDE_WHEN_IDLE_KEY, on, true);
    idle.set_enabled(on);
}

} // namespace nowstrip
