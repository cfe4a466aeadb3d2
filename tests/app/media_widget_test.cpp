#include "accessibility.h"
#include "marquee_label.h"
#include "marquee_probe.h"
#include "settings_file.h"
#include "shadow_button.h"
#include "shadow_label.h"
#include "window_fixture.h"

#include <QAccessible>
#include <QApplication>
#include <QColorDialog>
#include <QFile>
#include <QFontMetrics>
#include <QFrame>
#include <QImage>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using nowstrip::MarqueeProbe;
using nowstrip::MediaWidget;
using nowstrip::NowPlaying;
using nowstrip::PlaybackState;
using nowstrip::testing::part;
using nowstrip::testing::row;
using Fixture = nowstrip::testing::WindowFixture;

namespace {

// The window as it is drawn, transparent where nothing is.
QImage rendering(QWidget& window) {
    QCoreApplication::processEvents();
    return window.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// A pixel drawn in `colour` or near it: nearly opaque for a close match, at least half covered for
// a loose one (the soft edge of a letter over its shadow). The black shadow alone is neither.
bool inked(QRgb pixel, const QColor& colour, int tolerance) {
    return qAlpha(pixel) >= (tolerance > 60 ? 128 : 240) &&
           std::abs(qRed(pixel) - colour.red()) <= tolerance &&
           std::abs(qGreen(pixel) - colour.green()) <= tolerance &&
           std::abs(qBlue(pixel) - colour.blue()) <= tolerance;
}

// Where `area` of the rendering is drawn in `colour`.
QRect ink(const QImage& image, const QRect& area, const QColor& colour, int tolerance = 150) {
    QRect found;
    const QRect inside = area & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (inked(image.pixel(x, y), colour, tolerance))
                found |= QRect(x, y, 1, 1);
    return found;
}

// The bands of lines drawn in `area`, top to bottom: each the ink of one line of text.
QList<QRect> lines(const QImage& image, const QRect& area, const QColor& colour) {
    QList<QRect> found;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        // the faint strokes of small letters count, so a line is not cut in two
        const QRect line = ink(image, QRect(area.left(), y, area.width(), 1), colour, 150);
        if (line.isEmpty())
            continue;
        // nor by a row of pixels that only half covers
        if (!found.isEmpty() && found.last().bottom() >= y - 2)
            found.last() |= line;
        else
            found << line;
    }
    return found;
}

// How high `text` is drawn at this size: from the top of its tallest letter to the foot.
int drawn_height(const QString& family, int pixels, QFont::Weight weight, const QString& text) {
    QFont font(family);
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return QFontMetrics(font).tightBoundingRect(text).height();
}

// Whether text was drawn `drawn` high at this size: to a pixel, or a fortieth at large sizes.
bool drawn_at_size(int drawn, const QString& family, int pixels, QFont::Weight weight,
                   const QString& text) {
    const int expected = drawn_height(family, pixels, weight, text);
    return std::abs(drawn - expected) <= std::max(1, expected / 40);
}

QRect on_window(const QWidget* part) {
    return QRect(part->mapTo(part->window(), QPoint()), part->size());
}

} // namespace

class TestMediaWidget : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void defaults();
    void parts_stand_where_they_are_seen_data();
    void parts_stand_where_they_are_seen();
    void appearance_data();
    void appearance();
    void stays_on_top_only_when_asked_data();
    void stays_on_top_only_when_asked();
    void stored_height_is_never_read();
    void returns_to_its_height_when_the_text_shrinks();
    void snapshot_is_shown_data();
    void snapshot_is_shown();
    void restyling_keeps_scroll_position();
    void unusable_values_never_crash();
    void listener_hears_the_parts_only();
    void description_follows_snapshots_data();
    void description_follows_snapshots();
    void colour_dialog_keeps_its_own_look();
    void icon_is_built_in_data();
    void icon_is_built_in();
};

