#include "media_widget.h"

#include "app_icon.h"
#include "base_directory.h"
#include "marquee_label.h"
#include "program_media_service.h"
#include "screen_placement.h"
#include "settings_file.h"
#include "shadow_button.h"
#include "shadow_label.h"

#include <QCoreApplication>
#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace nowstrip {

namespace {

// Sizes given as "N x scale" are whole pixels, truncated toward zero.
int scaled(int base, double scale) {
    return static_cast<int>(base * scale);
}

// The toolkit refuses a font below one pixel, with a warning each time.
int font_pixels(int base, double scale) {
    return std::max(1, scaled(base, scale));
}

// A family name is quoted in the style sheet; escape what would end the quote early.
QString quoted_family(QString family) {
    family.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    family.replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + family + QLatin1Char('\'');
}

// Every rule but the family names the strip's own widgets, so a dialog opened with the window as
// its parent keeps its ordinary look. The arguments are put in in one pass: a family holding "%1"
// stays as it is.
QString style_sheet(const QString& family, const QString& color, int caption_px, int button_px) {
    return QStringLiteral("QWidget {\n"
                          "    font-family: %1;\n"
                          "}\n"
                          "nowstrip--ShadowLabel#status {\n"
                          "    color: %2;\n"
                          "    font-size: %3px;\n"
                          "}\n"
                          "nowstrip--ShadowButton {\n"
                          "    background: rgba(0,0,0,0.01);\n"
                          "    border: none;\n"
                          "    color: %2;\n"
                          "    font-size: %4px;\n"
                          "    font-weight: 700;\n"
                          "    padding: 5px;\n"
                          "}\n"
                          "nowstrip--ShadowButton:hover {\n"
                          "    color: %2;\n"
                          "    opacity: 0.7;\n"
                          "}\n"
                          "nowstrip--MediaWidget > QFrame#line {\n"
                          "    background: %2;\n"
                          "    border: none;\n"
                          "    min-width: 2px;\n"
                          "    max-width: 2px;\n"
                          "}\n")
        .arg(quoted_family(family), color, QString::number(caption_px), QString::number(button_px));
}

} // namespace

MediaWidget::MediaWidget()
    : MediaWidget(get_base_path()) {}

MediaWidget::MediaWidget(const QString& base_dir)
    : MediaWidget(base_dir, program_media_service()) {}

MediaWidget::MediaWidget(const QString& base_dir, std::shared_ptr<MediaService> media)
    : QWidget(nullptr)
    , base_path(base_dir) {
    load_settings();
    setWindowFlags(Qt::FramelessWindowHint | Qt::Tool);
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(true);
    setWindowIcon(app_icon());
    if (setting_flag(settings, "always_on_top"))
        setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    load_fonts();
    init_ui();
    apply_style();
    init_accessibility();
    start_worker(std::move(media));
    init_idle_hiding();
}

QString MediaWidget::get_base_path() {
    return base_directory();
}

QString MediaWidget::settings_path() const {
    return QDir(base_path).filePath(QString::fromLatin1(SETTINGS_FILE));
}

void MediaWidget::load_settings() {
    auto loaded = read_settings_file(settings_path());
    settings = std::move(loaded.record);
    keep_backup = loaded.file_unusable;
}

void MediaWidget::save() {
    settings["width"] = width();
    settings["x"] = x();
    settings["y"] = y();
    if (write_settings_file(settings_path(), settings, keep_backup))
        keep_backup = false;
}

