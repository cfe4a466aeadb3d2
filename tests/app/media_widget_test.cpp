#include "accessibility.h"
#include "marquee_label.h"
#include "settings_file.h"
#include "shadow_button.h"
#include "shadow_label.h"
#include "window_fixture.h"

#include <QAccessible>
#include <QApplication>
#include <QColorDialog>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QImage>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

using nowstrip::MediaWidget;
using nowstrip::NowPlaying;
using nowstrip::PlaybackState;
using Fixture = nowstrip::testing::WindowFixture;

namespace {

QString expected_style(const QString& family, const QString& color, int caption, int buttons) {
    return QStringLiteral("QWidget {\n    font-family: '") + family + QStringLiteral("';\n}\n") +
           QStringLiteral("nowstrip--ShadowLabel#status {\n    color: ") + color +
           QStringLiteral(";\n    font-size: ") + QString::number(caption) +
           QStringLiteral("px;\n}\n"
                          "nowstrip--ShadowButton {\n    background: rgba(0,0,0,0.01);\n"
                          "    border: none;\n    color: ") +
           color + QStringLiteral(";\n    font-size: ") + QString::number(buttons) +
           QStringLiteral("px;\n    font-weight: 700;\n    padding: 5px;\n}\n"
                          "nowstrip--ShadowButton:hover {\n    color: ") +
           color +
           QStringLiteral(";\n    opacity: 0.7;\n}\n"
                          "nowstrip--MediaWidget > QFrame#line {\n    background: ") +
           color +
           QStringLiteral(";\n    border: none;\n    min-width: 2px;\n    max-width: 2px;\n}\n");
}

} // namespace

class TestMediaWidget : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void defaults();
    void layout_tree();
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
    QCOMPARE(w.base_path(), f.dir.path());
    QCOMPARE(w.geometry(), QRect(100, 100, 750, 180));
    QCOMPARE(w.windowOpacity(), 1.0);
    QCOMPARE(w.current_status(), PlaybackState::idle);
    QCOMPARE(w.btn_play()->text(), QStringLiteral("PLAY"));
    QCOMPARE(w.lbl_artist()->full_text, QStringLiteral("..."));
    QCOMPARE(w.lbl_title()->full_text, QStringLiteral("..."));
    QVERIFY(w.testAttribute(Qt::WA_TranslucentBackground));
    QVERIFY(w.hasMouseTracking());
    QVERIFY(!w.windowIcon().isNull());
    QVERIFY(!w.windowIcon().pixmap(64, 64).isNull());
    // nothing is written at start
    QVERIFY(!QFile::exists(f.dir.filePath(QStringLiteral("settings.json"))));
}

