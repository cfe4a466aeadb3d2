// End to end under a real X server: real VLC and Audacious on a private bus, the paused one pinned
// from the menu by keyboard, and PLAY / PAUSE clicked with real pointer input.
#include "marquee_label.h"
#include "media_widget.h"
#include "mpris_names.h"
#include "private_bus.h"
#include "required_tools.h"
#include "shadow_button.h"
#include "strip_parts.h"
#include "x_tools.h"

#include <nlohmann/json.hpp>

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <fstream>
#include <unistd.h>

using namespace nowstrip;
using namespace nowstrip::testing;

namespace {

// make_tone writes these titles into the files' tags, so the title row alone tells which of the
// two players the strip is showing.
const QString VLC_TITLE = QStringLiteral("VLC tone");
const QString AUDACIOUS_TITLE = QStringLiteral("Audacious tone");
const QString VLC_NAME = MPRIS_PREFIX + QStringLiteral("vlc");
const QString AUDACIOUS_NAME = MPRIS_PREFIX + QStringLiteral("audacious");

const QStringList TOOLS = {"dbus-daemon", "cvlc", "audacious", "sox", "xdotool", "setpriv"};

// The test's own view of the players, apart from the code under test.
QDBusConnection& observer() {
    // Connected at the first call and kept from then on. The first call must come after
    // initTestCase has started the private bus.
    static auto connection =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("observer"));
    return connection;
}

QString status_of(const QString& name) {
    // Asks the player directly and waits at most two seconds. A failed call ends as an empty
    // string, which matches no status, so the retrying comparisons simply ask again.
    auto message = QDBusMessage::createMethodCall(
        name, MPRIS_PATH, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    message << MPRIS_PLAYER << QStringLiteral("PlaybackStatus");
    const auto reply = observer().call(message, QDBus::Block, 2000);
    if (reply.arguments().size() != 1)
        return {};
    // Get wraps the value in a D-Bus variant, so it is unwrapped twice: first to the QDBusVariant,
    // then to the string inside.
    return qvariant_cast<QDBusVariant>(reply.arguments().first()).variant().toString();
}

bool on_bus(const QString& name) {
    return observer().interface()->isServiceRegistered(name).value();
}

bool run(const QString& program, const QStringList& args) {
    QProcess process;
    process.start(program, args);
    // A program that does not start, crashes, exits with another code than 0 or takes over thirty
    // seconds gives false.
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

bool make_tone(const QString& file, const QString& title) {
    // With -n there is no input: synth makes two minutes of a 440 Hz sine at a tenth of full
    // volume. The first comment replaces sox's default one, the second is added to it.
    return run(QStringLiteral("sox"),
               {"-n", "-r", "44100", "-c", "2", "--comment", "TITLE=" + title, "--add-comment",
                "ARTIST=Tester", file, "synth", "120", "sine", "440", "vol", "0.1"});
}

// Audacious serves MPRIS through a plugin that is off by default, and has no silent output but
// SDL's dummy driver: switch both on in the plugin registry its first start writes.
bool prepare_audacious(const QString& config) {
    const QString registry = config + QStringLiteral("/audacious/plugin-registry");
    ChildProcess first;
    if (!first.start(QStringLiteral("audacious"), {"-H"}))
        return false;
    QElapsedTimer clock;
    clock.start();
    while (!QFile::exists(registry) && clock.elapsed() < 15000)
        QTest::qWait(100);
    // That the registry exists does not mean it is complete, and a running Audacious could write
    // over the edit. So it is ended and waited for before the file is read.
    first.process.terminate();
    first.process.waitForFinished(10000);
    QFile file(registry);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    file.close();
    // The last header line seen; the "enabled" lines after it belong to that plugin. After "output
    // /.../sdlout.so" the line becomes "enabled 1", after any other output header "enabled 0". The
    // two wanted plugins are tested first, or sdlout.so, itself an output, would be switched off
    // with the rest.
    QString block;
    static const QRegularExpression HEADER(QStringLiteral("^[a-z]+ /"));
    for (QString& line : lines) {
        if (HEADER.match(line).hasMatch())
            block = line;
        else if (line.startsWith(QLatin1String("enabled ")) &&
                 (block.endsWith(QLatin1String("/mpris2.so")) ||
                  block.endsWith(QLatin1String("/sdlout.so"))))
            line = QStringLiteral("enabled 1");
        else if (line.startsWith(QLatin1String("enabled ")) &&
                 block.startsWith(QLatin1String("output ")))
            line = QStringLiteral("enabled 0");
    }
    // Split and joined on the same character, so untouched lines go back as they were. An empty
    // registry writes nothing and counts as a failure.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(lines.join(QLatin1Char('\n')).toUtf8()) > 0;
}

// Exceptions are off for the parse: a missing or broken file gives a discarded value instead of a
// throw here.
nlohmann::json read_json(const QString& path) {
    std::ifstream in(path.toStdString());
    return nlohmann::json::parse(in, nullptr, false);
}

} // namespace

// The bus and both players are started once, in initTestCase, and serve both tests. Members are
// destroyed in reverse order, so the players go before the bus they are connected to.
class PlayerPinXvfbTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void pin_the_paused_player_and_command_it();
    void always_on_top_keeps_the_window_in_place();

private:
    bool click(QWidget* widget);

    PrivateBus bus;
    ChildProcess vlc;
    ChildProcess audacious;
    // Shared by both tests: the second window starts with the settings the first one saved.
    QTemporaryDir dir;
};

