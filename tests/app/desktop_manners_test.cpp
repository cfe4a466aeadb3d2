// The strip on a real X server, run both without a window manager and under one that reparents
// (openbox, with a compositor): who has the keyboard, where the window stands and what is saved,
// where it opens, and where it takes the mouse. Another program's window (desktop_helper) holds
// the keyboard or lies beneath the strip.
#include "marquee_label.h"
#include "media_widget.h"
#include "menu_driver.h"
#include "real_program.h"
#include "scripted_media_service.h"
#include "shadow_button.h"
#include "shadow_label.h"
#include "slider_row.h"
#include "window_fixture.h"
#include "x_tools.h"

#include <nlohmann/json.hpp>

#include <QFrame>
#include <QGuiApplication>
#include <QLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QSlider>
#include <QWidgetAction>
#include <QtTest>

#include <memory>

using namespace nowstrip;
using namespace nowstrip::testing;

namespace {

// The window that has the keyboard.
WId x_focus() {
    return tool_output(QStringLiteral("xdotool"), {"getwindowfocus"}).trimmed().toULongLong();
}

WId strip_window(const MediaWidget& window) {
    return window.windowHandle() ? window.windowHandle()->winId() : 0;
}

// A point of one of the strip's parts, in screen coordinates as the X server places the window.
QPoint on_screen(const MediaWidget& window, const QWidget* part, QPoint local) {
    return x_geometry(strip_window(window)).topLeft() + part->mapTo(&window, local);
}

bool click_at(QPoint at, int button = 1) {
    return xdotool({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y())}) &&
           xdotool({"click", QString::number(button)});
}

nlohmann::json saved(const WindowFixture& f) {
    return nlohmann::json::parse(f.file_text().toStdString(), nullptr, false);
}

// Another program's window: it asks for the keyboard at start and reports what reaches it.
class Helper {
public:
    ~Helper() {
        process.kill();
        process.waitForFinished(5000);
    }

    bool start(const QRect& where) {
        process.start(QStringLiteral(DESKTOP_HELPER),
                      {QString::number(where.x()), QString::number(where.y()),
                       QString::number(where.width()), QString::number(where.height())});
        if (!process.waitForStarted())
            return false;
        QElapsedTimer clock;
        clock.start();
        while (window == 0 && clock.elapsed() < 20000) {
            QTest::qWait(20);
            read();
        }
        return window != 0;
    }

    QString typed() {
        read();
        return typed_;
    }
    QStringList presses() {
        read();
        return presses_;
    }

    WId window = 0;

private:
    void read() {
        while (process.canReadLine()) {
            const QString line = QString::fromUtf8(process.readLine()).chopped(1);
            if (line.startsWith(QLatin1String("ready ")))
                window = line.mid(6).toULongLong();
            else if (line.startsWith(QLatin1String("typed ")))
                typed_ = line.mid(6);
            else if (line.startsWith(QLatin1String("pressed ")))
                presses_ << line.mid(8);
        }
    }

    QProcess process;
    QString typed_;
    QStringList presses_;
};

// The strip polling a scripted desktop where one player, "p", plays or is paused.
struct Strip : WindowFixture {
    explicit Strip(const QByteArray& settings_text, bool plays = true)
        : WindowFixture(settings_text, desktop(plays)) {}

    static std::shared_ptr<ScriptedMediaService> desktop(bool plays) {
        auto service = std::make_shared<ScriptedMediaService>();
        service->set_sessions({plays ? playing("p", "A title", "An artist") : paused("p")});
        return service;
    }
};

// Mouse presses that reach the strip's own widgets.
class PressLog : public QObject {
public:
    explicit PressLog(QWidget* window)
        : strip(window) {
        qApp->installEventFilter(this);
    }
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Counted once, where it lands, however far it is passed up.
        if (event->type() == QEvent::MouseButtonPress && event->spontaneous() &&
            watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == strip)
            ++count;
        return false;
    }

private:
    QWidget* strip;
};

