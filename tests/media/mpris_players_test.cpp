/*
 * Plays generated tones in VLC and mpv on a D-Bus daemon of the test's own and checks what a
 * MediaWorker reports about them. initTestCase brings up the bus, the players, the observer's
 * subscription and the worker, in that order. From then on snapshots collect in `received` and the
 * arrival times of PropertiesChanged signals in `signalled_at`, timed on one clock. The test
 * functions run in declaration order and build on each other: each one after the first relies on
 * the track and playback state left in VLC.
 */
#include "media_worker.h"
#include "mpris_names.h"
#include "platform_media_service.h"
#include "private_bus.h"
#include "required_tools.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <unistd.h>

using namespace nowstrip;
using namespace nowstrip::testing;

namespace {

// Accents, a dash, Japanese, Chinese and an emoji that needs a surrogate pair in a QString: the
// title must survive the sox arguments, the file's tag, VLC and D-Bus unchanged.
const QString VLC_TITLE = QStringLiteral("Déjà Vu – 夜に駆ける 测试 🎵");
const QString VLC_ARTIST = QStringLiteral("Beyoncé");
const QString VLC_NEXT_TITLE = QStringLiteral("Second Track");
const QString MPV_TITLE = QStringLiteral("Never Shown");
const QString VLC_NAME = MPRIS_PREFIX + QStringLiteral("vlc");
const QString PROPERTIES = QStringLiteral("org.freedesktop.DBus.Properties");

// A connection of the test's own: what a user does in the player, and what VLC signals.
QDBusConnection& observer() {
    // Opened on the first call, which must come after bus.start(): the session bus address is read
    // from the environment that start() sets.
    static auto connection =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("observer"));
    return connection;
}

const QStringList TOOLS = {QStringLiteral("dbus-daemon"), QStringLiteral("cvlc"),
                           QStringLiteral("mpv"), QStringLiteral("sox")};

} // namespace

// Real players on a private bus: VLC is shown and commanded, mpv is never shown.
class TestMprisPlayers : public QObject {
    Q_OBJECT
public Q_SLOTS:
    void vlc_signalled(const QDBusMessage&) { signalled_at.push_back(clock.elapsed()); }

private Q_SLOTS:
    void initTestCase();
    void shows_vlc_and_never_mpv();
    void changes_made_in_vlc_reach_the_next_tick_data();
    void changes_made_in_vlc_reach_the_next_tick();
    void pause_reaches_vlc();
    void exited_player_leaves_the_next_tick();

private:
    // False if sox fails or takes over 30 s.
    bool make_tone(const QString& file, const QString& title, const QString& artist);
    // Empty when VLC gives no usable answer, so a polling caller simply tries again.
    QString vlc_status();

    std::vector<qint64> signalled_at; // on `clock`
    QElapsedTimer clock;
    // Grows in step with `received`: index i in both belongs to the same snapshot.
    std::vector<qint64> received_at; // on `clock`
    // Declared before the players, so it is destroyed after them and the daemon outlives its
    // clients.
    PrivateBus bus;
    ChildProcess vlc;
    ChildProcess mpv;
    std::unique_ptr<MediaWorker> worker;
    std::vector<NowPlaying> received;
};

bool TestMprisPlayers::make_tone(const QString& file, const QString& title, const QString& artist) {
    QProcess sox;
    // `-n` means no input file: the synth effect makes the sound. `--comment` replaces sox's
    // default comment and `--add-comment` appends, so the file carries just these two tags. The 60
    // s of tone outlast the longest single wait here, 20 s.
    sox.start(QStringLiteral("sox"),
              {"-n", "-r", "44100", "-c", "2", "--comment", "TITLE=" + title, "--add-comment",
               "ARTIST=" + artist, file, "synth", "60", "sine", "440", "vol", "0.1"});
    return sox.waitForFinished(30000) && sox.exitCode() == 0;
}