void PlayerPinXvfbTest::initTestCase() {
    QVERIFY2(bus.start(), qPrintable(bus.error()));
    const QDir base(bus.directory());
    const QString media = base.filePath(QStringLiteral("media"));
    const QString home = base.filePath(QStringLiteral("home"));
    QVERIFY(base.mkpath(media) && base.mkpath(home));
    // Under root, VLC runs as user 65534 and reaches its file only through the rights of others:
    // read and enter on the folder, read on the file. Audacious keeps the test's own user and
    // needs neither.
    QFile::setPermissions(media, QFile::permissions(media) | QFile::ReadOther | QFile::ExeOther);
    const QString vlc_file = media + QStringLiteral("/vlc.ogg");
    const QString audacious_file = media + QStringLiteral("/audacious.ogg");
    QVERIFY(make_tone(vlc_file, VLC_TITLE));
    QVERIFY(make_tone(audacious_file, AUDACIOUS_TITLE));
    QFile::setPermissions(vlc_file, QFile::permissions(vlc_file) | QFile::ReadOther);

    // The players need no display: keep them off the test's X server.
    const QByteArray display = qgetenv("DISPLAY");
    qunsetenv("DISPLAY");
    // Child processes inherit the environment as it is when they start, so all of this is set
    // before the first player. The players' settings land in the bus's folder instead of the
    // user's own, and prepare_audacious looks for the registry under this same config path.
    qputenv("HOME", home.toUtf8());
    qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_RUNTIME_DIR", home.toUtf8());
    qputenv("SDL_AUDIODRIVER", "dummy");

    // The loop keeps VLC playing however long the tests take; the last checks of the pin test
    // depend on that.
    QStringList vlc_command = {"cvlc", "--no-video", "--aout=dummy", "--loop", vlc_file};
    QString program = QStringLiteral("env");
    if (geteuid() == 0) {
        // VLC refuses to run as root.
        QVERIFY(QProcess::execute(QStringLiteral("chown"), {"65534:65534", home}) == 0);
        // The home, still empty, now belongs to 65534, so VLC can write there under its new id.
        // Here env becomes the command that setpriv runs.
        vlc_command =
            QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", "env"} + vlc_command;
        program = QStringLiteral("setpriv");
    }
    QVERIFY(vlc.start(program, vlc_command));
    // The name can appear before playback begins, so the two are awaited one after the other.
    QTRY_VERIFY_WITH_TIMEOUT(on_bus(VLC_NAME), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(status_of(VLC_NAME), QStringLiteral("Playing"), 10000);

    // Joins after VLC, so the menu lists it second; paused before the strip starts.
    QVERIFY(prepare_audacious(home + QStringLiteral("/config")));
    QVERIFY(audacious.start(QStringLiteral("audacious"), {"-H", audacious_file}));
    QTRY_VERIFY_WITH_TIMEOUT(on_bus(AUDACIOUS_NAME), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(status_of(AUDACIOUS_NAME), QStringLiteral("Playing"), 10000);
    // Sent only once it plays, as a Pause before playback would leave nothing paused. The reply is
    // not looked at: the status polled next shows whether it worked.
    observer().call(QDBusMessage::createMethodCall(AUDACIOUS_NAME, MPRIS_PATH, MPRIS_PLAYER,
                                                   QStringLiteral("Pause")),
                    QDBus::Block, 2000);
    QTRY_COMPARE_WITH_TIMEOUT(status_of(AUDACIOUS_NAME), QStringLiteral("Paused"), 5000);
    // Put back once both players run, since xdotool needs the display from here on.
    qputenv("DISPLAY", display);
}

// True means only that xdotool ran through. What the click brings about has to be awaited by the
// caller.
bool PlayerPinXvfbTest::click(QWidget* widget) {
    const QPoint at = widget->mapToGlobal(widget->rect().center());
    return xdotool(
        {"mousemove", "--sync", QString::number(at.x()), QString::number(at.y()), "click", "1"});
}

void PlayerPinXvfbTest::pin_the_paused_player_and_command_it() {
    // The folder is still empty, so settings.json turning up further down is the sign that the
    // choice was saved.
    MediaWidget window(dir.path());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_COMPARE_WITH_TIMEOUT(row(window, "title")->shown_text(), VLC_TITLE, 10000);
    // Both must be known before the menu opens, or the second Down would have no Audacious to land
    // on.
    QTRY_COMPARE_WITH_TIMEOUT(window.poller().players().size(), std::size_t(2), 5000);

    // Right-click, then by keyboard: Up wraps to Quit, Up again to Player, Right opens it on
    // "Automatic"; the second player below it is Audacious. One xdotool run, as the menu holds
    // this thread until it closes. On the title's text, where the strip takes the mouse.
    const QPoint at =
        row(window, "title")->mapToGlobal(QPoint(5, row(window, "title")->height() / 2));
    QVERIFY(xdotool({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y()),
                     "click", "3", "sleep", "0.7", "key", "Up", "Up", "Right", "sleep", "0.5",
                     "key", "Down", "Down", "Return"}));
    const QString file = dir.filePath(QStringLiteral("settings.json"));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(file), 5000);
    // Stored without MPRIS_PREFIX: the short name, not the whole bus name.
    QCOMPARE(read_json(file)["player"], "audacious");

    QTRY_COMPARE_WITH_TIMEOUT(row(window, "title")->shown_text(), AUDACIOUS_TITLE, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(part<QPushButton>(window, "play")->text(), QStringLiteral("PLAY"),
                              5000);

    QVERIFY(click(part<QPushButton>(window, "play")));
    // The player's own answer shows that the command arrived, the button's text that the strip
    // heard of the change.
    QTRY_COMPARE_WITH_TIMEOUT(status_of(AUDACIOUS_NAME), QStringLiteral("Playing"), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(part<QPushButton>(window, "play")->text(), QStringLiteral("PAUSE"),
                              5000);
    // Both players play now, so playing no longer tells them apart: the pin has to hold Audacious
    // in the row.
    QCOMPARE(row(window, "title")->shown_text(), AUDACIOUS_TITLE);

    QVERIFY(click(part<QPushButton>(window, "play")));
    QTRY_COMPARE_WITH_TIMEOUT(status_of(AUDACIOUS_NAME), QStringLiteral("Paused"), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(part<QPushButton>(window, "play")->text(), QStringLiteral("PLAY"),
                              5000);
    // VLC played on throughout, never commanded.
    QCOMPARE(status_of(VLC_NAME), QStringLiteral("Playing"));
    // One paused and VLC playing is the state in which the strip showed VLC before the pin.
    QCOMPARE(row(window, "title")->shown_text(), AUDACIOUS_TITLE);
}

void PlayerPinXvfbTest::always_on_top_keeps_the_window_in_place() {
    MediaWidget window(dir.path());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.move(260, 330);
    QTRY_COMPARE(window.geometry(), QRect(260, 330, window.width(), 180));
    const QRect before = window.geometry();
    for (bool on : {true, false}) {
        // The native window is made anew with the new flags.
        window.set_always_on_top(on);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(bool(window.windowFlags() & Qt::WindowStaysOnTopHint), on);
        // A late move by the window system gets time to show; compared at once, the old place
        // could still be reported.
        QTest::qWait(300);
        QCOMPARE(window.geometry(), before);
        QCOMPARE(read_json(dir.filePath(QStringLiteral("settings.json")))["always_on_top"], on);
    }
}

int main(int argc, char* argv[]) {
    // Checked before QApplication, which needs a display, so a missing tool ends the run with its
    // own exit code.
    if (const int code = missing_tools_exit_code(TOOLS))
        return code;
    QApplication app(argc, argv);
    PlayerPinXvfbTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "player_pin_xvfb_test.moc"