// Where a part of a strip started on these settings lies in its window: a twin of it, laid out
// here but never shown.
QPoint part_in_window(const QByteArray& settings, const QString& part) {
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("settings.json")));
    if (!file.open(QIODevice::WriteOnly) || file.write(settings) != settings.size())
        return {};
    file.close();
    MediaWidget twin(dir.path(), std::make_shared<ScriptedMediaService>(false));
    // Laid out as on screen; gone again before anything is clicked.
    twin.show();
    if (!QTest::qWaitForWindowExposed(&twin))
        return {};
    const QWidget* widget = nowstrip::testing::part(twin, part == "caption" ? "status" : "title");
    // The caption's words stand at its right; the rows' text at their left.
    const int x = part == "caption" ? widget->width() - 10 : 10;
    return widget->mapTo(&twin, QPoint(x, widget->height() / 2));
}

enum class Moment { start, reappearance, button_click };

const QRect SCREEN(0, 0, 1280, 1024);

} // namespace

Q_DECLARE_METATYPE(Moment)

class DesktopMannersTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void keyboard_stays_with_the_window_that_had_it_data();
    void keyboard_stays_with_the_window_that_had_it();
    void stands_and_saves_where_it_is_data();
    void stands_and_saves_where_it_is();
    void opens_where_it_can_be_reached_data();
    void opens_where_it_can_be_reached();
    void takes_the_mouse_only_on_its_parts_data();
    void takes_the_mouse_only_on_its_parts();
    void resize_edge_grabs();
    void follows_screens_that_come_and_go();
    void one_strip_per_settings_file_data();
    void one_strip_per_settings_file();
    void copies_in_two_folders_are_two_strips();
};

void DesktopMannersTest::initTestCase() {
    QCOMPARE(QGuiApplication::primaryScreen()->geometry(), SCREEN);
}

void DesktopMannersTest::keyboard_stays_with_the_window_that_had_it_data() {
    QTest::addColumn<Moment>("moment");
    QTest::newRow("at start") << Moment::start;
    QTest::newRow("when it shows again as a player starts") << Moment::reappearance;
    QTest::newRow("after a click on PREV") << Moment::button_click;
}

void DesktopMannersTest::keyboard_stays_with_the_window_that_had_it() {
    QFETCH(Moment, moment);
    Helper helper;
    QVERIFY(helper.start(QRect(700, 600, 400, 300)));
    QTRY_COMPARE(x_focus(), helper.window);

    const bool hides = moment == Moment::reappearance;
    Strip strip(hides ? R"({"x": 300, "y": 200, "hide_when_idle": true})"
                      : R"({"x": 300, "y": 200})",
                !hides);
    MediaWidget& w = *strip.window;
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    if (moment == Moment::reappearance) {
        QTRY_VERIFY_WITH_TIMEOUT(!w.isVisible(), 8000);
        strip.service->set_sessions({playing("p", "A title", "An artist")});
        QTRY_VERIFY_WITH_TIMEOUT(w.isVisible(), 3000);
        QVERIFY(QTest::qWaitForWindowExposed(&w));
    }
    if (moment == Moment::button_click) {
        QTest::qWait(500);
        const QWidget* prev = nowstrip::testing::part(w, "prev");
        QVERIFY(click_at(on_screen(w, prev, prev->rect().center())));
        QTRY_COMPARE(strip.service->count("send previous p"), 1);
    }
    QTest::qWait(1000);
    QCOMPARE(x_focus(), helper.window);

    // What the user types goes on reaching the other window, and presses no button.
    QVERIFY(xdotool({"type", "--delay", "50", " ab"}));
    QTRY_COMPARE(helper.typed(), QStringLiteral(" ab"));
    QCOMPARE(strip.service->count("send previous p"), moment == Moment::button_click ? 1 : 0);
}

void DesktopMannersTest::stands_and_saves_where_it_is_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QRect>("after");
    const QRect stays(300, 200, 750, 180);
    // Keys from a menu just opened: the first Down highlights Layout.
    QTest::newRow("Always on Top on") << "Down Down Down Right Down Down Return" << stays;
    QTest::newRow("Width") << "Down Right Right Escape Escape" << QRect(300, 200, 751, 180);
    QTest::newRow("Global Scale") << "Down Right Down Right Escape Escape" << stays;
    QTest::newRow("a font family") << "Down Down Right Down Down Right Return" << stays;
    QTest::newRow("a player") << "Down Down Down Down Right Return" << stays;
    QTest::newRow("Hide When Nothing Plays")
        << "Down Down Down Right Down Down Down Return" << stays;
    QTest::newRow("a first drag within a second of start, by the caption")
        << "drag caption" << QRect(340, 230, 750, 180);
    QTest::newRow("a first drag within a second of start, by the title")
        << "drag title" << QRect(340, 230, 750, 180);
}

