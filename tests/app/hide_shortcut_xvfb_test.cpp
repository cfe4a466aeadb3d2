// Hide Over Full Screen and the shortcut on a real X server under a window manager that reparents
// (openbox, with a compositor): the real program beside another program's window (the test's own)
// that goes full screen, keys sent through XTEST, and a shortcut another client holds already.
#include "media_widget.h"
#include "menu_driver.h"
#include "real_program.h"
#include "required_tools.h"
#include "window_fixture.h"
#include "x_tools.h"

#include <nlohmann/json.hpp>

#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QtTest>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

using namespace nowstrip;
using namespace nowstrip::testing;

namespace {

// Halves of the 1280 x 1024 screen. They have to agree with the geometry TwoMonitors hands to
// xrandr, as the test compares the full-screen cover with them.
const QRect LEFT_MONITOR(0, 0, 640, 1024);
const QRect RIGHT_MONITOR(640, 0, 640, 1024);

// xwininfo says IsViewable when the window and all its ancestors are mapped, so a hidden frame of
// the window manager counts as hidden too.
bool mapped(WId window) {
    return tool_output(QStringLiteral("xwininfo"), {"-id", QString::number(window)})
        .contains("IsViewable");
}

// The strip's text on screen, as the X server composites it: light pixels where the strip stands.
bool text_shown(const QRect& where) {
    // Grabs from the root window, not from the strip's own, so a cover lying over the strip makes
    // this false: none of the cover's colour channels (20, 40, 90) gets past 200.
    const QImage image = QGuiApplication::primaryScreen()
                             ->grabWindow(0, where.x(), where.y(), where.width(), where.height())
                             .toImage();
    int light = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            light += qRed(pixel) > 200 && qGreen(pixel) > 200 && qBlue(pixel) > 200;
        }
    return light > 50;
}

// Another program's window, in a dark colour of its own.
class Cover : public QWidget {
public:
    Cover() { setWindowTitle(QStringLiteral("cover")); }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(20, 40, 90)); }
};

// Runs an X tool that needs no answer from this process's windows.
bool run_tool(const char* tool, const QStringList& args) {
    // waitForFinished() blocks without running this thread's event loop, so a tool waiting for one
    // of the test's windows would stall until the 20 seconds are up. A tool that fails to start,
    // runs out of time or exits with a code other than 0 gives false.
    QProcess process;
    process.start(QString::fromLatin1(tool), args);
    return process.waitForFinished(20000) && process.exitCode() == 0;
}

bool activate(const QWidget& window) {
    return xdotool({"windowactivate", "--sync", QString::number(window.winId())});
}

// Two monitors side by side on the one X screen while it lives; the window manager restarts to
// learn them, and the strip is started after.
class TwoMonitors {
public:
    TwoMonitors() {
        // The manager comes last because it reads the monitors when it starts. The first monitor
        // takes the output named screen; the second is defined without one.
        ok = run_tool("xrandr", {"--setmonitor", "left", "640/170x1024/270+0+0", "screen"}) &&
             run_tool("xrandr", {"--setmonitor", "right", "640/170x1024/270+640+0", "none"}) &&
             restart_manager();
    }
    // Runs on an early return from a failed check too, and after a partly failed setup, so that
    // later rows find a single monitor.
    ~TwoMonitors() {
        run_tool("xrandr", {"--delmonitor", "right"});
        run_tool("xrandr", {"--delmonitor", "left"});
        restart_manager();
    }
    bool ok = false;

private:
    static bool restart_manager() {
        // This merely asks the running openbox to restart and returns before that is done, hence
        // the wait.
        if (!run_tool("openbox", {"--restart"}))
            return false;
        // Openbox names itself anew on the root window once it is back.
        QTest::qWait(1500);
        return !tool_output(QStringLiteral("xprop"), {"-root", "_NET_SUPPORTING_WM_CHECK"})
                    .isEmpty();
    }
};

