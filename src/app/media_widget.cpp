#include "media_widget.h"

#include "accessibility.h"
#include "app_icon.h"
#include "app_identity.h"
#include "app_log.h"
#include "base_directory.h"
#include "customise_menu.h"
#include "font_discovery.h"
#include "login_start.h"
#include "marquee_label.h"
#include "native_window.h"
#include "program_media_service.h"
#include "session_bus_check.h"
#include "shadow_button.h"
#include "shadow_label.h"
#include "strip_style.h"
#include "tray_icon.h"

#include <QColor>
#include <QColorDialog>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QRegion>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#if QT_CONFIG(sessionmanager)
#include <QSessionManager>
#endif
#include <QVBoxLayout>
#include <QWindow>

namespace nowstrip {

MediaWidget::MediaWidget()
    : MediaWidget(get_base_path()) {}

MediaWidget::MediaWidget(const QString& base_dir)
    : MediaWidget(base_dir, program_media_service()) {}

MediaWidget::MediaWidget(const QString& base_dir, std::shared_ptr<MediaService> media)
    : QWidget(nullptr)
    , base_path(base_dir)
    , store(base_dir)
    , placement(*this, store, [this] { return grip_width(); }) {
    // Before any widget exists, so every one is made accessible from the start.
    install_accessibility();
    present_as_window(*this);
    // A guest on the desktop: showing up never takes the keyboard from the window that has it.
    setWindowFlags(Qt::FramelessWindowHint | Qt::Tool | Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(true);
    setWindowIcon(app_icon());
    if (setting_flag(settings(), ALWAYS_ON_TOP_KEY))
        setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    clicks_pass = optional_flag(settings(), CLICK_THROUGH_KEY);
    if (clicks_pass)
        setWindowFlags(windowFlags() | Qt::WindowTransparentForInput);
    load_fonts();
    init_ui();
    apply_style();
    placement.place_at_start();
    setAccessibleName(QString::fromLatin1(app_name()));
    setAccessibleDescription(describe_now_playing(NowPlaying{}));
    idle.set_enabled(optional_flag(settings(), HIDE_WHEN_IDLE_KEY));
    connect(&fullscreen, &FullscreenWatch::changed, this,
            [this](bool covered) { visibility.set(StripVisibility::Reason::fullscreen, covered); });
    fullscreen.set_enabled(optional_flag(settings(), HIDE_OVER_FULLSCREEN_KEY));
    connect(&shortcut, &GlobalShortcut::pressed, this, &MediaWidget::toggle_shown);
    take_saved_shortcut();
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        // Every way out passes here, and first: main may end the process without returning.
        connect(app, &QCoreApplication::aboutToQuit, this, &MediaWidget::save_unsaved);
#if QT_CONFIG(sessionmanager)
        // Logging out (WM_QUERYENDSESSION on Windows): what comes after may be a kill.
        connect(app, &QGuiApplication::commitDataRequest, this,
                [this](QSessionManager&) { save_unsaved(); });
#endif
    }
    start_worker(std::move(media));
    // The tray's menu lists the worker's players.
    follow_tray_setting();
}

MediaWidget::~MediaWidget() = default;

QString MediaWidget::get_base_path() {
    return base_directory();
}

void MediaWidget::save() {
    store.save();
}

void MediaWidget::save_unsaved() {
    store.save_unsaved(placement.position(), width());
}

void MediaWidget::load_fonts() {
    loaded_fonts += discover_fonts(base_path);
}

void MediaWidget::init_ui() {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(20, 10, 20, 10);
    layout->setSpacing(15);
    // The boxes join the window's layout before their parts, so each part is made a child of the
    // window as it is added: the window's children come in the order they are shown.
    left = new QVBoxLayout();
    layout->addLayout(left);
    // The inset a box of its own would have from the style.
    QStyle* style = this->style();
    left->setContentsMargins(style->pixelMetric(QStyle::PM_LayoutLeftMargin),
                             style->pixelMetric(QStyle::PM_LayoutTopMargin),
                             style->pixelMetric(QStyle::PM_LayoutRightMargin),
                             style->pixelMetric(QStyle::PM_LayoutBottomMargin));
    left->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    left->setSpacing(5);

    lbl_status = new ShadowLabel();
    lbl_status->setObjectName(QStringLiteral("status"));
    lbl_status->setAlignment(Qt::AlignRight);
    lbl_status->setText(QStringLiteral("NOW<br><b>PLAYING</b>"));
    // Read as two words, not as the two shouted lines it shows.
    lbl_status->setAccessibleName(QStringLiteral("Now playing"));
    // Rich text would keep the press for its links, and the caption is where the strip is grabbed.
    lbl_status->setAttribute(Qt::WA_TransparentForMouseEvents);
    left->addWidget(lbl_status);

    btn_box = new QHBoxLayout();
    left->addLayout(btn_box);
    btn_box->setContentsMargins(0, 5, 0, 0);
    btn_box->setSpacing(15);
    btn_box->setAlignment(Qt::AlignRight);
    btn_prev = new ShadowButton(QStringLiteral("PREV"));
    btn_play = new ShadowButton(QStringLiteral("PLAY"));
    btn_play->fit_texts({QStringLiteral("PLAY"), QStringLiteral("PAUSE")});
    btn_next = new ShadowButton(QStringLiteral("NEXT"));
    connect(btn_prev, &QPushButton::clicked, this,
            [this] { worker->send_command(QStringLiteral("prev")); });
    connect(btn_play, &QPushButton::clicked, this, &MediaWidget::handle_play_pause);
    connect(btn_next, &QPushButton::clicked, this,
            [this] { worker->send_command(QStringLiteral("next")); });
    btn_box->addWidget(btn_prev);
    btn_box->addWidget(btn_play);
    btn_box->addWidget(btn_next);

    line = new QFrame();
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::VLine);
    layout->addWidget(line);