// The real program, each action right after it starts, while the window manager is still taking
// the window in; a few starts each, as that is a race.
void DesktopMannersTest::stands_and_saves_where_it_is() {
    QFETCH(QString, action);
    QFETCH(QRect, after);
    const QByteArray settings = R"({"x": 300, "y": 200})";
    const QPoint grabbed =
        action.startsWith("drag")
            ? part_in_window(settings, action == "drag caption" ? "caption" : "title")
            : QPoint();
    for (int start = 0; start < 3; ++start) {
        Program strip(settings);
        QVERIFY(strip.start());
        if (action.startsWith("drag")) {
            const QPoint from = strip.window_rect().topLeft() + grabbed;
            qDebug() << "from" << from;
            QVERIFY(xdotool({"mousemove", "--sync", QString::number(from.x()),
                             QString::number(from.y()), "mousedown", "1"}));
            for (int step = 1; step <= 4; ++step)
                QVERIFY(xdotool({"mousemove", "--sync", QString::number(from.x() + 10 * step),
                                 QString::number(from.y() + 15 * step / 2)}));
            QVERIFY(xdotool({"mouseup", "1"}));
        } else {
            // The right-click on the resize edge, which every strip takes.
            const QRect at = strip.window_rect();
            QVERIFY(click_at(QPoint(at.right() - 5, at.center().y()), 3));
            QTest::qWait(300);
            QVERIFY(xdotool(QStringList{"key", "--delay", "80"} + action.split(' ')));
        }
        QTRY_COMPARE(strip.saved()["width"], after.width());
        QTRY_COMPARE(strip.window_rect(), after);
        QTest::qWait(300);
        QCOMPARE(strip.window_rect(), after);
        auto file = strip.saved();
        QCOMPARE(file["x"], after.x());
        QCOMPARE(file["y"], after.y());
    }
}

void DesktopMannersTest::opens_where_it_can_be_reached_data() {
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QRect>("opens");

    QTest::newRow("on screen") << QByteArray(R"({"x": 300, "y": 200})")
                               << QRect(300, 200, 750, 180);
    QTest::newRow("its right part off screen, caption and text on")
        << QByteArray(R"({"x": 900, "y": 200})") << QRect(900, 200, 750, 180);
    QTest::newRow("only its transparent bottom on screen")
        << QByteArray(R"({"x": 300, "y": 1020})") << QRect(300, 844, 750, 180);
    QTest::newRow("only its transparent left on screen")
        << QByteArray(R"({"x": -740, "y": 200})") << QRect(0, 200, 750, 180);
    QTest::newRow("caption half off the left")
        << QByteArray(R"({"x": -150, "y": 200})") << QRect(0, 200, 750, 180);
    QTest::newRow("caption half off the top")
        << QByteArray(R"({"x": 300, "y": -60})") << QRect(300, 0, 750, 180);
    QTest::newRow("wider than any screen")
        << QByteArray(R"({"x": 300, "y": 200, "width": 99999999999})") << QRect(0, 200, 1280, 180);
    QTest::newRow("on a screen that is gone")
        << QByteArray(R"({"x": 5000, "y": 200})") << QRect(100, 100, 750, 180);
}

void DesktopMannersTest::opens_where_it_can_be_reached() {
    QFETCH(QByteArray, settings);
    QFETCH(QRect, opens);
    Strip strip(settings);
    MediaWidget& w = *strip.window;
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTRY_COMPARE(x_geometry(strip_window(w)), opens);
    QCOMPARE(w.geometry(), opens);

    // A commit that is no move or resize keeps what the user set in the file.
    w.upd_set("font", "Arial", true);
    const auto file = saved(strip);
    const auto given = nlohmann::json::parse(settings.toStdString());
    QCOMPARE(file["x"], given["x"]);
    QCOMPARE(file["y"], given["y"]);
    QCOMPARE(file["width"], given.value("width", nlohmann::json(750)));
    QCOMPARE(x_geometry(strip_window(w)), opens);
}