void TestMediaWidget::defaults() {
    Fixture f;
    auto& w = *f.window;
    QCOMPARE(w.geometry(), QRect(100, 100, 750, 180));
    QCOMPARE(w.windowOpacity(), 1.0);
    QCOMPARE(w.accessibleDescription(), QStringLiteral("Nothing playing"));
    QCOMPARE(part<QPushButton>(w, "play")->text(), QStringLiteral("PLAY"));
    QCOMPARE(row(w, "artist")->shown_text(), QStringLiteral("..."));
    QCOMPARE(row(w, "title")->shown_text(), QStringLiteral("..."));
    QVERIFY(w.testAttribute(Qt::WA_TranslucentBackground));
    QVERIFY(w.hasMouseTracking());
    QVERIFY(!w.windowIcon().isNull());
    QVERIFY(!w.windowIcon().pixmap(64, 64).isNull());
    // nothing is written at start; a save goes to the folder the strip was given
    QVERIFY(!QFile::exists(f.file()));
    w.save();
    QVERIFY(QFile::exists(f.file()));
}

void TestMediaWidget::parts_stand_where_they_are_seen_data() {
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<bool>("rows_fill_the_height");
    QTest::newRow("defaults") << QByteArray() << false;
    QTest::newRow("smaller") << QByteArray(R"({"scale": 0.7, "width": 500})") << false;
    // rows taller than the strip: they reach its top margin, and the strip grows
    QTest::newRow("tall rows") << QByteArray(R"({"scale": 1.5, "title_scale": 2.0})") << true;
}

void TestMediaWidget::parts_stand_where_they_are_seen() {
    QFETCH(QByteArray, settings);
    QFETCH(bool, rows_fill_the_height);
    Fixture f(settings);
    auto& w = *f.window;
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.update_data({QStringLiteral("A Title"), QStringLiteral("An Artist"), PlaybackState::idle});
    const QImage image = rendering(w);
    const QColor white(Qt::white);
    const int middle = w.height() / 2;

    // every part a child of the window itself
    const QRect caption = on_window(part<QLabel>(w, "status"));
    const QRect prev = on_window(part<QPushButton>(w, "prev"));
    const QRect play = on_window(part<QPushButton>(w, "play"));
    const QRect next = on_window(part<QPushButton>(w, "next"));
    const QRect artist = on_window(row(w, "artist"));
    const QRect title = on_window(row(w, "title"));
    QCOMPARE(w.findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size(), 7);

    // On the left, inset 20 from the edge and the box's own margin: the caption's two lines, the
    // bold one wider, right-aligned above the buttons, the whole block centred in height.
    const int inset = w.style()->pixelMetric(QStyle::PM_LayoutLeftMargin);
    QCOMPARE(caption.left(), 20 + inset);
    QCOMPARE(prev.left(), caption.left());
    const QList<QRect> caption_lines = lines(image, caption, white);
    QCOMPARE(caption_lines.size(), 2);
    QVERIFY(caption_lines[1].width() > caption_lines[0].width());
    QVERIFY(std::abs(caption_lines[0].right() - caption_lines[1].right()) <= 1);
    QVERIFY(caption_lines[1].right() >= caption.right() - 2);
    QCOMPARE(prev.top() - caption.bottom() - 1, 5 + 5);
    QVERIFY(std::abs((caption.top() + next.bottom() + 1) / 2 - middle) <= 1);

    // PREV, PLAY, NEXT in a row, 15 apart, level with each other, the last under the caption's end
    QCOMPARE(play.left() - prev.right() - 1, 15);
    QCOMPARE(next.left() - play.right() - 1, 15);
    QCOMPARE(next.right(), caption.right());
    for (const QRect& button : {prev, play, next}) {
        const QRect drawn = ink(image, button, white);
        QVERIFY(!drawn.isEmpty());
        QCOMPARE(button.top(), prev.top());
        QVERIFY(std::abs(drawn.center().y() - prev.center().y()) <= 1);
    }

    // The divider: a bar 2 wide and 70 high, centred in height, 15 and the box's margin beyond
    // the buttons.
    const QRect bar = ink(
        image, QRect(next.right() + 1, 0, title.left() - next.right() - 1, w.height()), white, 0);
    QCOMPARE(bar.width(), 2);
    QCOMPARE(bar.height(), w.findChild<QFrame*>(QStringLiteral("line"))->height());
    QVERIFY(std::abs((bar.top() + bar.bottom() + 1) / 2 - middle) <= 1);
    QCOMPARE(bar.left() - next.right() - 1, inset + 15);

    // On the right, 15 and 15 beyond the divider: the artist above the title, both starting at
    // the same place, reaching the strip's right margin, together centred in height.
    QCOMPARE(artist.left() - bar.right() - 1, 15 + 15);
    QCOMPARE(title.left(), artist.left());
    QCOMPARE(title.top(), artist.bottom() + 1);
    QCOMPARE(title.right(), w.width() - 20 - 1);
    QCOMPARE(artist.width(), title.width());
    const QRect artist_ink = ink(image, artist, white);
    const QRect title_ink = ink(image, title, white);
    QVERIFY(artist_ink.bottom() < title_ink.top());
    QVERIFY(std::abs(artist_ink.left() - title_ink.left()) <= 3);
    QVERIFY(artist_ink.left() - artist.left() <= 3);
    if (rows_fill_the_height) {
        QCOMPARE(artist.top(), 10);
        QCOMPARE(title.bottom(), w.height() - 10 - 1);
    } else {
        QVERIFY(std::abs((artist.top() + title.bottom() + 1) / 2 - middle) <= 1);
    }
}