QString TestMprisPlayers::vlc_status() {
    // Read from VLC itself, not through the code under test.
    auto message =
        QDBusMessage::createMethodCall(VLC_NAME, MPRIS_PATH, PROPERTIES, QStringLiteral("Get"));
    message << MPRIS_PLAYER << QStringLiteral("PlaybackStatus");
    const auto reply = observer().call(message, QDBus::Block, 2000);
    if (reply.arguments().size() != 1)
        return {};
    // Get wraps the value in a variant, hence the two steps. An error reply may also hold one
    // argument, its text; the cast then gives an empty QDBusVariant and the result is an empty
    // string.
    return qvariant_cast<QDBusVariant>(reply.arguments().first()).variant().toString();
}

void TestMprisPlayers::initTestCase() {
    QVERIFY2(bus.start(), qPrintable(bus.error()));
    const QDir dir(bus.directory());
    const QString media = dir.filePath(QStringLiteral("media"));
    QVERIFY(dir.mkpath(media));
    // Under root VLC runs as another user, who must be able to enter this directory and read its
    // two files. mpv keeps the test's own user, so its file needs no such change.
    QFile::setPermissions(media, QFile::permissions(media) | QFile::ReadOther | QFile::ExeOther);
    const QString vlc_file = media + QStringLiteral("/vlc.ogg");
    const QString vlc_next_file = media + QStringLiteral("/vlc2.ogg");
    const QString mpv_file = media + QStringLiteral("/mpv.ogg");
    QVERIFY(make_tone(vlc_file, VLC_TITLE, VLC_ARTIST));
    QVERIFY(make_tone(vlc_next_file, VLC_NEXT_TITLE, VLC_ARTIST));
    QFile::setPermissions(vlc_next_file, QFile::permissions(vlc_next_file) | QFile::ReadOther);
    QVERIFY(make_tone(mpv_file, MPV_TITLE, QStringLiteral("Hidden")));
    QFile::setPermissions(vlc_file, QFile::permissions(vlc_file) | QFile::ReadOther);

    // Both players inherit this environment, so neither finds a desktop display to open a window
    // on.
    qunsetenv("DISPLAY");
    qunsetenv("WAYLAND_DISPLAY");
    const QString home = dir.filePath(QStringLiteral("home"));
    QVERIFY(dir.mkpath(home));
    // mpv joins the bus first: it would be shown if the ignore rule did not drop it.
    QVERIFY(mpv.start(QStringLiteral("env"), {"HOME=" + home, "mpv", "--no-video", "--ao=null",
                                              "--no-terminal", "--loop-playlist=inf", mpv_file}));
    // start() returns once the process is launched, not once mpv is on the bus; this gives it time
    // to get there before VLC.
    QTest::qWait(1500);

    QStringList vlc_command = {"HOME=" + home, "XDG_RUNTIME_DIR=" + home,
                               "cvlc",         "--no-video",
                               "--aout=dummy", "--loop",
                               vlc_file,       vlc_next_file};
    QString program = QStringLiteral("env");
    if (geteuid() == 0) {
        // VLC refuses to run as root.
        QVERIFY(QProcess::execute(QStringLiteral("chown"), {"65534:65534", home}) == 0);
        // The full command becomes setpriv, its options, env, the variables, then cvlc. setpriv
        // and env each replace themselves with the next program, so no extra parent process stays
        // between the test and the player.
        vlc_command =
            QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", "env"} + vlc_command;
        program = QStringLiteral("setpriv");
    }
    QVERIFY(vlc.start(program, vlc_command));

    QVERIFY(observer().connect(QString(), MPRIS_PATH, PROPERTIES,
                               QStringLiteral("PropertiesChanged"), this,
                               SLOT(vlc_signalled(QDBusMessage))));
    clock.start();
    worker = std::make_unique<MediaWorker>(make_platform_media_service());
    // With `this` as context the lambda runs in the test's thread, even if the worker emits from
    // another one, so the vectors need no lock. Queued snapshots arrive only while the event loop
    // runs, as it does inside the QTRY macros.
    connect(worker.get(), &MediaWorker::data_signal, this, [this](const NowPlaying& s) {
        received.push_back(s);
        received_at.push_back(clock.elapsed());
    });
    worker->start();
}