void MediaWidget::init_ui() {
    layout = new QHBoxLayout(this);
    layout->setContentsMargins(20, 10, 20, 10);
    layout->setSpacing(15);

    left = new QWidget();
    left_layout = new QVBoxLayout(left);
    left_layout->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    left_layout->setSpacing(5);

    lbl_status = new ShadowLabel();
    lbl_status->setObjectName(QStringLiteral("status"));
    lbl_status->setAlignment(Qt::AlignRight);
    lbl_status->setText(QStringLiteral("NOW<br><b>PLAYING</b>"));
    // Read as two words, not as the two shouted lines it shows.
    lbl_status->setAccessibleName(QStringLiteral("Now playing"));
    left_layout->addWidget(lbl_status);

    btn_box = new QWidget();
    btn_layout = new QHBoxLayout(btn_box);
    btn_layout->setContentsMargins(0, 5, 0, 0);
    btn_layout->setSpacing(15);
    btn_layout->setAlignment(Qt::AlignRight);
    btn_prev = new ShadowButton(QStringLiteral("PREV"));
    btn_play = new ShadowButton(QStringLiteral("PLAY"));
    btn_next = new ShadowButton(QStringLiteral("NEXT"));
    connect(btn_prev, &QPushButton::clicked, this,
            [this] { worker->send_command(QStringLiteral("prev")); });
    connect(btn_play, &QPushButton::clicked, this, &MediaWidget::handle_play_pause);
    connect(btn_next, &QPushButton::clicked, this,
            [this] { worker->send_command(QStringLiteral("next")); });
    btn_layout->addWidget(btn_prev);
    btn_layout->addWidget(btn_play);
    btn_layout->addWidget(btn_next);
    left_layout->addWidget(btn_box);
    layout->addWidget(left);

    line = new QFrame();
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::VLine);
    layout->addWidget(line);

    right = new QWidget();
    right_layout = new QVBoxLayout(right);
    right_layout->setContentsMargins(15, 0, 0, 0);
    right_layout->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    right_layout->setSpacing(0);
    lbl_artist = new MarqueeLabel(false);
    lbl_title = new MarqueeLabel(true);
    right_layout->addStretch();
    right_layout->addWidget(lbl_artist);
    right_layout->addWidget(lbl_title);
    right_layout->addStretch();
    layout->addWidget(right);
    right->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    // The stored height is carried in the file only; the strip is always this high.
    resize(setting_int(settings, "width"), HEIGHT);
    move(reachable_position(
        QRect(setting_int(settings, "x"), setting_int(settings, "y"), width(), height()),
        screen_rects(),
        QPoint(setting_int(DEFAULT_SETTINGS, "x"), setting_int(DEFAULT_SETTINGS, "y"))));
}

void MediaWidget::apply_style() {
    const double scale = setting_real(settings, "scale");
    const QString color = setting_text(settings, "color");
    const QString family = setting_text(settings, "font");

    setWindowOpacity(setting_real(settings, "opacity"));
    lbl_artist->update_color(color);
    lbl_title->update_color(color);
    setStyleSheet(style_sheet(family, color, font_pixels(13, scale), font_pixels(11, scale)));
    line->setFixedHeight(scaled(70, scale));
    QFont caption(family);
    caption.setPixelSize(font_pixels(13, scale));
    lbl_status->setFont(caption);

    lbl_artist->set_content(lbl_artist->full_text, family, artist_size());
    lbl_title->set_content(lbl_title->full_text, family, title_size());
}

double MediaWidget::artist_size() const {
    return BASE_ARTIST_SIZE * setting_real(settings, "scale") *
           setting_real(settings, "artist_scale");
}

double MediaWidget::title_size() const {
    return BASE_TITLE_SIZE * setting_real(settings, "scale") *
           setting_real(settings, "title_scale");
}

void MediaWidget::update_data(const NowPlaying& snapshot) {
    watch_idle(snapshot);
    // Four a second arrive whether or not anything changed; the same one again changes nothing.
    if (snapshot == last_snapshot)
        return;
    last_snapshot = snapshot;
    current_status = snapshot.status;
    btn_play->setText(current_status == QLatin1String("PLAYING") ? QStringLiteral("PAUSE")
                                                                 : QStringLiteral("PLAY"));
    const QString family = setting_text(settings, "font");
    lbl_artist->set_content(snapshot.artist, family, artist_size());
    lbl_title->set_content(snapshot.title, family, title_size());
    describe(snapshot);
}

void MediaWidget::start_worker(std::shared_ptr<MediaService> media) {
    worker = std::make_unique<MediaWorker>(std::move(media));
    if (const auto pinned = optional_text(settings, PLAYER_KEY))
        worker->set_pinned(pinned->toStdString());
    connect(worker.get(), &MediaWorker::data_signal, this, &MediaWidget::update_data);
    // Quit ends the event loop; the poller must not outlive it, or the process aborts on exit.
    if (auto* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, worker.get(), &MediaWorker::shut_down);
    worker->start();
}

void MediaWidget::handle_play_pause() {
    worker->send_command(current_status == QLatin1String("PLAYING") ? QStringLiteral("pause")
                                                                    : QStringLiteral("play"));
}

} // namespace nowstrip