void DesktopMannersTest::takes_the_mouse_only_on_its_parts_data() {
    QTest::addColumn<QString>("part");
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("taken");

    QTest::newRow("caption") << "caption" << 1 << true;
    QTest::newRow("caption, right button") << "caption" << 3 << true;
    QTest::newRow("PREV") << "PREV" << 1 << true;
    QTest::newRow("divider") << "divider" << 1 << true;
    QTest::newRow("start of the text") << "text" << 1 << true;
    QTest::newRow("text, right button") << "text" << 3 << true;
    QTest::newRow("resize edge") << "edge" << 1 << true;
    QTest::newRow("beside the text") << "beside" << 1 << false;
    QTest::newRow("beside the text, right button") << "beside" << 3 << false;
    QTest::newRow("above the text") << "above" << 1 << false;
    QTest::newRow("left margin") << "margin" << 1 << false;
}

// With Always on Top, over another program's window that fills the screen.
void DesktopMannersTest::takes_the_mouse_only_on_its_parts() {
    QFETCH(QString, part);
    QFETCH(int, button);
    QFETCH(bool, taken);
    Helper below;
    QVERIFY(below.start(SCREEN));
    Strip strip(R"({"x": 200, "y": 300, "width": 1000, "always_on_top": true})");
    MediaWidget& w = *strip.window;
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTest::qWait(500);

    const MarqueeLabel* title = row(w, "title");
    const int text_end = std::min(title->shown_width(), title->width());
    const auto centre_of = [&w](const char* name) {
        const QWidget* shown = nowstrip::testing::part(w, name);
        return on_screen(w, shown, shown->rect().center());
    };
    QPoint at;
    if (part == "caption")
        at = centre_of("status");
    else if (part == "PREV")
        at = centre_of("prev");
    else if (part == "divider")
        at = centre_of("line");
    else if (part == "text")
        at = on_screen(w, title, QPoint(5, title->height() / 2));
    else if (part == "beside")
        at = on_screen(w, title, QPoint(text_end + 150, title->height() / 2));
    else if (part == "above")
        at = on_screen(w, row(w, "artist"), QPoint(5, -30));
    else if (part == "margin")
        at = on_screen(w, &w, QPoint(5, w.height() / 2));
    else if (part == "edge")
        at = on_screen(w, &w, QPoint(w.width() - 5, w.height() / 2));

    PressLog pressed(&w);
    bool menu_shown = false;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            menu_shown = true;
            menu->close();
        }
    });
    closer.start(100);
    QVERIFY(click_at(at, button));
    QTest::qWait(700);
    if (taken) {
        QCOMPARE(pressed.count, 1);
        QCOMPARE(below.presses(), QStringList());
        QCOMPARE(menu_shown, button == 3);
    } else {
        QCOMPARE(pressed.count, 0);
        QTRY_COMPARE(
            below.presses(),
            QStringList{
                QStringLiteral("%1 %2 %3").arg(button == 1 ? 1 : 2).arg(at.x()).arg(at.y())});
        QVERIFY(!menu_shown);
    }
}

void DesktopMannersTest::resize_edge_grabs() {
    Strip strip(R"({"x": 200, "y": 300})");
    MediaWidget& w = *strip.window;
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTest::qWait(300);
    const QPoint from = on_screen(w, &w, QPoint(w.width() - 5, w.height() / 2));
    QVERIFY(xdotool({"mousemove", "--sync", QString::number(from.x()), QString::number(from.y()),
                     "mousedown", "1"}));
    QVERIFY(xdotool(
        {"mousemove", "--sync", QString::number(from.x() + 40), QString::number(from.y() + 20)}));
    QVERIFY(xdotool({"mouseup", "1"}));
    QTRY_COMPARE(x_geometry(strip_window(w)), QRect(200, 300, 790, 180));
    QTRY_COMPARE(saved(strip)["width"], 790);
}

