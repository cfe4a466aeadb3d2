// The Player submenu, hiding while nothing plays and staying on top, against a scripted backend.
#include "idle_hider.h"
#include "media_widget.h"
#include "menu_driver.h"
#include "scripted_media_service.h"
#include "shadow_button.h"
#include "window_fixture.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>

using namespace nowstrip;
using namespace nowstrip::testing;
using namespace std::chrono_literals;

namespace {

// Tests compare the saved file with this text byte for byte, so key order, spacing and number
// format all count. The adjacent raw literals join into one line with no break between them.
const QByteArray DEFAULT_FILE =
    R"({"x": 100, "y": 100, "width": 750, "height": 180, "scale": 1.0, "artist_scale": 1.0, )"
    R"("title_scale": 1.0, "opacity": 1.0, "color": "#ffffff", "font": "Segoe UI", )"
    R"("always_on_top": false})";

// The default file with further keys after the last default one.
QByteArray default_file_with(const QByteArray& members) {
    // Dropping the last byte removes the closing brace, so the text must end in exactly one.
    // Adding "click_through": true, for example, gives ..."always_on_top": false, "click_through":
    // true}.
    return DEFAULT_FILE.chopped(1) + ", " + members + "}";
}

// The session comes in by value, so only this copy gets the name and the caller's own stays as it
// was.
ScriptedSession named(ScriptedSession session, const std::string& name) {
    session.display_name = name;
    return session;
}

// Entry texts, a checked one followed by " *", separators as "-".
QStringList entries(QMenu* menu) {
    QStringList texts;
    // Texts are taken raw, so an ampersand escaped for the menu shows up here still doubled.
    for (QAction* action : menu->actions()) {
        if (action->isSeparator())
            texts << QStringLiteral("-");
        else
            texts << action->text() + (action->isChecked() ? QStringLiteral(" *") : QString());
    }
    return texts;
}

// The strip polling a scripted desktop with these sessions.
struct Fixture : WindowFixture {
    explicit Fixture(std::vector<ScriptedSession> sessions, const QByteArray& settings_text = {})
        : WindowFixture(settings_text, serving(std::move(sessions))) {}

    // Static because it runs while the base class is still being constructed, before the Fixture
    // itself exists.
    static std::shared_ptr<ScriptedMediaService> serving(std::vector<ScriptedSession> sessions) {
        auto service = std::make_shared<ScriptedMediaService>();
        service->set_sessions(std::move(sessions));
        return service;
    }
};

// Two sessions play and one is paused, so automatic choice and a pin to rhythmbox give opposite
// states. mpv is given no song texts, and the menus below are expected to list only the other two.
// Only vlc gets a display name; rhythmbox is expected under its plain id.
std::vector<ScriptedSession> three_players() {
    return {named(playing("vlc", "V", "v"), "VLC media player"), playing("mpv"),
            session("rhythmbox", Reply<PlaybackStatus>::ok(PlaybackStatus::paused),
                    Reply<MediaProperties>::ok({"R song", "R band"}))};
}

} // namespace

// Qt Test runs the private slots in order of declaration. A slot ending in _data supplies the rows
// for the test of the same name, which then runs once per row with a fresh Fixture.
class TestPlayerChoice : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void menu_entries_and_check_marks_data();
    void menu_entries_and_check_marks();
    void pin_from_the_menu_then_automatic();
    void file_bytes_data();
    void file_bytes();
    void hide_timing_data();
    void hide_timing();
    void never_hides_while_the_menu_is_open();
    void always_on_top_in_place();
};

void TestPlayerChoice::initTestCase() {
    // Start at Login writes to the user's autostart folder: a folder of the test's own.
    static QTemporaryDir config;
    // The folder is static because a QTemporaryDir deletes its directory when destroyed. As a
    // plain local it would be gone on return, while the variable still pointed at it for the later
    // tests.
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
}