    right = new QVBoxLayout();
    layout->addLayout(right);
    right->setContentsMargins(15, 0, 0, 0);
    right->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    right->setSpacing(0);
    lbl_artist = new MarqueeLabel(false);
    lbl_title = new MarqueeLabel(true);
    right->addStretch();
    right->addWidget(lbl_artist);
    right->addWidget(lbl_title);
    right->addStretch();

    // Where tools and tests find them.
    btn_prev->setObjectName(QStringLiteral("prev"));
    btn_play->setObjectName(QStringLiteral("play"));
    btn_next->setObjectName(QStringLiteral("next"));
    lbl_artist->setObjectName(QStringLiteral("artist"));
    lbl_title->setObjectName(QStringLiteral("title"));
    for (QWidget* part : parts())
        part->installEventFilter(this);

    // The stored height is carried in the file only; the strip is always this high.
    resize(setting_int(settings(), WIDTH_KEY), HEIGHT);
}

int MediaWidget::grip_width() {
    // Up to the first pixels of the text rows.
    layout()->activate();
    return right->geometry().x() + right->contentsMargins().left() + 50;
}

QList<QWidget*> MediaWidget::parts() const {
    return {lbl_status, btn_prev, btn_play, btn_next, line, lbl_artist, lbl_title};
}

void MediaWidget::set_width(int width, bool commit) {
    resize(width, height());
    if (!commit) {
        store.mark_width_unsaved();
        return;
    }
    placement.remember_geometry();
    save();
}

void MediaWidget::come_forward() {
    idle.show_for_a_while();
    visibility.show_for_a_while();
    placement.place_again();
    show();
    // Asked for, so it may have the keyboard until it gives it away.
    set_window_flag(Qt::WindowDoesNotAcceptFocus, false);
    raise();
    activateWindow();
}

void MediaWidget::set_window_flag(Qt::WindowType flag, bool on) {
    Qt::WindowFlags flags = windowFlags();
    flags.setFlag(flag, on);
    if (flags == windowFlags())
        return;
    if (QWindow* handle = windowHandle()) {
        // Changed in place: a window made anew is placed by the window manager, not where the
        // strip stood.
        overrideWindowFlags(flags);
        handle->setFlags(flags);
    } else {
        setWindowFlags(flags);
    }
}