void TestMediaWidget::appearance_data() {
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<int>("divider");
    QTest::addColumn<int>("caption");
    QTest::addColumn<int>("artist");
    QTest::addColumn<int>("title");
    QTest::addColumn<double>("opacity");
    QTest::addColumn<QString>("color");
    QTest::addColumn<int>("buttons");

    QTest::newRow("defaults") << QByteArray() << 70 << 13 << 24 << 36 << 1.0 << "#ffffff" << 11;
    // 24 x 0.7 is just under 16.8 in double precision: the row shows 16 pixels
    QTest::newRow("scale 0.7") << QByteArray(
                                      R"({"scale": 0.7, "color": "#ff8800", "opacity": 0.2})")
                               << 49 << 9 << 16 << 25 << 0.2 << "#ff8800" << 7;
    QTest::newRow("row multipliers")
        << QByteArray(R"({"scale": 1.5, "artist_scale": 0.5, "title_scale": 3.0})") << 105 << 19
        << 18 << 162 << 1.0 << "#ffffff" << 16;
    // the style still reaches every part with a family that quotes, escapes or looks like an
    // argument
    QTest::newRow("a quote in the family")
        << QByteArray(R"({"font": "Jack's \\ Font", "color": "#00ccff"})") << 70 << 13 << 24 << 36
        << 1.0 << "#00ccff" << 11;
    for (const char* family : {"A%1B", "%2", "%%", "%1%2%3%4"}) {
        QTest::addRow("family %s", family)
            << (QByteArray(R"({"color": "#ff8800", "font": ")") + family + R"("})") << 70 << 13
            << 24 << 36 << 1.0 << "#ff8800" << 11;
    }
    // below the menu's lowest the window could never be found again
    QTest::newRow("opacity zero") << QByteArray(R"({"opacity": 0})") << 70 << 13 << 24 << 36 << 0.2
                                  << "#ffffff" << 11;
    QTest::newRow("opacity below the menu's lowest")
        << QByteArray(R"({"opacity": 0.05})") << 70 << 13 << 24 << 36 << 0.2 << "#ffffff" << 11;
    // no font below one pixel reaches the toolkit
    QTest::newRow("tiny scale")
        << QByteArray(R"({"scale": 0.05, "artist_scale": 0.5, "color": "#00ff00"})") << 3 << 1 << 1
        << 1 << 1.0 << "#00ff00" << 1;
}

void TestMediaWidget::appearance() {
    QFETCH(QByteArray, settings);
    QFETCH(QString, color);
    QFETCH(int, divider);
    QFETCH(int, caption);
    QFETCH(int, artist);
    QFETCH(int, title);
    QFETCH(int, buttons);
    QTest::failOnWarning(QRegularExpression(QStringLiteral("Pixel size")));
    Fixture f(settings);
    auto& w = *f.window;
    w.show();
    w.update_data({QStringLiteral("A Title"), QStringLiteral("An Artist"), PlaybackState::idle});
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTEST(w.windowOpacity(), "opacity");
    const QImage image = rendering(w);
    const QColor colour(color);
    const QString family = nowstrip::setting_text(w.settings(), "font");
    const QRect status = on_window(part<QLabel>(w, "status"));
    const QRect prev = on_window(part<QPushButton>(w, "prev"));
    const QRect next = on_window(part<QPushButton>(w, "next"));
    const QRect artist_row = on_window(row(w, "artist"));
    const QRect title_row = on_window(row(w, "title"));

    // the record keeps what the file held
    QVERIFY(w.settings() == nowstrip::parse_settings(settings.toStdString()).record);
    // the family reaches the buttons as it was written, quotes and all
    QCOMPARE(part<QPushButton>(w, "prev")->font().family(), family);

    // the divider: a bar of the text colour, 2 wide and as high as the scale makes it
    const QRect bar =
        ink(image, QRect(next.right() + 1, 0, title_row.left() - next.right() - 1, w.height()),
            colour, 0);
    QCOMPARE(bar.width(), 2);
    QCOMPARE(bar.height(), divider);

    // Text in the colour, at the size the scale makes it. Text of a pixel or two cannot be measured
    // on the rendering: its fonts are read instead.
    if (caption < 6) {
        QCOMPARE(part<QLabel>(w, "status")->font().pixelSize(), caption);
        QCOMPARE(part<QPushButton>(w, "prev")->font().pixelSize(), buttons);
        QCOMPARE(row(w, "artist")->font().pixelSize(), artist);
        QCOMPARE(row(w, "title")->font().pixelSize(), title);
        return;
    }
    const QList<QRect> caption_lines = lines(image, status, colour);
    QCOMPARE(caption_lines.size(), 2);
    QVERIFY(drawn_at_size(caption_lines[1].height(), family, caption, QFont::Bold,
                          QStringLiteral("PLAYING")));
    QVERIFY(!ink(image, status, colour, 8).isEmpty());

    const QRect prev_ink = ink(image, prev, colour);
    QVERIFY(drawn_at_size(prev_ink.height(), family, buttons, QFont::Bold, QStringLiteral("PREV")));
    QVERIFY(!ink(image, prev, colour, 8).isEmpty());

    const QRect artist_ink = ink(image, artist_row, colour);
    QVERIFY(drawn_at_size(artist_ink.height(), family, artist, QFont::Light,
                          QStringLiteral("An Artist")));
    const QRect title_ink = ink(image, title_row, colour);
    QVERIFY(
        drawn_at_size(title_ink.height(), family, title, QFont::Bold, QStringLiteral("A Title")));
    QVERIFY(!ink(image, title_row, colour, 8).isEmpty());
}

void TestMediaWidget::stays_on_top_only_when_asked_data() {
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<bool>("on_top");
    QTest::newRow("false") << QByteArray(R"({"always_on_top": false})") << false;
    QTest::newRow("true") << QByteArray(R"({"always_on_top": true})") << true;
    QTest::newRow("not a truth value") << QByteArray(R"({"always_on_top": "yes"})") << false;
}

void TestMediaWidget::stays_on_top_only_when_asked() {
    QFETCH(QByteArray, settings);
    QFETCH(bool, on_top);
    Fixture f(settings);
    Qt::WindowFlags expected = Qt::FramelessWindowHint | Qt::Tool | Qt::WindowDoesNotAcceptFocus;
    if (on_top)
        expected |= Qt::WindowStaysOnTopHint;
    QCOMPARE(f.window->windowFlags(), expected);
}

void TestMediaWidget::stored_height_is_never_read() {
    Fixture f(R"({"x": -40, "y": 30, "width": 900, "height": 400})");
    // Shown whole on the 800-pixel screen; the file keeps what the user set.
    QCOMPARE(f.window->geometry(), QRect(0, 30, 800, 180));
    f.window->save();
    QFile file(f.dir.filePath(QStringLiteral("settings.json")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().startsWith(
        R"({"x": -40, "y": 30, "width": 900, "height": 400, "scale": 1.0)"));
}

void TestMediaWidget::returns_to_its_height_when_the_text_shrinks() {
    Fixture f;
    f.window->upd_set("scale", 3.0, false);
    QTRY_VERIFY(f.window->height() > MediaWidget::HEIGHT);
    f.window->upd_set("scale", 1.0, false);
    QTRY_COMPARE_WITH_TIMEOUT(f.window->height(), MediaWidget::HEIGHT, 1000);
}

void TestMediaWidget::snapshot_is_shown_data() {
    QTest::addColumn<PlaybackState>("status");
    QTest::addColumn<QString>("button");
    QTest::newRow("playing") << PlaybackState::playing << "PAUSE";
    QTest::newRow("paused") << PlaybackState::paused << "PLAY";
    QTest::newRow("idle") << PlaybackState::idle << "PLAY";
}

void TestMediaWidget::snapshot_is_shown() {
    QFETCH(PlaybackState, status);
    Fixture f;
    auto& w = *f.window;
    const QString style = w.styleSheet();
    w.update_data({QStringLiteral("A Title"), QStringLiteral("An Artist"), status});
    QCOMPARE(nowstrip::testing::heard_state(w), status);
    QTEST(part<QPushButton>(w, "play")->text(), "button");
    QCOMPARE(row(w, "artist")->shown_text(), QStringLiteral("An Artist"));
    QCOMPARE(row(w, "title")->shown_text(), QStringLiteral("A Title"));
    QCOMPARE(row(w, "title")->font().pixelSize(), 36);
    QCOMPARE(w.styleSheet(), style);
}

void TestMediaWidget::restyling_keeps_scroll_position() {
    Fixture f;
    auto& w = *f.window;
    w.show();
    w.update_data(
        {QString(400, QLatin1Char('W')), QStringLiteral("artist"), PlaybackState::playing});
    nowstrip::MarqueeLabel& title = *row(w, "title");
    QVERIFY(title.scrolling());
    MarqueeProbe::end_hold(title);
    MarqueeProbe::set_offset(title, -37);
    w.apply_style();
    w.apply_style();
    QCOMPARE(title.scroll_offset(), -37);
    QVERIFY(!title.holding());
    QVERIFY(title.scrolling());
}

void TestMediaWidget::unusable_values_never_crash() {
    Fixture f(R"({"x": 1e300, "y": -1e300, "width": 99999999999, "scale": 1e308, "artist_scale": -3,
                  "title_scale": "big", "opacity": [], "color": "not a colour", "font": 42, "always_on_top": null})");
    auto& w = *f.window;
    w.show();
    w.update_data({QStringLiteral("t"), QStringLiteral("a"), PlaybackState::playing});
    QTest::qWait(50);
    QCOMPARE(part<QFrame>(w, "line")->minimumHeight(), 70);
    QCOMPARE(row(w, "title")->font().pixelSize(), 36);
    QCOMPARE(w.windowOpacity(), 1.0);
    QVERIFY(w.styleSheet().contains(QLatin1String("color: #ffffff;")));
    // what the file said is written back as it was
    w.save();
    QFile file(f.dir.filePath(QStringLiteral("settings.json")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(
        file.readAll().contains(R"("title_scale": "big", "opacity": [], "color": "not a colour")"));
}

// A screen reader meets a named window whose children are the caption, the buttons and the rows;
// the divider between them is not announced.
void TestMediaWidget::listener_hears_the_parts_only() {
    Fixture f;
    MediaWidget& w = *f.window;
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&w);
    QCOMPARE(window->role(), QAccessible::Window);
    QCOMPARE(window->text(QAccessible::Name), QStringLiteral("nowstrip"));
    QCOMPARE(window->text(QAccessible::Description), QStringLiteral("Nothing playing"));

    const QList<std::tuple<QWidget*, QAccessible::Role, QString>> parts{
        {part<QLabel>(w, "status"), QAccessible::StaticText, "Now playing"},
        {part<QPushButton>(w, "prev"), QAccessible::Button, "PREV"},
        {part<QPushButton>(w, "play"), QAccessible::Button, "PLAY"},
        {part<QPushButton>(w, "next"), QAccessible::Button, "NEXT"},
        {row(w, "artist"), QAccessible::StaticText, "..."},
        {row(w, "title"), QAccessible::StaticText, "..."}};
    QCOMPARE(window->childCount(), parts.size());
    for (int i = 0; i < parts.size(); ++i) {
        const auto& [widget, role, name] = parts.at(i);
        QAccessibleInterface* part = window->child(i);
        QCOMPARE(part->object(), widget);
        QCOMPARE(part->role(), role);
        QCOMPARE(part->text(QAccessible::Name), name);
        QCOMPARE(part->parent(), window);
        QCOMPARE(window->indexOfChild(part), i);
    }
    // The caption still shows its two lines.
    QCOMPARE(part<QLabel>(w, "status")->text(), QStringLiteral("NOW<br><b>PLAYING</b>"));

    // Pressing a button through the tool clicks it, a moment later.
    QAccessibleInterface* next = window->child(3);
    QVERIFY(
        next->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    int clicks = 0;
    connect(part<QPushButton>(w, "next"), &QPushButton::clicked, this, [&clicks] { ++clicks; });
    next->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QTRY_COMPARE(clicks, 1);

    w.update_data(NowPlaying{"Song", "Band", PlaybackState::playing});
    QCOMPARE(window->child(4)->text(QAccessible::Name), QStringLiteral("Band"));
    QCOMPARE(window->child(5)->text(QAccessible::Name), QStringLiteral("Song"));
    QCOMPARE(window->child(2)->text(QAccessible::Name), QStringLiteral("PAUSE"));
}

void TestMediaWidget::description_follows_snapshots_data() {
    QTest::addColumn<NowPlaying>("snapshot");
    QTest::addColumn<QString>("description");
    QTest::newRow("nothing selected") << NowPlaying{} << "Nothing playing";
    QTest::newRow("playing") << NowPlaying{"Song", "Band", PlaybackState::playing}
                             << "Playing: Band – Song";
    QTest::newRow("paused") << NowPlaying{"Song", "Band", PlaybackState::paused}
                            << "Paused: Band – Song";
    QTest::newRow("no artist") << NowPlaying{"Song", "", PlaybackState::playing} << "Playing: Song";
    QTest::newRow("no title") << NowPlaying{"", "Band", PlaybackState::paused} << "Paused: Band";
    QTest::newRow("neither") << NowPlaying{"", "", PlaybackState::playing} << "Playing";
}

void TestMediaWidget::description_follows_snapshots() {
    QFETCH(NowPlaying, snapshot);
    QFETCH(QString, description);
    QCOMPARE(nowstrip::describe_now_playing(snapshot), description);

    Fixture f;
    MediaWidget& w = *f.window;
    w.update_data(NowPlaying{"Other", "Someone", PlaybackState::playing});
    w.update_data(snapshot);
    QCOMPARE(w.accessibleDescription(), description);
    QCOMPARE(QAccessible::queryAccessibleInterface(&w)->text(QAccessible::Description),
             description);
}

void TestMediaWidget::colour_dialog_keeps_its_own_look() {
    Fixture f(R"({"color": "#ff8800", "scale": 1.5})");
    auto& w = *f.window;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QWidget* parent = nullptr;
    QList<QColor> text_colours;
    QList<QColor> ordinary_colours;
    QList<int> pixel_sizes;
    QList<int> ordinary_pixel_sizes;
    QTimer::singleShot(0, &w, [&] {
        auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        parent = dialog->parentWidget();
        for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
            button->ensurePolished();
            text_colours << button->palette().color(QPalette::ButtonText);
            ordinary_colours << QApplication::palette(button).color(QPalette::ButtonText);
            pixel_sizes << button->font().pixelSize();
            ordinary_pixel_sizes << QApplication::font(button).pixelSize();
        }
        dialog->reject();
    });
    w.choose_color();
    QCOMPARE(parent, static_cast<QWidget*>(&w));
    QVERIFY(text_colours.size() >= 3); // OK, Cancel, Pick Screen Color, ...
    // ordinary buttons: the toolkit's text colour and size, not the strip's
    QCOMPARE(text_colours, ordinary_colours);
    QCOMPARE(pixel_sizes, ordinary_pixel_sizes);
    QCOMPARE(nowstrip::setting_text(w.settings(), "color"), QStringLiteral("#ff8800"));
}

void TestMediaWidget::icon_is_built_in_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("size");
    QTest::newRow("scalable") << ":/nowstrip/nowstrip.svg" << 0;
    for (const int size : {32, 64, 256})
        QTest::addRow("%d px", size)
            << QStringLiteral(":/nowstrip/nowstrip-%1.png").arg(size) << size;
}

void TestMediaWidget::icon_is_built_in() {
    QFETCH(QString, file);
    QFETCH(int, size);
    QVERIFY(QFile::exists(file));
    if (size > 0) {
        // what a toolkit without its SVG plugins shows instead
        const QImage image(file);
        QCOMPARE(image.size(), QSize(size, size));
        QVERIFY(image.hasAlphaChannel());
    }
}

QTEST_MAIN(TestMediaWidget)
#include "media_widget_test.moc"