void TestMprisPlayers::shows_vlc_and_never_mpv() {
    // The emptiness check must stay first, as back() on an empty vector is undefined.
    QTRY_VERIFY_WITH_TIMEOUT(!received.empty() &&
                                 received.back().status == PlaybackState::playing &&
                                 received.back().title == VLC_TITLE,
                             20000);
    QCOMPARE(received.back().artist, VLC_ARTIST);
    // Looks at every snapshot so far, including those from before VLC's title appeared, when mpv
    // was already running.
    for (const auto& s : received)
        QVERIFY2(s.title != MPV_TITLE, "mpv was shown");
}

void TestMprisPlayers::changes_made_in_vlc_reach_the_next_tick_data() {
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("title");
    QTest::addColumn<PlaybackState>("status");
    // The order matters: the rows start from the first track playing, pause it, resume it and move
    // on. The last row leaves the second track playing, which pause_reaches_vlc expects.
    QTest::newRow("pause") << "Pause" << VLC_TITLE << PlaybackState::paused;
    QTest::newRow("play") << "Play" << VLC_TITLE << PlaybackState::playing;
    QTest::newRow("next track") << "Next" << VLC_NEXT_TITLE << PlaybackState::playing;
}

void TestMprisPlayers::changes_made_in_vlc_reach_the_next_tick() {
    QFETCH(QString, method);
    QFETCH(QString, title);
    QFETCH(PlaybackState, status);
    // Made in VLC, not through the strip: only VLC's own signal can tell the strip.
    const auto called_at = clock.elapsed();
    observer().call(QDBusMessage::createMethodCall(VLC_NAME, MPRIS_PATH, MPRIS_PLAYER, method),
                    QDBus::Block, 2000);
    QTRY_VERIFY_WITH_TIMEOUT(received.back().title == title && received.back().status == status,
                             5000);
    // Snapshots from before the call must not count: the "play" row looks for the first title
    // playing, which was also received before the "pause" row. The first match at or after
    // `called_at` wins, and -1 means none found yet.
    qint64 shown_at = -1;
    for (std::size_t i = 0; i < received.size() && shown_at < 0; ++i) {
        if (received_at[i] >= called_at && received[i].title == title &&
            received[i].status == status)
            shown_at = received_at[i];
    }
    const auto signal = std::find_if(signalled_at.begin(), signalled_at.end(),
                                     [&](qint64 at) { return at >= called_at; });
    QVERIFY(signal != signalled_at.end());
    // VLC may pass through a transient state first (Stopped between tracks): allow for it, one
    // tick (0.25 s) and the tick's own time.
    qInfo("%s: shown %lld ms after VLC's first signal", qPrintable(method), shown_at - *signal);
    // For example, a signal at 5120 ms and a matching snapshot at 5340 ms give 220, which passes;
    // 1001 would fail.
    QVERIFY2(shown_at - *signal <= 1000, "the strip lagged behind VLC's signal");
}

void TestMprisPlayers::pause_reaches_vlc() {
    worker->send_command(QStringLiteral("pause"));
    // Checked at both ends: VLC itself must have paused, and the worker must then report it.
    QTRY_COMPARE_WITH_TIMEOUT(vlc_status(), QStringLiteral("Paused"), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(received.back().status, PlaybackState::paused, 5000);
    QCOMPARE(received.back().title, VLC_NEXT_TITLE);
}

void TestMprisPlayers::exited_player_leaves_the_next_tick() {
    vlc.stop();
    // Only the ignored mpv is left: the default snapshot, and the ticks go on.
    QTRY_COMPARE_WITH_TIMEOUT(received.back(), NowPlaying(), 5000);
    const auto count = received.size();
    // Two more snapshots must come although nothing changes, which shows that the worker did not
    // stall when its player vanished.
    QTRY_VERIFY_WITH_TIMEOUT(received.size() >= count + 2, 5000);
    QCOMPARE(received.back(), NowPlaying());
    worker->stop();
}

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    // Checked before the test object exists, so nothing is started when a tool is missing.
    if (const int code = missing_tools_exit_code(TOOLS))
        return code;
    TestMprisPlayers test;
    return QTest::qExec(&test, argc, argv);
}

#include "mpris_players_test.moc"