QRegion MediaWidget::mouse_region() {
    // Reaching the parts' text shadows, not the margins.
    constexpr int PAD = 10;
    QRegion region;
    auto add = [this, &region](const QWidget* part, const QRect& rect) {
        region +=
            QRect(part->mapTo(this, rect.topLeft()), rect.size()).adjusted(-PAD, -PAD, PAD, PAD);
    };
    add(lbl_status, lbl_status->rect());
    // The buttons and the gaps between them, so a click between two is not lost to the desktop.
    add(this, btn_box->geometry());
    add(line, line->rect());
    for (const MarqueeLabel* row : {lbl_artist, lbl_title})
        add(row, QRect(0, 0, std::min(row->shown_width(), row->width()), row->height()));
    region += QRect(width() - WindowDrag::RESIZE_ZONE, 0, WindowDrag::RESIZE_ZONE, height());
    return region & rect();
}

void MediaWidget::update_mouse_region() {
    // Once the layout has settled: several changes in a row are one update.
    if (region_pending)
        return;
    region_pending = true;
    QTimer::singleShot(0, this, [this] {
        region_pending = false;
        layout()->activate();
        const QRegion region = clicks_pass ? QRegion() : mouse_region();
        if (region == input_region && !region_stale)
            return;
        input_region = region;
        region_stale = false;
        set_input_region(*this, region);
    });
}

bool MediaWidget::eventFilter(QObject* watched, QEvent* event) {
    // A part that moves or changes size moves where the strip takes the mouse.
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
        update_mouse_region();
    return QWidget::eventFilter(watched, event);
}

void MediaWidget::apply_style() {
    const double scale = setting_real(settings(), SCALE_KEY);
    const QString color = setting_text(settings(), COLOR_KEY);
    const QString family = setting_text(settings(), FONT_KEY);

    setWindowOpacity(setting_real(settings(), OPACITY_KEY));
    lbl_artist->update_color(color);
    lbl_title->update_color(color);
    setStyleSheet(strip_style_sheet(family, color, font_pixels(13, scale), font_pixels(11, scale)));
    line->setFixedHeight(scaled(70, scale));
    QFont caption(family);
    caption.setPixelSize(font_pixels(13, scale));
    lbl_status->setFont(caption);

    lbl_artist->set_content(lbl_artist->shown_text(), family, artist_size(settings()));
    lbl_title->set_content(lbl_title->shown_text(), family, title_size(settings()));
    // Back to its own height when smaller text needs less; the layout keeps it higher if more.
    layout()->activate();
    resize(width(), HEIGHT);
    update_mouse_region();
}

void MediaWidget::update_data(const NowPlaying& snapshot) {
    idle.saw(snapshot.status);
    // Four a second arrive whether or not anything changed; the same one again changes nothing.
    if (snapshot == last_snapshot)
        return;
    last_snapshot = snapshot;
    current_status = snapshot.status;
    btn_play->setText(current_status == PlaybackState::playing ? QStringLiteral("PAUSE")
                                                               : QStringLiteral("PLAY"));
    const QString family = setting_text(settings(), FONT_KEY);
    lbl_artist->set_content(snapshot.artist, family, artist_size(settings()));
    lbl_title->set_content(snapshot.title, family, title_size(settings()));
    // Announced to listeners only when it changes.
    const QString description = describe_now_playing(snapshot);
    if (description != accessibleDescription())
        setAccessibleDescription(description);
    update_mouse_region();
}

void MediaWidget::start_worker(std::shared_ptr<MediaService> media) {
    worker = std::make_unique<MediaWorker>(std::move(media));
    if (const auto pinned = optional_text(settings(), PLAYER_KEY))
        worker->set_pinned(pinned->toStdString());
    connect(worker.get(), &MediaWorker::data_signal, this, &MediaWidget::update_data);
    // Quit ends the event loop; the poller must not outlive it, or the process aborts on exit.
    if (auto* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, worker.get(), &MediaWorker::shut_down);
    worker->start();
}