// Two monitors side by side on one X screen; the strip stands on the right one when it goes.
void DesktopMannersTest::follows_screens_that_come_and_go() {
    auto xrandr = [](const QStringList& args) {
        QProcess tool;
        tool.start(QStringLiteral("xrandr"), args);
        return tool.waitForFinished(20000) && tool.exitCode() == 0;
    };
    if (QStandardPaths::findExecutable(QStringLiteral("xrandr")).isEmpty())
        QSKIP("xrandr is not installed (scripts/setup.sh --tests)");
    // The display is shared with the tests after this one.
    const auto back_to_one_screen = qScopeGuard([&xrandr] {
        xrandr({"--delmonitor", "right"});
        xrandr({"--delmonitor", "left"});
    });
    QVERIFY(xrandr({"--setmonitor", "left", "640/169x1024/270+0+0", "screen"}));
    QVERIFY(xrandr({"--setmonitor", "right", "640/169x1024/270+640+0", "none"}));
    QTRY_COMPARE(QGuiApplication::screens().size(), 2);

    const QByteArray settings = R"({"x": 700, "y": 200, "width": 600})";
    Strip strip(settings);
    MediaWidget& w = *strip.window;
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTRY_COMPARE(x_geometry(strip_window(w)), QRect(700, 200, 600, 180));

    // The right monitor goes: the strip comes over to the left one, as wide as it can show.
    QVERIFY(xrandr({"--delmonitor", "right"}));
    QTRY_COMPARE(QGuiApplication::screens().size(), 1);
    QTRY_COMPARE(x_geometry(strip_window(w)), QRect(40, 200, 600, 180));

    // The right one comes back: the strip stays where it was put, whole; the file was never
    // written, so the next start opens where the user left it.
    QVERIFY(xrandr({"--setmonitor", "right", "640/169x1024/270+640+0", "none"}));
    QTRY_COMPARE(QGuiApplication::screens().size(), 2);
    QTest::qWait(500);
    QCOMPARE(x_geometry(strip_window(w)), QRect(40, 200, 600, 180));
    QCOMPARE(strip.file_text(), settings);
}

void DesktopMannersTest::one_strip_per_settings_file_data() {
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QStringList>("args");
    QTest::newRow("a second start") << QByteArray(R"({"x": 300, "y": 200})") << QStringList();
    QTest::newRow("a second start while hidden")
        << QByteArray(R"({"x": 300, "y": 200, "hide_when_idle": true})") << QStringList();
    QTest::newRow("--quit") << QByteArray(R"({"x": 300, "y": 200})") << QStringList{"--quit"};
    QTest::newRow("--help") << QByteArray(R"({"x": 300, "y": 200})") << QStringList{"--help"};
    QTest::newRow("--version") << QByteArray(R"({"x": 300, "y": 200})") << QStringList{"--version"};
}

// The real program, with another program's window holding the keyboard.
void DesktopMannersTest::one_strip_per_settings_file() {
    QFETCH(QByteArray, settings);
    QFETCH(QStringList, args);
    Helper helper;
    QVERIFY(helper.start(QRect(700, 600, 400, 300)));
    Program first(settings);
    QVERIFY(first.start());
    const WId window = first.window;
    QTRY_COMPARE(x_focus(), helper.window);
    if (settings.contains("hide_when_idle")) // nothing plays: gone after five seconds
        QTRY_COMPARE_WITH_TIMEOUT(first.find_window(), WId(0), 10000);

    const auto [code, out] = first.start_again(args);
    QCOMPARE(code, 0);
    if (args == QStringList{"--quit"}) {
        QTRY_COMPARE_WITH_TIMEOUT(first.process.state(), QProcess::NotRunning, 5000);
        QCOMPARE(first.process.exitCode(), 0);
        // With none running there is nobody to ask.
        QCOMPARE(first.start_again(args).first, 1);
        return;
    }
    if (args == QStringList{"--help"} || args == QStringList{"--version"}) {
        QVERIFY2(out.startsWith(args[0] == "--help" ? "Usage: nowstrip" : "nowstrip "), out);
        // Nothing else happened: the running strip keeps its place and leaves the keyboard be.
        QTest::qWait(500);
        QCOMPARE(first.find_window(), window);
        QCOMPARE(x_focus(), helper.window);
        return;
    }
    // The running strip comes forward with the keyboard, and stays at least as long as a strip
    // that shows up for a song.
    QTRY_COMPARE(first.find_window(), window);
    QTRY_COMPARE(x_focus(), window);
    QCOMPARE(first.window_rect(), QRect(300, 200, 750, 180));
    QTest::qWait(4500);
    QCOMPARE(first.find_window(), window);
    QCOMPARE(first.process.state(), QProcess::Running);
}

void DesktopMannersTest::copies_in_two_folders_are_two_strips() {
    Program one(R"({"x": 300, "y": 200})");
    Program two(R"({"x": 300, "y": 500})");
    QVERIFY(one.start());
    QVERIFY(two.start());
    QVERIFY(one.window != two.window);
    QCOMPARE(two.window_rect(), QRect(300, 500, 750, 180));
    QCOMPARE(one.process.state(), QProcess::Running);
}

QTEST_MAIN(DesktopMannersTest)
#include "desktop_manners_test.moc"