// Presses keys, with a lock key on for the while when one is given.
bool press(const QString& keys, const QString& lock = {}) {
    if (!lock.isEmpty() && !xdotool({"key", lock}))
        return false;
    // The result is kept until the lock key has been pressed again, because a lock left on would
    // change the modifiers for later key presses. The lock is taken to be off at the start: the
    // first press turns it on, the second off.
    const bool sent = xdotool({"key", keys});
    if (!lock.isEmpty() && !xdotool({"key", lock}))
        return false;
    return sent;
}

// A key combination held by a client of the test's own, as another program would hold it.
class HeldKey {
public:
    HeldKey(xcb_keysym_t sym, uint16_t modifiers)
        : connection(xcb_connect(nullptr, nullptr)) {
        const xcb_setup_t* setup = xcb_get_setup(connection);
        // Keycodes run from 8 to 255 at most, so the count is 248 at the highest and fits the byte
        // the request takes.
        const auto count = static_cast<uint8_t>(setup->max_keycode - setup->min_keycode + 1);
        auto* mapping = xcb_get_keyboard_mapping_reply(
            connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, count), nullptr);
        if (!mapping)
            return;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(mapping);
        xcb_keycode_t code = 0;
        // The table holds keysyms_per_keycode entries for a key, beginning at min_keycode. With 7
        // entries a key and a lowest keycode of 8, index 16 belongs to 8 + 16 / 7 = 10.
        for (int i = 0; i < count * mapping->keysyms_per_keycode && code == 0; ++i)
            if (syms[i] == sym)
                code = static_cast<xcb_keycode_t>(setup->min_keycode +
                                                  i / mapping->keysyms_per_keycode);
        std::free(mapping);
        const xcb_window_t root = xcb_setup_roots_iterator(setup).data->root;
        // The checked request waits for the server's answer, so the grab is in place, or known to
        // be refused, before the constructor returns.
        xcb_generic_error_t* error = xcb_request_check(
            connection, xcb_grab_key_checked(connection, 1, root, modifiers, code,
                                             XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        // Keycode 0 means any key to the server, so a symbol found on no key must not count as
        // held even when the grab goes through.
        held = code != 0 && !error;
        std::free(error);
    }
    // The server drops a client's grabs when it disconnects. A copy would close the same
    // connection twice, so copying is ruled out.
    ~HeldKey() { xcb_disconnect(connection); }
    HeldKey(const HeldKey&) = delete;
    HeldKey& operator=(const HeldKey&) = delete;

    bool held = false;

private:
    xcb_connection_t* connection;
};

constexpr xcb_keysym_t F10 = 0xffc7;

// What the shortcut dialog showed after OK, and whether it stayed open.
struct DialogOutcome {
    bool found = false;
    bool still_open = false;
    QString refusal;
    // Kept apart from `refusal`, since a label can hold its text and still not be painted where
    // the user sees it.
    bool refusal_seen = false;
};

// Opens Appearance > Shortcut..., types `keys` in and presses OK.
DialogOutcome use_shortcut_dialog(MediaWidget& window, const QKeySequence& keys) {
    DialogOutcome outcome;
    with_menu(window, [&](QMenu* menu) {
        QAction* shortcut =
            entry(submenu(menu, QStringLiteral("Appearance")), QStringLiteral("Shortcut..."));
        if (!shortcut)
            return;
        // Armed before trigger(), so that it can fire while the modal dialog is open. It captures
        // `outcome` and `keys` by reference and must therefore run before this function returns.
        QTimer::singleShot(300, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            outcome.found = true;
            // The input field and the refusal line are found by object name ("keys", "refusal");
            // renaming them in the dialog means renaming them here.
            dialog->findChild<QKeySequenceEdit*>(QStringLiteral("keys"))->setKeySequence(keys);
            dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
            QTest::qWait(300);
            outcome.still_open = dialog->isVisible();
            if (!outcome.still_open)
                return;
            const auto* line = dialog->findChild<QLabel*>(QStringLiteral("refusal"));
            outcome.refusal = line->isVisible() ? line->text() : QString();
            // The line as the user sees it: its red ink in the dialog on screen.
            const QImage shot =
                QGuiApplication::primaryScreen()->grabWindow(dialog->winId()).toImage();
            for (int y = 0; y < shot.height() && !outcome.refusal_seen; ++y)
                for (int x = 0; x < shot.width() && !outcome.refusal_seen; ++x) {
                    const QRgb pixel = shot.pixel(x, y);
                    outcome.refusal_seen =
                        qRed(pixel) > 150 && qGreen(pixel) < 110 && qBlue(pixel) < 110;
                }
            // A refused dialog is still open here and has to be closed, or the test would stay in
            // it.
            dialog->reject();
        });
        shortcut->trigger();
    });
    return outcome;
}

} // namespace

class HideShortcutTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void full_screen_window_hides_the_strip_data();
    void full_screen_window_hides_the_strip();
    void shortcut_hides_and_shows_data();
    void shortcut_hides_and_shows();
    void shortcut_outweighs_hide_rules_for_a_while();
    void shortcut_held_elsewhere_is_refused_data();
    void shortcut_held_elsewhere_is_refused();
    void no_shortcut_under_wayland();
};

void HideShortcutTest::full_screen_window_hides_the_strip_data() {
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<bool>("two_monitors");
    QTest::addColumn<QRect>("cover_at");
    // "normal", "focus" or, for anything else, closing the cover. Rows that expect no hiding end
    // before it is used.
    QTest::addColumn<QString>("ended_by");
    QTest::addColumn<bool>("hides");
    const QByteArray on = R"({"x": 100, "y": 100, "hide_over_fullscreen": true})";
    const QRect left(40, 40, 400, 300);
    const QRect right(700, 40, 400, 300);
    QTest::newRow("over the strip, back to normal") << on << false << left << "normal" << true;
    QTest::newRow("over the strip, focus to another window")
        << on << false << left << "focus" << true;
    QTest::newRow("over the strip, closed") << on << false << left << "close" << true;
    QTest::newRow("off by default")
        << QByteArray(R"({"x": 100, "y": 100})") << false << left << "normal" << false;
    QTest::newRow("the strip's monitor of two") << on << true << left << "normal" << true;
    QTest::newRow("the other monitor") << on << true << right << "normal" << false;
}

void HideShortcutTest::full_screen_window_hides_the_strip() {
    QFETCH(QByteArray, settings);
    QFETCH(bool, two_monitors);
    QFETCH(QRect, cover_at);
    QFETCH(QString, ended_by);
    QFETCH(bool, hides);

    // Declared before the strip, so the strip object is destroyed before the monitors are taken
    // away again.
    std::unique_ptr<TwoMonitors> monitors;
    if (two_monitors) {
        monitors = std::make_unique<TwoMonitors>();
        QVERIFY(monitors->ok);
    }
    Program strip(settings);
    QVERIFY(strip.start());
    QTRY_VERIFY(mapped(strip.window));
    QTest::qWait(500);
    const QRect before = strip.window_rect();
    QVERIFY(text_shown(before));

    Cover cover;
    cover.setGeometry(cover_at);
    cover.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cover));
    QVERIFY(activate(cover));
    // Nothing happens to the strip while the window is a normal one.
    QTest::qWait(300);
    QVERIFY(mapped(strip.window));

    cover.showFullScreen();
    const QRect monitor = two_monitors && cover_at.x() >= RIGHT_MONITOR.x() ? RIGHT_MONITOR
                          : two_monitors                                    ? LEFT_MONITOR
                                         : QRect(0, 0, 1280, 1024);
    // Asks the X server, so the checks below do not pass or fail on a cover that never became full
    // screen.
    QTRY_COMPARE(x_geometry(cover.winId()), monitor);
    if (!hides) {
        QTest::qWait(1000);
        QVERIFY(mapped(strip.window));
        // On a single monitor the cover shares the screen with the strip, so visible text is asked
        // for just when the cover is on the other one.
        if (two_monitors)
            QVERIFY(text_shown(before));
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(!mapped(strip.window), 2000);

    // Outlives the block below and is shown before the clock starts, so its creation is not
    // counted in the time.
    Cover other;
    if (ended_by == QLatin1String("focus")) {
        other.setGeometry(QRect(700, 600, 300, 200));
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
    }
    // Started before the cover gives way, so the 250 ms include the test's own xwininfo calls. The
    // loop gives up after 2000 ms, and the check then reports the time reached.
    QElapsedTimer clock;
    clock.start();
    if (ended_by == QLatin1String("normal"))
        cover.showNormal();
    else if (ended_by == QLatin1String("focus"))
        QVERIFY(xdotool({"windowactivate", QString::number(other.winId())}));
    else
        cover.close();
    while (!mapped(strip.window) && clock.elapsed() < 2000)
        QTest::qWait(5);
    const qint64 took = clock.elapsed();
    QVERIFY2(took <= 250, qPrintable(QStringLiteral("shown again after %1 ms").arg(took)));
    QCOMPARE(strip.window_rect(), before);
    QTRY_VERIFY(text_shown(before));
}