void TestPlayerChoice::menu_entries_and_check_marks_data() {
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QStringList>("player");
    QTest::addColumn<QStringList>("appearance");

    // Offscreen, no program may have a key of its own.
    const QStringList switches_off{"Opacity",
                                   "Change Color...",
                                   "Always on Top",
                                   "Hide When Nothing Plays",
                                   "Tray Icon",
                                   "Hide Over Full Screen",
                                   "Shortcut (not available on this display)",
                                   "Start at Login",
                                   "Click Through (a second start turns it off)"};
    QTest::newRow("defaults") << QByteArray()
                              << QStringList{"Automatic *", "VLC media player", "rhythmbox"}
                              << switches_off;
    // The check mark moves from Automatic to the pinned player, and the order of the entries stays
    // the same.
    QTest::newRow("pinned player checked")
        << default_file_with(R"("player": "rhythmbox")")
        << QStringList{"Automatic", "VLC media player", "rhythmbox *"} << switches_off;
    // A pinned player without a session comes after the running ones, so the choice stays visible.
    // Qt reads a single & in an action's text as a mnemonic mark, so gone&co must become gone&&co
    // to be displayed as written.
    QTest::newRow("pinned player not running still shown")
        << default_file_with(R"("player": "gone&co")")
        << QStringList{"Automatic", "VLC media player", "rhythmbox", "gone&&co *"} << switches_off;
    // A number for the player and a string for the switch leave Automatic checked and hiding off,
    // just as if the keys were absent.
    QTest::newRow("wrong types read as not set")
        << default_file_with(R"("player": 5, "hide_when_idle": "yes")")
        << QStringList{"Automatic *", "VLC media player", "rhythmbox"} << switches_off;
    // This file holds just two keys, so the row also covers settings where the rest are missing.
    QTest::newRow("both switches on")
        << QByteArray(R"({"always_on_top": true, "hide_when_idle": true})")
        << QStringList{"Automatic *", "VLC media player", "rhythmbox"}
        << QStringList{"Opacity",
                       "Change Color...",
                       "Always on Top *",
                       "Hide When Nothing Plays *",
                       "Tray Icon",
                       "Hide Over Full Screen",
                       "Shortcut (not available on this display)",
                       "Start at Login",
                       "Click Through (a second start turns it off)"};
    QTest::newRow("click through on")
        << QByteArray(R"({"click_through": true})")
        << QStringList{"Automatic *", "VLC media player", "rhythmbox"}
        << QStringList{"Opacity",
                       "Change Color...",
                       "Always on Top",
                       "Hide When Nothing Plays",
                       "Tray Icon",
                       "Hide Over Full Screen",
                       "Shortcut (not available on this display)",
                       "Start at Login",
                       "Click Through (a second start turns it off) *"};
    QTest::newRow("hide over full screen on")
        << default_file_with(R"("hide_over_fullscreen": true)")
        << QStringList{"Automatic *", "VLC media player", "rhythmbox"}
        << QStringList{"Opacity",
                       "Change Color...",
                       "Always on Top",
                       "Hide When Nothing Plays",
                       "Tray Icon",
                       "Hide Over Full Screen *",
                       "Shortcut (not available on this display)",
                       "Start at Login",
                       "Click Through (a second start turns it off)"};
}

void TestPlayerChoice::menu_entries_and_check_marks() {
    QFETCH(QByteArray, settings);
    QFETCH(QStringList, player);
    QFETCH(QStringList, appearance);
    Fixture f(three_players(), settings);
    // The player list is filled by polling, so a menu opened at once could lack the players. Two
    // are awaited, not three, and the cast gives QCOMPARE the same type on both sides.
    QTRY_COMPARE_WITH_TIMEOUT(f.window->poller().players().size(), std::size_t(2), 5000);

    // A failing QCOMPARE inside the lambda records the failure but returns from the lambda only.
    // The outer QVERIFY checks the result of with_menu itself.
    QVERIFY(with_menu(*f.window, [&](QMenu* menu) {
        QCOMPARE(entries(menu),
                 (QStringList{"Layout", "Typography", "Appearance", "Player", "-", "Quit"}));
        QCOMPARE(entries(submenu(menu, "Player")), player);
        QCOMPARE(entries(submenu(menu, "Appearance")), appearance);
    }));
}