void TestMediaWidget::layout_tree() {
    Fixture f;
    auto& w = *f.window;
    QVERIFY(qobject_cast<QHBoxLayout*>(w.layout()));
    QCOMPARE(w.layout()->contentsMargins(), QMargins(20, 10, 20, 10));
    QCOMPARE(w.layout()->spacing(), 15);
    QCOMPARE(w.layout()->count(), 3);
    QCOMPARE(w.layout()->itemAt(0)->widget(), w.left());
    QCOMPARE(w.layout()->itemAt(1)->widget(), static_cast<QWidget*>(w.line()));
    QCOMPARE(w.layout()->itemAt(2)->widget(), w.right());

    QCOMPARE(w.left()->layout(), w.left_layout());
    QCOMPARE(w.left_layout()->alignment(), Qt::AlignRight | Qt::AlignVCenter);
    QCOMPARE(w.left_layout()->spacing(), 5);
    QCOMPARE(w.left_layout()->itemAt(0)->widget(), static_cast<QWidget*>(w.lbl_status()));
    QCOMPARE(w.left_layout()->itemAt(1)->widget(), w.btn_box());
    QCOMPARE(w.lbl_status()->objectName(), QStringLiteral("status"));
    QCOMPARE(w.lbl_status()->alignment(), Qt::Alignment(Qt::AlignRight));
    QCOMPARE(w.lbl_status()->text(), QStringLiteral("NOW<br><b>PLAYING</b>"));
    QCOMPARE(w.lbl_status()->textFormat(), Qt::AutoText);

    QCOMPARE(w.btn_box()->layout(), w.btn_layout());
    QCOMPARE(w.btn_layout()->contentsMargins(), QMargins(0, 5, 0, 0));
    QCOMPARE(w.btn_layout()->spacing(), 15);
    QCOMPARE(w.btn_layout()->alignment(), Qt::Alignment(Qt::AlignRight));
    const QStringList captions{QStringLiteral("PREV"), QStringLiteral("PLAY"),
                               QStringLiteral("NEXT")};
    const QList<nowstrip::ShadowButton*> buttons{w.btn_prev(), w.btn_play(), w.btn_next()};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(w.btn_layout()->itemAt(i)->widget(), static_cast<QWidget*>(buttons[i]));
        QCOMPARE(buttons[i]->text(), captions[i]);
    }

    QCOMPARE(w.line()->objectName(), QStringLiteral("line"));
    QCOMPARE(w.line()->frameShape(), QFrame::VLine);

    QCOMPARE(w.right()->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    QCOMPARE(w.right()->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
    QCOMPARE(w.right()->layout(), w.right_layout());
    QCOMPARE(w.right_layout()->contentsMargins(), QMargins(15, 0, 0, 0));
    QCOMPARE(w.right_layout()->alignment(), Qt::AlignLeft | Qt::AlignVCenter);
    QCOMPARE(w.right_layout()->spacing(), 0);
    QCOMPARE(w.right_layout()->count(), 4);
    QVERIFY(w.right_layout()->itemAt(0)->spacerItem());
    QCOMPARE(w.right_layout()->itemAt(1)->widget(), static_cast<QWidget*>(w.lbl_artist()));
    QCOMPARE(w.right_layout()->itemAt(2)->widget(), static_cast<QWidget*>(w.lbl_title()));
    QVERIFY(w.right_layout()->itemAt(3)->spacerItem());
    QVERIFY(!w.lbl_artist()->is_bold);
    QVERIFY(w.lbl_title()->is_bold);
}

void TestMediaWidget::appearance_data() {
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QString>("style");
    QTest::addColumn<int>("divider");
    QTest::addColumn<int>("caption");
    QTest::addColumn<int>("artist");
    QTest::addColumn<int>("title");
    QTest::addColumn<double>("opacity");
    QTest::addColumn<QString>("color");
    QTest::addColumn<int>("buttons");

    QTest::newRow("defaults") << QByteArray()
                              << expected_style(QStringLiteral("Segoe UI"), "#ffffff", 13, 11) << 70
                              << 13 << 24 << 36 << 1.0 << "#ffffff" << 11;
    // 24 x 0.7 is just under 16.8 in double precision: the row shows 16 pixels
    QTest::newRow("scale 0.7") << QByteArray(
                                      R"({"scale": 0.7, "color": "#ff8800", "opacity": 0.2})")
                               << expected_style(QStringLiteral("Segoe UI"), "#ff8800", 9, 7) << 49
                               << 9 << 16 << 25 << 0.2 << "#ff8800" << 7;
    QTest::newRow("row multipliers")
        << QByteArray(R"({"scale": 1.5, "artist_scale": 0.5, "title_scale": 3.0})")
        << expected_style(QStringLiteral("Segoe UI"), "#ffffff", 19, 16) << 105 << 19 << 18 << 162
        << 1.0 << "#ffffff" << 16;
    QTest::newRow("a quote in the family")
        << QByteArray(R"({"font": "Jack's \\ Font"})")
        << expected_style(QStringLiteral("Jack\\'s \\\\ Font"), "#ffffff", 13, 11) << 70 << 13 << 24
        << 36 << 1.0 << "#ffffff" << 11;
    for (const char* family : {"A%1B", "%2", "%%", "%1%2%3%4"}) {
        QTest::addRow("family %s", family)
            << (QByteArray(R"({"font": ")") + family + R"("})")
            << expected_style(QString::fromLatin1(family), "#ffffff", 13, 11) << 70 << 13 << 24
            << 36 << 1.0 << "#ffffff" << 11;
    }
    // below the menu's lowest the window could never be found again
    QTest::newRow("opacity zero") << QByteArray(R"({"opacity": 0})")
                                  << expected_style(QStringLiteral("Segoe UI"), "#ffffff", 13, 11)
                                  << 70 << 13 << 24 << 36 << 0.2 << "#ffffff" << 11;
    QTest::newRow("opacity below the menu's lowest")
        << QByteArray(R"({"opacity": 0.05})")
        << expected_style(QStringLiteral("Segoe UI"), "#ffffff", 13, 11) << 70 << 13 << 24 << 36
        << 0.2 << "#ffffff" << 11;
    // no font below one pixel reaches the toolkit
    QTest::newRow("tiny scale")
        << QByteArray(R"({"scale": 0.05, "artist_scale": 0.5, "color": "#00ff00"})")
        << expected_style(QStringLiteral("Segoe UI"), "#00ff00", 1, 1) << 3 << 1 << 1 << 1 << 1.0
        << "#00ff00" << 1;
}

void TestMediaWidget::appearance() {
    QFETCH(QByteArray, settings);
    QFETCH(QString, color);
    QFETCH(int, buttons);
    QTest::failOnWarning(QRegularExpression(QStringLiteral("Pixel size")));
    Fixture f(settings);
    auto& w = *f.window;
    w.show();
    w.update_data({QStringLiteral("A Title"), QStringLiteral("An Artist"), PlaybackState::idle});
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTEST(w.styleSheet(), "style");
    QTEST(w.line()->minimumHeight(), "divider");
    QTEST(w.line()->maximumHeight(), "divider");
    QTEST(w.lbl_status()->font().pixelSize(), "caption");
    QTEST(w.lbl_artist()->font().pixelSize(), "artist");
    QTEST(w.lbl_title()->font().pixelSize(), "title");
    QTEST(w.windowOpacity(), "opacity");
    // the style sheet reaches the buttons with the family intact
    w.btn_prev()->ensurePolished();
    QCOMPARE(w.btn_prev()->font().family(), nowstrip::setting_text(w.settings(), "font"));
    // and its rules reach the strip's own caption, buttons and divider
    QCOMPARE(w.btn_prev()->font().pixelSize(), buttons);
    QCOMPARE(w.btn_prev()->font().weight(), QFont::Bold);
    QCOMPARE(w.btn_prev()->palette().color(QPalette::ButtonText), QColor(color));
    QCOMPARE(w.lbl_status()->palette().color(QPalette::WindowText), QColor(color));
    QCOMPARE(w.line()->width(), 2);
    // the record keeps what the file held
    QVERIFY(w.settings() == nowstrip::parse_settings(settings.toStdString()).record);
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
    QCOMPARE(w.current_status(), status);
    QTEST(w.btn_play()->text(), "button");
    QCOMPARE(w.lbl_artist()->full_text, QStringLiteral("An Artist"));
    QCOMPARE(w.lbl_title()->full_text, QStringLiteral("A Title"));
    QCOMPARE(w.lbl_title()->font().pixelSize(), 36);
    QCOMPARE(w.styleSheet(), style);
}

void TestMediaWidget::restyling_keeps_scroll_position() {
    Fixture f;
    auto& w = *f.window;
    w.show();
    w.update_data(
        {QString(400, QLatin1Char('W')), QStringLiteral("artist"), PlaybackState::playing});
    QVERIFY(w.lbl_title()->timer->isActive());
    w.lbl_title()->waiting = false;
    w.lbl_title()->offset = -37;
    w.apply_style();
    w.apply_style();
    QCOMPARE(w.lbl_title()->offset, -37);
    QVERIFY(!w.lbl_title()->waiting);
    QVERIFY(w.lbl_title()->timer->isActive());
}

void TestMediaWidget::unusable_values_never_crash() {
    Fixture f(R"({"x": 1e300, "y": -1e300, "width": 99999999999, "scale": 1e308, "artist_scale": -3,
                  "title_scale": "big", "opacity": [], "color": "not a colour", "font": 42, "always_on_top": null})");
    auto& w = *f.window;
    w.show();
    w.update_data({QStringLiteral("t"), QStringLiteral("a"), PlaybackState::playing});
    QTest::qWait(50);
    QCOMPARE(w.line()->minimumHeight(), 70);
    QCOMPARE(w.lbl_title()->font().pixelSize(), 36);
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
// the containers and the divider between them are not announced.
void TestMediaWidget::listener_hears_the_parts_only() {
    Fixture f;
    MediaWidget& w = *f.window;
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&w);
    QCOMPARE(window->role(), QAccessible::Window);
    QCOMPARE(window->text(QAccessible::Name), QStringLiteral("nowstrip"));
    QCOMPARE(window->text(QAccessible::Description), QStringLiteral("Nothing playing"));

    const QList<std::tuple<QWidget*, QAccessible::Role, QString>> parts{
        {w.lbl_status(), QAccessible::StaticText, "Now playing"},
        {w.btn_prev(), QAccessible::Button, "PREV"},
        {w.btn_play(), QAccessible::Button, "PLAY"},
        {w.btn_next(), QAccessible::Button, "NEXT"},
        {w.lbl_artist(), QAccessible::StaticText, "..."},
        {w.lbl_title(), QAccessible::StaticText, "..."}};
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
    QCOMPARE(w.lbl_status()->text(), QStringLiteral("NOW<br><b>PLAYING</b>"));

    // Pressing a button through the tool clicks it, a moment later.
    QAccessibleInterface* next = window->child(3);
    QVERIFY(
        next->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    int clicks = 0;
    connect(w.btn_next(), &QPushButton::clicked, this, [&clicks] { ++clicks; });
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