void HideShortcutTest::shortcut_hides_and_shows_data() {
    QTest::addColumn<QString>("shortcut");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("lock");
    QTest::newRow("function key") << "Ctrl+Shift+F9"
                                  << "ctrl+shift+F9"
                                  << "";
    // An X key grab matches the modifier state exactly, and a lock that is on adds a bit to it.
    // Ctrl+Shift+F9 with Num Lock is another combination to the server, so the strip has to answer
    // to that one as well.
    QTest::newRow("with Num Lock on") << "Ctrl+Shift+F9"
                                      << "ctrl+shift+F9"
                                      << "Num_Lock";
    QTest::newRow("letter with Caps Lock on") << "Ctrl+Shift+K"
                                              << "ctrl+shift+k"
                                              << "Caps_Lock";
    QTest::newRow("with Scroll Lock on") << "Meta+Alt+P"
                                         << "super+alt+p"
                                         << "Scroll_Lock";
}

void HideShortcutTest::shortcut_hides_and_shows() {
    QFETCH(QString, shortcut);
    QFETCH(QString, keys);
    QFETCH(QString, lock);
    // Scroll Lock sets a modifier only on some layouts: here it does, before the strip starts.
    const bool scroll = lock == QLatin1String("Scroll_Lock");
    if (scroll)
        QVERIFY(run_tool("xmodmap", {"-e", "add mod3 = Scroll_Lock"}));
    const auto unbind = qScopeGuard([scroll] {
        if (scroll)
            run_tool("xmodmap", {"-e", "clear mod3"});
    });
    Program strip(
        QStringLiteral(R"({"x": 100, "y": 100, "shortcut": "%1"})").arg(shortcut).toUtf8());
    QVERIFY(strip.start());
    QTRY_VERIFY(mapped(strip.window));
    QTest::qWait(500);
    const QRect before = strip.window_rect();

    QVERIFY(press(keys, lock));
    QTRY_VERIFY_WITH_TIMEOUT(!mapped(strip.window), 2000);
    QTest::qWait(300);
    QVERIFY(!text_shown(before));
    QVERIFY(press(keys, lock));
    QTRY_VERIFY_WITH_TIMEOUT(mapped(strip.window), 2000);
    QCOMPARE(strip.window_rect(), before);
    QTRY_VERIFY(text_shown(before));
    // The file is the user's: the shortcut stays as written.
    QCOMPARE(strip.saved().value("shortcut", ""), shortcut.toStdString());
}