void TestPlayerChoice::pin_from_the_menu_then_automatic() {
    Fixture f(three_players());
    MediaWidget& w = *f.window;
    // With nothing pinned a playing session is chosen, which the last command below shows to be
    // vlc.
    QTRY_COMPARE_WITH_TIMEOUT(heard_state(w), PlaybackState::playing, 5000);

    QVERIFY(
        with_menu(w, [](QMenu* menu) { entry(submenu(menu, "Player"), "rhythmbox")->trigger(); }));
    // Read with no waiting, so the choice must be on disk by the time the menu helper returns.
    QCOMPARE(f.file_text(), default_file_with(R"("player": "rhythmbox")"));
    QTRY_COMPARE_WITH_TIMEOUT(heard_state(w), PlaybackState::paused, 5000);
    part<QPushButton>(w, "play")->click();
    // The log is read only after the command has gone through; otherwise its last line could still
    // be an older one.
    QVERIFY(w.poller().wait_for_commands(5000ms));
    QCOMPARE(f.service->log().back(), std::string("send play rhythmbox"));

    QVERIFY(
        with_menu(w, [](QMenu* menu) { entry(submenu(menu, "Player"), "Automatic")->trigger(); }));
    // Going back to Automatic removes the player key altogether, leaving the default bytes and no
    // empty value.
    QCOMPARE(f.file_text(), DEFAULT_FILE);
    QTRY_COMPARE_WITH_TIMEOUT(heard_state(w), PlaybackState::playing, 5000);
    part<QPushButton>(w, "play")->click();
    QVERIFY(w.poller().wait_for_commands(5000ms));
    // The same button now sends pause, and to vlc, so both the action and its target follow the
    // chosen player.
    QCOMPARE(f.service->log().back(), std::string("send pause vlc"));
}

void TestPlayerChoice::file_bytes_data() {
    QTest::addColumn<QString>("submenu");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QByteArray>("written");

    QTest::newRow("Automatic again: the default file") << "Player"
                                                       << "Automatic" << DEFAULT_FILE;
    QTest::newRow("hide: appended")
        << "Appearance"
        << "Hide When Nothing Plays" << default_file_with(R"("hide_when_idle": true)");
    // The word false occurs once in the default text, as the value of always_on_top, so replacing
    // it changes that key alone. Another false among the defaults would break this row.
    QTest::newRow("always on top: in its place")
        << "Appearance"
        << "Always on Top" << QByteArray(DEFAULT_FILE).replace("false", "true");
    QTest::newRow("click through: appended") << "Appearance"
                                             << "Click Through (a second start turns it off)"
                                             << default_file_with(R"("click_through": true)");
    // Kept by the system, never in the file: none is written.
    QTest::newRow("start at login: no file") << "Appearance"
                                             << "Start at Login" << QByteArray();
}

void TestPlayerChoice::file_bytes() {
    QFETCH(QString, submenu);
    QFETCH(QString, entry);
    QFETCH(QByteArray, written);
    // No sessions and no settings text: the Automatic entry has to exist even with no players
    // running.
    Fixture f({});
    // The fetched variables hide the helper functions of the same names, so the leading :: is
    // needed to reach the functions.
    QVERIFY(with_menu(*f.window,
                      [&](QMenu* menu) { ::entry(::submenu(menu, submenu), entry)->trigger(); }));
    QCOMPARE(f.file_text(), written);
}

void TestPlayerChoice::hide_timing_data() {
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<bool>("hides");

    // Only the pinned player counts: rhythmbox is paused, so the strip hides although vlc is
    // playing.
    QTest::newRow("on, pinned player paused while another plays")
        << QByteArray(R"({"hide_when_idle": true, "player": "rhythmbox"})") << true;
    QTest::newRow("on, automatic: something plays")
        << QByteArray(R"({"hide_when_idle": true})") << false;
    QTest::newRow("off") << QByteArray(R"({"player": "rhythmbox"})") << false;
}