void MediaWidget::handle_play_pause() {
    worker->send_command(current_status == PlaybackState::playing ? QStringLiteral("pause")
                                                                  : QStringLiteral("play"));
}

void MediaWidget::mousePressEvent(QMouseEvent* event) {
    drag.press(*this, *event);
}

void MediaWidget::mouseMoveEvent(QMouseEvent* event) {
    drag.move(*this, *event);
}

void MediaWidget::mouseReleaseEvent(QMouseEvent*) {
    if (!drag.release())
        return;
    placement.user_moved(drag.geometry().topLeft());
    save();
}

bool MediaWidget::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    // The parts stand where the layout put them only once it has run, and on screen.
    if (event->type() == QEvent::Show || event->type() == QEvent::LayoutRequest ||
        event->type() == QEvent::ScreenChangeInternal)
        update_mouse_region();
    // Before the window is mapped, which is when a window manager reads it.
    if (event->type() == QEvent::Show) {
        keep_off_task_list(*this);
        unpainted = true;
    }
    // The window system's word on where the strip stands, which may not be where it was put.
    if (event->type() == QEvent::Move && event->spontaneous())
        placement.system_moved(drag.active());
    return handled;
}

void MediaWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    update_mouse_region();
}

void MediaWidget::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The keyboard was given to the strip once; once it is gone, the strip takes it no more.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        set_window_flag(Qt::WindowDoesNotAcceptFocus, true);
}

void MediaWidget::paintEvent(QPaintEvent*) {
    // A window manager that reparents (openbox) reads the input shape when it takes the window
    // on and takes an empty one for none; a shape set after that reaches its frame. Painted means
    // taken on and mapped.
    if (unpainted) {
        unpainted = false;
        region_stale = true;
        update_mouse_region();
    }
#ifdef Q_OS_WIN
    // A translucent window there takes the mouse only on painted pixels: its parts and the resize
    // edge are painted at an alpha nobody sees.
    QPainter painter(this);
    painter.setClipRegion(input_region);
    painter.fillRect(rect(), QColor(0, 0, 0, 1));
#endif
}

void MediaWidget::contextMenuEvent(QContextMenuEvent* event) {
    const std::unique_ptr<QMenu> menu(build_customise_menu(*this));
    begin_modal();
    menu->exec(event->globalPos());
    end_modal();
}

void MediaWidget::upd_set(const std::string& key, const SettingsRecord& value, bool commit) {
    store.set(key, value, commit);
    apply_style();
}

void MediaWidget::choose_color() {
    begin_modal();
    const QColor chosen = QColorDialog::getColor(QColor(setting_text(settings(), COLOR_KEY)), this);
    end_modal();
    if (chosen.isValid())
        upd_set(COLOR_KEY, chosen.name().toStdString(), true);
}

std::vector<PlayerEntry> MediaWidget::players() const {
    std::vector<PlayerEntry> entries;
    for (const auto& player : worker->players())
        entries.push_back(
            {QString::fromStdString(player.app_id), QString::fromStdString(player.name)});
    return entries;
}

void MediaWidget::choose_player(const std::optional<QString>& app_id) {
    worker->set_pinned(app_id ? std::optional(app_id->toStdString()) : std::nullopt);
    if (app_id)
        store.set(PLAYER_KEY, app_id->toStdString(), true);
    else
        store.erase(PLAYER_KEY, true);
}

void MediaWidget::set_always_on_top(bool on) {
    set_window_flag(Qt::WindowStaysOnTopHint, on);
    upd_set(ALWAYS_ON_TOP_KEY, on, true);
}

void MediaWidget::set_hide_when_idle(bool on) {
    upd_set(HIDE_WHEN_IDLE_KEY, on, true);
    idle.set_enabled(on);
}