void HideShortcutTest::shortcut_outweighs_hide_rules_for_a_while() {
    Program strip(
        R"({"x": 100, "y": 100, "hide_over_fullscreen": true, "shortcut": "Ctrl+Shift+F9"})");
    QVERIFY(strip.start());
    QTRY_VERIFY(mapped(strip.window));
    Cover cover;
    cover.setGeometry(QRect(40, 40, 400, 300));
    cover.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cover));
    QVERIFY(activate(cover));
    cover.showFullScreen();
    QTRY_VERIFY_WITH_TIMEOUT(!mapped(strip.window), 2000);

    QElapsedTimer since_press;
    // Runs from before the key is sent, so the reading includes xdotool's time; the limit of 6500
    // leaves 1500 ms for that and for the polling.
    since_press.start();
    QVERIFY(press(QStringLiteral("ctrl+shift+F9")));
    QTRY_VERIFY_WITH_TIMEOUT(mapped(strip.window), 1000);
    // Still over the full-screen window for the five seconds, then out of its way again.
    while (mapped(strip.window) && since_press.elapsed() < 8000)
        QTest::qWait(20);
    QVERIFY2(since_press.elapsed() >= 5000 && since_press.elapsed() < 6500,
             qPrintable(
                 QStringLiteral("hidden again %1 ms after the press").arg(since_press.elapsed())));

    // Shown again, and hidden by the next press at once.
    QVERIFY(press(QStringLiteral("ctrl+shift+F9")));
    QTRY_VERIFY_WITH_TIMEOUT(mapped(strip.window), 1000);
    // This press falls within the five seconds, and the 1000 ms limit is too short for the timed
    // hiding to be taken for it.
    QVERIFY(press(QStringLiteral("ctrl+shift+F9")));
    QTRY_VERIFY_WITH_TIMEOUT(!mapped(strip.window), 1000);
}

void HideShortcutTest::shortcut_held_elsewhere_is_refused_data() {
    QTest::addColumn<bool>("held");
    QTest::newRow("held by another client") << true;
    // The counterpart: with no other client holding the key, the same dialog steps have to save
    // the shortcut, which ties the refusal to the grab.
    QTest::newRow("free") << false;
}

void HideShortcutTest::shortcut_held_elsewhere_is_refused() {
    QFETCH(bool, held);
    std::unique_ptr<HeldKey> other;
    if (held) {
        // Grabbed before the window exists and kept to the end of the test, with the same
        // modifiers the dialog is given.
        other = std::make_unique<HeldKey>(F10, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT);
        QVERIFY(other->held);
    }
    WindowFixture f(R"({"x": 100, "y": 100})");
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    const DialogOutcome outcome =
        use_shortcut_dialog(*f.window, QKeySequence(QStringLiteral("Ctrl+Shift+F10")));
    QVERIFY(outcome.found);
    const auto saved = nlohmann::json::parse(f.file_text().toStdString(), nullptr, false);
    if (held) {
        QVERIFY(outcome.still_open);
        QVERIFY2(outcome.refusal.contains(QStringLiteral("already in use by another program")),
                 qPrintable(outcome.refusal));
        QVERIFY(outcome.refusal_seen);
        QVERIFY(!saved.contains("shortcut"));
        return;
    }
    QVERIFY(!outcome.still_open);
    QCOMPARE(saved.value("shortcut", ""), std::string("Ctrl+Shift+F10"));
    // Taken: the key now hides the strip.
    QVERIFY(press(QStringLiteral("ctrl+shift+F10")));
    QTRY_VERIFY_WITH_TIMEOUT(!f.window->isVisible(), 2000);
}

void HideShortcutTest::no_shortcut_under_wayland() {
    // Set before the window is built, so it is in place by the time the window could read it; the
    // guard removes it for later tests.
    qputenv("XDG_SESSION_TYPE", "wayland");
    const auto restore = qScopeGuard([] { qunsetenv("XDG_SESSION_TYPE"); });
    WindowFixture f(R"({"x": 100, "y": 100})");
    QAction* found = nullptr;
    // Starts true so that a callback that never ran cannot pass the last check.
    bool enabled = true;
    QVERIFY(with_menu(*f.window, [&](QMenu* menu) {
        found = entry(submenu(menu, QStringLiteral("Appearance")),
                      QStringLiteral("Shortcut (not available under Wayland)"));
        enabled = found && found->isEnabled();
    }));
    QVERIFY(found);
    QVERIFY(!enabled);
}

// A main of its own, so that missing tools end the program with their own exit code before any
// test runs.
int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (const int code = missing_tools_exit_code(
            {"xdotool", "xwininfo", "xrandr", "xmodmap", "openbox", "xprop"}))
        return code;
    HideShortcutTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "hide_shortcut_xvfb_test.moc"