void TestPlayerChoice::hide_timing() {
    QFETCH(QByteArray, settings);
    QFETCH(bool, hides);
    QElapsedTimer since_start;
    // Started before the window exists, so the measured time is never shorter than the window's
    // own. A reading below the limit therefore means it really hid too early.
    since_start.start();
    Fixture f(three_players(), settings);
    MediaWidget& w = *f.window;
    const QPoint at = w.pos();

    if (!hides) {
        // Staying visible can't be polled for, so the test waits out the whole limit plus a
        // second.
        QTest::qWait(IdleHider::IDLE_HIDE_MS + 1000);
        QVERIFY(w.isVisible());
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(!w.isVisible(), IdleHider::IDLE_HIDE_MS + 2000);
    QVERIFY2(since_start.elapsed() >= IdleHider::IDLE_HIDE_MS,
             qPrintable(QStringLiteral("hid after %1 ms").arg(since_start.elapsed())));

    // The pinned player starts: back within a tick or so, where it was.
    f.service->set_sessions({playing("vlc"), playing("rhythmbox", "R song", "R band")});
    QElapsedTimer back;
    back.start();
    QTRY_VERIFY_WITH_TIMEOUT(w.isVisible(), 2000);
    QVERIFY2(back.elapsed() < 600, "showed again later than the next tick");
    QCOMPARE(w.pos(), at);

    // Paused again: hidden 5 s after it was last seen playing, not before.
    f.service->set_sessions(three_players());
    // Timing starts once the window has heard the pause, so the delay in noticing it is not added
    // to the measured span.
    QTRY_COMPARE_WITH_TIMEOUT(heard_state(w), PlaybackState::paused, 2000);
    QElapsedTimer idle;
    idle.start();
    QTRY_VERIFY_WITH_TIMEOUT(!w.isVisible(), IdleHider::IDLE_HIDE_MS + 2000);
    // Counted from the last snapshot that said playing, up to one tick before the pause was seen.
    QVERIFY2(idle.elapsed() >= IdleHider::IDLE_HIDE_MS - 600,
             qPrintable(QStringLiteral("hid after %1 ms").arg(idle.elapsed())));
}

void TestPlayerChoice::never_hides_while_the_menu_is_open() {
    // The only session is paused from the start, so the strip is idle all the while the menu is
    // open.
    Fixture f({paused("rhythmbox")}, R"({"hide_when_idle": true})");
    MediaWidget& w = *f.window;
    QVERIFY(with_menu(w, [&](QMenu*) {
        QTest::qWait(IdleHider::IDLE_HIDE_MS + 1000);
        QVERIFY(w.isVisible());
    }));
    // Closing the menu must not hide the strip on the spot, even though the limit passed while it
    // was open.
    QVERIFY(w.isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!w.isVisible(), IdleHider::IDLE_HIDE_MS + 2000);

    // Turned off while hidden: shown again, and for good.
    w.set_hide_when_idle(false);
    // Checked without a wait: the setter itself has to show the window, not a later poll.
    QVERIFY(w.isVisible());
    QTest::qWait(IdleHider::IDLE_HIDE_MS + 500);
    QVERIFY(w.isVisible());
}

void TestPlayerChoice::always_on_top_in_place() {
    Fixture f({});
    MediaWidget& w = *f.window;
    // A position away from the default 100, 100, so that a reset to the default would show in the
    // geometry check.
    w.move(321, 234);
    const QRect before = w.geometry();
    // The setting starts out false, so the first trigger must turn it on and the second off again.
    for (bool on : {true, false}) {
        QVERIFY(with_menu(w, [](QMenu* menu) {
            entry(submenu(menu, "Appearance"), "Always on Top")->trigger();
        }));
        QCOMPARE(bool(w.windowFlags() & Qt::WindowStaysOnTopHint), on);
        QVERIFY(w.windowFlags() & Qt::FramelessWindowHint);
        // QWidget::setWindowFlags hides a visible window, so a change made that way has to show it
        // again, in the same place and still frameless.
        QVERIFY(w.isVisible());
        QCOMPARE(w.geometry(), before);
        QCOMPARE(w.settings()["always_on_top"], on);
    }
}

// The class with Q_OBJECT is declared in this .cpp, so the moc output has to be included here,
// after the declaration.
QTEST_MAIN(TestPlayerChoice)
#include "player_choice_test.moc"