void MediaWidget::set_hide_over_fullscreen(bool on) {
    upd_set(HIDE_OVER_FULLSCREEN_KEY, on, true);
    fullscreen.set_enabled(on);
}

QString MediaWidget::set_shortcut(const QKeySequence& keys) {
    const GlobalShortcut::Outcome outcome = shortcut.take(keys);
    if (outcome != GlobalShortcut::Outcome::taken)
        return refusal_text(outcome, keys);
    if (!keys.isEmpty())
        store.set(SHORTCUT_KEY, keys.toString(QKeySequence::PortableText).toStdString(), true);
    else if (optional_text(settings(), SHORTCUT_KEY))
        store.erase(SHORTCUT_KEY, true);
    return {};
}

void MediaWidget::take_saved_shortcut() {
    const auto saved = optional_text(settings(), SHORTCUT_KEY);
    if (!saved || saved->isEmpty())
        return;
    const QKeySequence keys(*saved, QKeySequence::PortableText);
    const GlobalShortcut::Outcome outcome = shortcut.take(keys);
    // Kept in the file: the program that holds it now may let it go before the next start.
    if (outcome != GlobalShortcut::Outcome::taken)
        qCWarning(app_log).noquote() << refusal_text(outcome, keys);
}

void MediaWidget::toggle_shown() {
    if (isVisible()) {
        visibility.set(StripVisibility::Reason::shortcut, true);
        return;
    }
    // Shown again by the keyboard, it takes the mouse again: the way back from Click Through that
    // needs neither the mouse nor a tray.
    if (clicks_pass)
        lift_click_through();
    idle.show_for_a_while();
    visibility.show_for_a_while();
}

void MediaWidget::begin_modal() {
    idle.begin_modal();
    visibility.begin_modal();
}

void MediaWidget::end_modal() {
    idle.end_modal();
    visibility.end_modal();
}

void MediaWidget::set_tray_icon(bool on) {
    upd_set(TRAY_ICON_KEY, on, true);
    follow_tray_setting();
}

bool MediaWidget::starts_at_login() const {
    return LoginStart(QCoreApplication::applicationFilePath()).on();
}

void MediaWidget::set_starts_at_login(bool on) {
    if (!LoginStart(QCoreApplication::applicationFilePath()).set(on))
        qCWarning(app_log, on ? "Cannot set the strip to start at login."
                              : "Cannot stop the strip from starting at login.");
}

void MediaWidget::set_click_through(bool on) {
    store.set(CLICK_THROUGH_KEY, on, true);
    follow_click_through(on);
}

void MediaWidget::lift_click_through() {
    follow_click_through(false);
}

void MediaWidget::follow_click_through(bool on) {
    clicks_pass = on;
    // On Windows the toolkit makes the window transparent to the mouse (WS_EX_TRANSPARENT); on X11
    // it resets the input shape, which the strip then sets again.
    set_window_flag(Qt::WindowTransparentForInput, on);
    region_stale = true;
    update_mouse_region();
}

void MediaWidget::follow_tray_setting() {
    if (!optional_flag(settings(), TRAY_ICON_KEY)) {
        tray.reset();
        return;
    }
    if (tray || tray_check)
        return;
    // Looked for only once the user wants the icon. On Linux that is a session bus call on this
    // thread, made only once the bus daemon has answered.
    tray_check = new SessionBusCheck(this);
    connect(tray_check, &SessionBusCheck::finished, this, [this](SessionBusCheck::Answer answer) {
        tray_check->deleteLater();
        tray_check = nullptr;
        if (tray || !optional_flag(settings(), TRAY_ICON_KEY))
            return;
        tray_missing = !SessionBusCheck::safe(answer) || !system_tray_available();
        if (!tray_missing)
            tray =
                std::make_unique<TrayIcon>(static_cast<CustomiseTarget&>(*this), tray_icon_image());
    });
    tray_check->start(SessionBusCheck::LIMIT_MS);
}

} // namespace nowstrip
