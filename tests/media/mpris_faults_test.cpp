#include "category_log.h"
#include "media_worker.h"
#include "mpris_media_service.h"
#include "private_bus.h"
#include "required_tools.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <algorithm>
#include <map>
#include <unistd.h>

using namespace nowstrip;
using namespace nowstrip::testing;

using namespace std::chrono_literals;

namespace {

// The safety net sped up, so that a test sees it act within a second or two.
constexpr MprisTiming QUICK_NET{200ms, 1000ms, 200ms, 1000ms, 750ms};

void tell(ChildProcess& player, const QByteArray& line) {
    player.process.write(line + '\n');
    player.process.waitForBytesWritten(1000);
}

QString shown_title(SessionManager& manager) {
    const auto snapshot = MediaWorker::read_snapshot(manager);
    return snapshot ? snapshot->title : QStringLiteral("<no snapshot>");
}

// "title status", or what the tick would emit instead.
QString shown(SessionManager& manager) {
    const auto snapshot = MediaWorker::read_snapshot(manager);
    return snapshot
               ? snapshot->title + QLatin1Char(' ') + QLatin1String(status_word(snapshot->status))
               : QStringLiteral("<no snapshot>");
}

// This process's resident memory, in MiB.
double resident_mib() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const auto pages = statm.readAll().split(' ').value(1).toDouble();
    return pages * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Collects the snapshots that reach this thread.
class Receiver : public QObject {
public:
    explicit Receiver(MediaWorker& worker) {
        connect(&worker, &MediaWorker::data_signal, this,
                [this](const NowPlaying& s) { received.push_back(s); });
    }
    QString last() const {
        return received.empty() ? QStringLiteral("<none>")
                                : received.back().title + QLatin1Char(' ') +
                                      QLatin1String(status_word(received.back().status));
    }
    std::vector<NowPlaying> received;
};

} // namespace

// The MPRIS backend against players of our own on a private bus, misbehaving on request.
class TestMprisFaults : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void reads_a_well_behaved_player();
    void lists_by_join_order_without_the_mirror();
    void command_reaches_the_player();
    void malformed_replies_data();
    void malformed_replies();
    void huge_title_passes();
    void follows_changes_made_in_the_player_data();
    void follows_changes_made_in_the_player();
    void never_answering_players_cost_nothing();
    void player_vanishing_between_signal_and_read();
    void two_names_on_one_connection();
    void bus_daemon_restarted();

    void late_reread_keeps_the_shown_player_data();
    void late_reread_keeps_the_shown_player();
    void slow_player_is_shown_as_it_signals_data();
    void slow_player_is_shown_as_it_signals();
    void flood_under_one_name_among_many_players();
    void bus_up_after_start();
    void pin_follows_an_instance_restart();

private:
    ChildProcess& player(const QStringList& args, int timeout_ms = 10000);
    // Every line the player printed so far.
    const QByteArrayList& said(ChildProcess& player);
    int calls(ChildProcess& player, const QByteArray& method);

    PrivateBus bus;
    std::shared_ptr<MediaService> service;
    std::vector<std::unique_ptr<ChildProcess>> players;
    std::map<const ChildProcess*, QByteArrayList> transcripts;
};

ChildProcess& TestMprisFaults::player(const QStringList& args, int timeout_ms) {
    players.push_back(std::make_unique<ChildProcess>());
    auto& child = *players.back();
    if (!child.start(QStringLiteral(FAKE_PLAYER), args, "ready", timeout_ms))
        qFatal("fake player did not start");
    return child;
}

const QByteArrayList& TestMprisFaults::said(ChildProcess& player) {
    auto& lines = transcripts[&player];
    while (player.process.canReadLine())
        lines << player.process.readLine().trimmed();
    return lines;
}

int TestMprisFaults::calls(ChildProcess& player, const QByteArray& method) {
    return static_cast<int>(said(player).count("called " + method));
}

void TestMprisFaults::initTestCase() {
    QVERIFY2(bus.start(), qPrintable(bus.error()));
}

void TestMprisFaults::init() {
    // A mirror of its own for each case: its first manager waits until the players there have
    // been read once.
    service = std::make_shared<MprisMediaService>(QUICK_NET);
    QVERIFY(service->available());
}

void TestMprisFaults::cleanup() {
    QVERIFY(service->stop(2000ms));
    players.clear();
    transcripts.clear();
    // Wait until the names are gone, so each case starts on an empty bus.
    MprisMediaService probe(QUICK_NET);
    const auto empty = [&] {
        const auto manager = probe.request_manager();
        return manager && manager->sessions().value.empty();
    };
    QTRY_VERIFY_WITH_TIMEOUT(empty(), 5000);
    QVERIFY(probe.stop(2000ms));
}

void TestMprisFaults::reads_a_well_behaved_player() {
    player({"--name", "chromium.instance77", "--title", "Déjà Vu 🎵", "--artist", "Beyoncé"});
    auto manager = service->request_manager();
    QVERIFY(manager);
    auto listed = manager->sessions();
    QCOMPARE(listed.status, CallStatus::ok);
    QCOMPARE(listed.value.size(), std::size_t(1));
    QCOMPARE(listed.value.front()->app_id().value, std::string("chromium.instance77"));

    const auto snapshot = MediaWorker::read_snapshot(*manager);
    QVERIFY(snapshot);
    QCOMPARE(snapshot->title, QStringLiteral("Déjà Vu 🎵"));
    QCOMPARE(snapshot->artist, QStringLiteral("Beyoncé"));
    QCOMPARE(snapshot->status, PlaybackState::playing);
}

void TestMprisFaults::lists_by_join_order_without_the_mirror() {
    player({"--name", "zeta", "--status", "Paused", "--title", "joined first"});
    player({"--name", "alpha", "--status", "Paused", "--title", "joined last"});
    player({"--name", "playerctld", "--status", "Playing", "--title", "mirror"});
    auto manager = service->request_manager();
    auto listed = manager->sessions();
    QCOMPARE(listed.value.size(), std::size_t(2));
    QCOMPARE(listed.value[0]->app_id().value, std::string("zeta"));
    QCOMPARE(listed.value[1]->app_id().value, std::string("alpha"));
    // Nothing plays (the mirror does not count): the last to join is shown.
    QCOMPARE(MediaWorker::read_snapshot(*manager)->title, QStringLiteral("joined last"));
}

void TestMprisFaults::command_reaches_the_player() {
    player({"--name", "vlc", "--status", "Playing"});
    auto manager = service->request_manager();
    MediaWorker worker(service);
    worker.send_command(QStringLiteral("pause"));
    // The player's own signal brings the new status into the mirror.
    QTRY_COMPARE_WITH_TIMEOUT(MediaWorker::read_snapshot(*manager)->status, PlaybackState::paused,
                              3000);
    worker.send_command(QStringLiteral("play"));
    QTRY_COMPARE_WITH_TIMEOUT(MediaWorker::read_snapshot(*manager)->status, PlaybackState::playing,
                              3000);
}

void TestMprisFaults::malformed_replies_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("artist");
    QTest::addColumn<PlaybackState>("status");
    QTest::newRow("wrong types") << "wrong-types"
                                 << "Unknown"
                                 << "Unknown" << PlaybackState::idle;
    QTest::newRow("no variant") << "bare"
                                << "Waiting..."
                                << "Desktop" << PlaybackState::idle;
    QTest::newRow("no such properties") << "no-properties"
                                        << "Waiting..."
                                        << "Desktop" << PlaybackState::idle;
}

void TestMprisFaults::malformed_replies() {
    QFETCH(QString, mode);
    QFETCH(QString, title);
    QFETCH(QString, artist);
    QFETCH(PlaybackState, status);
    player({"--name", "odd", "--mode", mode});
    auto manager = service->request_manager();
    const auto snapshot = MediaWorker::read_snapshot(*manager);
    QVERIFY(snapshot);
    QCOMPARE(snapshot->title, title);
    QCOMPARE(snapshot->artist, artist);
    QCOMPARE(snapshot->status, status);
}

void TestMprisFaults::huge_title_passes() {
    player({"--name", "big", "--mode", "huge-title"});
    auto manager = service->request_manager();
    const auto snapshot = MediaWorker::read_snapshot(*manager);
    QVERIFY(snapshot);
    QCOMPARE(snapshot->title.size(), qsizetype(1 << 20));
}

void TestMprisFaults::follows_changes_made_in_the_player_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("within_ms");
    // Changes that come with their values, or only as invalidated, are read at once; a player
    // that never signals is caught by the safety net.
    QTest::newRow("signals values") << "normal" << 1000;
    QTest::newRow("only invalidates") << "invalidate-only" << 1000;
    QTest::newRow("never signals") << "no-signals" << 3000;
}

void TestMprisFaults::follows_changes_made_in_the_player() {
    QFETCH(QString, mode);
    QFETCH(int, within_ms);
    auto& changing = player({"--name", "changing", "--mode", mode, "--title", "before"});
    auto manager = service->request_manager();
    QCOMPARE(shown_title(*manager), QStringLiteral("before"));
    tell(changing, "title after");
    tell(changing, "status Paused");
    QTRY_COMPARE_WITH_TIMEOUT(shown_title(*manager), QStringLiteral("after"), within_ms);
    QTRY_COMPARE_WITH_TIMEOUT(MediaWorker::read_snapshot(*manager)->status, PlaybackState::paused,
                              within_ms);
}

void TestMprisFaults::never_answering_players_cost_nothing() {
    // Joined before the playing one: under polling each cost half a second per tick and click.
    player({"--name", "frozen", "--mode", "silent", "--count", "5"});
    auto& playing = player({"--name", "good", "--status", "Playing", "--title", "good"});
    auto manager = service->request_manager();
    QCOMPARE(manager->sessions().value.size(), std::size_t(6));

    QElapsedTimer timer;
    timer.start();
    QCOMPARE(shown_title(*manager), QStringLiteral("good"));
    MediaWorker worker(service);
    worker.send_command(QStringLiteral("pause"));
    const auto spent = timer.elapsed();
    qInfo("a tick and a click with five silent players: %lld ms", spent);
    QVERIFY2(spent < 100, "a tick or a click waited on a player");
    QTRY_COMPARE_WITH_TIMEOUT(MediaWorker::read_snapshot(*manager)->status, PlaybackState::paused,
                              3000);

    // With nothing playing the last silent one is chosen: its reads fail, so the tick emits
    // nothing, and a command to it is sent without waiting for an answer.
    playing.stop();
    QTRY_COMPARE_WITH_TIMEOUT(manager->sessions().value.size(), std::size_t(5), 3000);
    QVERIFY(!MediaWorker::read_snapshot(*manager));
    timer.restart();
    worker.send_command(QStringLiteral("play"));
    QVERIFY(worker.wait_for_commands(1000ms));
    QVERIFY2(timer.elapsed() < 100, "a command waited on a silent player");
    // Quit does not wait for them either, and leaves nothing running.
    timer.restart();
    worker.shut_down();
    QVERIFY(timer.elapsed() < 1000);
    QVERIFY(worker.ended());
}

void TestMprisFaults::player_vanishing_between_signal_and_read() {
    player({"--name", "steady", "--status", "Paused", "--title", "steady"});
    auto& leaving =
        player({"--name", "leaving", "--mode", "vanish", "--status", "Paused", "--title", "x"});
    auto manager = service->request_manager();
    QCOMPARE(shown_title(*manager), QStringLiteral("x"));
    // It says its title changed, then exits when asked for it.
    tell(leaving, "title y");
    QVERIFY(leaving.process.waitForFinished(5000));
    QTRY_COMPARE_WITH_TIMEOUT(manager->sessions().value.size(), std::size_t(1), 3000);
    const auto next = MediaWorker::read_snapshot(*manager);
    QVERIFY(next);
    QCOMPARE(next->title, QStringLiteral("steady"));
    QCOMPARE(next->status, PlaybackState::paused);
}

void TestMprisFaults::two_names_on_one_connection() {
    auto& twice = player({"--name", "double", "--names", "2", "--status", "Paused"});
    auto manager = service->request_manager();
    auto listed = manager->sessions();
    QCOMPARE(listed.value.size(), std::size_t(2));
    QCOMPARE(listed.value[0]->app_id().value, std::string("double.n0"));
    QCOMPARE(listed.value[1]->app_id().value, std::string("double.n1"));
    // One signal from the connection is both names' news.
    tell(twice, "status Playing");
    QTRY_VERIFY_WITH_TIMEOUT(std::ranges::all_of(manager->sessions().value,
                                                 [](const auto& session) {
                                                     return session->playback_status().value ==
                                                            PlaybackStatus::playing;
                                                 }),
                             3000);
}

void TestMprisFaults::bus_daemon_restarted() {
    player({"--name", "before", "--title", "before"});
    auto manager = service->request_manager();
    QCOMPARE(shown_title(*manager), QStringLiteral("before"));
    QVERIFY2(bus.restart(), qPrintable(bus.error()));
    // While the bus is gone the listing fails: the default snapshot.
    QTRY_COMPARE_WITH_TIMEOUT(MediaWorker::read_snapshot(*manager), NowPlaying(), 3000);
    players.clear();
    player({"--name", "after", "--title", "after"});
    QTRY_COMPARE_WITH_TIMEOUT(shown_title(*manager), QStringLiteral("after"), 5000);
}

void TestMprisFaults::late_reread_keeps_the_shown_player_data() {
    QTest::addColumn<QString>("fault");
    QTest::newRow("answered late") << "late";
    QTest::newRow("answered with an error") << "error";
    QTest::newRow("never answered") << "never";
}

void TestMprisFaults::late_reread_keeps_the_shown_player() {
    QFETCH(QString, fault);
    // Playing and shown; the paused one joined later and would be shown if it stopped counting.
    auto& playing =
        player({"--name", "playing", "--title", "playing", "--reread", fault, "--delay-ms", "700"});
    auto& other = player({"--name", "other", "--status", "Paused", "--title", "other"});
    auto manager = service->request_manager();
    QCOMPARE(shown(*manager), QStringLiteral("playing PLAYING"));

    // The safety net reads it again; that one read misbehaves. Watch the strip over its life.
    QTRY_VERIFY_WITH_TIMEOUT(said(playing).contains("reread"), 5000);
    QElapsedTimer watch;
    watch.start();
    while (watch.elapsed() < 2000) {
        QCOMPARE(shown(*manager), QStringLiteral("playing PLAYING"));
        QTest::qWait(20);
    }
    // A click goes to the player on show.
    MediaWorker worker(service);
    worker.send_command(QStringLiteral("pause"));
    QTRY_COMPARE_WITH_TIMEOUT(calls(playing, "Pause"), 1, 3000);
    QCOMPARE(calls(other, "Pause"), 0);
}

void TestMprisFaults::slow_player_is_shown_as_it_signals_data() {
    QTest::addColumn<QString>("mode");
    QTest::newRow("answers every read late") << "slow";
    QTest::newRow("never answers a read") << "unreadable";
}

void TestMprisFaults::slow_player_is_shown_as_it_signals() {
    QFETCH(QString, mode);
    auto& before = player({"--name", "before", "--title", "before"});
    auto& slow = player({"--name", "slow", "--mode", mode, "--delay-ms", "800", "--status",
                         "Paused", "--title", "slow"});
    auto manager = service->request_manager();
    QCOMPARE(shown(*manager), QStringLiteral("before PLAYING"));

    // The slow one starts a track while the other pauses: the strip follows the signals.
    tell(before, "status Paused");
    tell(slow, "title slow song");
    tell(slow, "status Playing");
    QTRY_COMPARE_WITH_TIMEOUT(shown(*manager), QStringLiteral("slow song PLAYING"), 1000);
    QElapsedTimer watch;
    watch.start();
    while (watch.elapsed() < 3000) {
        QCOMPARE(shown(*manager), QStringLiteral("slow song PLAYING"));
        QTest::qWait(20);
    }
    // PAUSE goes to the player on show, and the strip follows its answer.
    MediaWorker worker(service);
    worker.send_command(QStringLiteral("pause"));
    QTRY_COMPARE_WITH_TIMEOUT(calls(slow, "Pause"), 1, 3000);
    QCOMPARE(calls(before, "Pause"), 0);
    QTRY_COMPARE_WITH_TIMEOUT(shown(*manager), QStringLiteral("slow song PAUSED"), 1000);
}

void TestMprisFaults::flood_under_one_name_among_many_players() {
    // Any client can send signals under an MPRIS name; 500 players stand by. The target joins
    // last, so that it is shown whether it plays or not.
    auto& flooder = player({"--name", "flooder", "--status", "Paused", "--title", "flood"});
    player({"--name", "many", "--status", "Paused", "--count", "500"}, 120000);
    auto& target = player({"--name", "target", "--title", "target"});
    auto manager = service->request_manager();
    QTRY_COMPARE_WITH_TIMEOUT(manager->sessions().value.size(), std::size_t(502), 30000);
    QTRY_COMPARE_WITH_TIMEOUT(shown(*manager), QStringLiteral("target PLAYING"), 10000);
    MediaWorker worker(service);
    Receiver receiver(worker);
    worker.start();
    QTRY_COMPARE_WITH_TIMEOUT(receiver.last(), QStringLiteral("target PLAYING"), 5000);
    const double before = resident_mib();

    tell(flooder, "flood 8000 6");
    QTest::qWait(2000);
    // A click in the middle of the flood reaches the player promptly.
    QElapsedTimer click;
    click.start();
    worker.send_command(QStringLiteral("pause"));
    QTRY_COMPARE_WITH_TIMEOUT(calls(target, "Pause"), 1, 10000);
    const auto click_ms = click.elapsed();
    // The strip shows the change while the flood goes on.
    QTRY_COMPARE_WITH_TIMEOUT(receiver.last(), QStringLiteral("target PAUSED"), 10000);
    const auto shown_ms = click.elapsed();
    QTRY_VERIFY_WITH_TIMEOUT(
        std::ranges::any_of(said(flooder), [](const auto& l) { return l.startsWith("flooded"); }),
        20000);
    const auto flooded =
        *std::ranges::find_if(said(flooder), [](const auto& l) { return l.startsWith("flooded"); });
    // Soon after the flood ends the mirror holds the flooder's last title.
    const QString last_title = QStringLiteral("flood %1").arg(flooded.mid(8).toLongLong() - 1);
    QElapsedTimer caught_up;
    caught_up.start();
    const auto flooder_title = [&] {
        for (auto& session : manager->sessions().value)
            if (session->app_id().value == "flooder")
                return QString::fromStdString(session->media_properties().value.title);
        return QString();
    };
    QTRY_COMPARE_WITH_TIMEOUT(flooder_title(), last_title, 20000);
    const auto behind_ms = caught_up.elapsed();
    QTest::qWait(1000);
    const double after = resident_mib();
    qInfo("%s signals: click reached the player after %lld ms, shown after %lld ms; the mirror "
          "was %lld ms behind at the end; memory %.1f -> %.1f MiB",
          flooded.constData(), click_ms, shown_ms, behind_ms, before, after);
    QVERIFY2(click_ms < 1000, "a click waited behind the flood");
    QVERIFY2(shown_ms < 1500, "the strip fell behind the flood");
    QVERIFY2(behind_ms < 1000, "the mirror fell behind the flood");
#ifndef __SANITIZE_ADDRESS__
    // AddressSanitizer keeps freed blocks in quarantine, so there the resident size says nothing.
    QVERIFY2(after - before < 20, "the flood left memory behind");
#endif
    worker.stop();
}

void TestMprisFaults::bus_up_after_start() {
    // No bus at start, then one comes up with a player on it.
    bus.stop_daemon();
    CategoryLog log("nowstrip.mpris");
    auto late = std::make_shared<MprisMediaService>(QUICK_NET);
    MediaWorker worker(late);
    Receiver receiver(worker);
    worker.start();
    worker.send_command(QStringLiteral("play")); // no bus: goes nowhere
    QTest::qWait(2000);
    // Said once, although the bus was tried again and again.
    QCOMPARE(log.warnings.size(), 1);
    QVERIFY2(log.warnings[0].contains(QLatin1String("cannot be reached")),
             qPrintable(log.warnings[0]));
    QVERIFY2(bus.start_daemon(), qPrintable(bus.error()));
    auto& target = player({"--name", "late", "--status", "Paused", "--title", "late"});
    // Found by itself once the bus is back; a slow machine (a sanitizer build) takes a while.
    QTRY_COMPARE_WITH_TIMEOUT(receiver.last(), QStringLiteral("late PAUSED"), 10000);

    // Every click from now on reaches it.
    const QStringList words = {"play", "pause", "play", "pause", "play"};
    for (const auto& word : words)
        worker.send_command(word);
    QVERIFY(worker.wait_for_commands(std::chrono::milliseconds(5000)));
    QTRY_COMPARE_WITH_TIMEOUT(calls(target, "Play") + calls(target, "Pause"), 5, 3000);
    // And the strip finds it by itself.
    QTRY_COMPARE_WITH_TIMEOUT(receiver.last(), QStringLiteral("late PLAYING"), 5000);
    worker.stop();
}

void TestMprisFaults::pin_follows_an_instance_restart() {
    auto& pinned = player({"--name", "x.instance1", "--status", "Paused", "--title", "first run"});
    player({"--name", "other", "--title", "other"});
    MediaWorker worker(service);
    worker.set_pinned("x.instance1");
    Receiver receiver(worker);
    worker.start();
    QTRY_COMPARE_WITH_TIMEOUT(receiver.last(), QStringLiteral("first run PAUSED"), 5000);

    // The player restarts: a new process, a new instance suffix.
    pinned.stop();
    QTRY_COMPARE_WITH_TIMEOUT(receiver.last(), QStringLiteral("other PLAYING"), 5000);
    auto& again = player({"--name", "x.instance2", "--status", "Paused", "--title", "second run"});
    QTRY_COMPARE_WITH_TIMEOUT(receiver.last(), QStringLiteral("second run PAUSED"), 5000);
    // The menu shows it as the pinned player.
    const auto listed = worker.players();
    QVERIFY(std::ranges::any_of(listed, [](const auto& p) { return p.app_id == "x.instance1"; }));
    QVERIFY(std::ranges::none_of(listed, [](const auto& p) { return p.app_id == "x.instance2"; }));
    worker.send_command(QStringLiteral("play"));
    QTRY_COMPARE_WITH_TIMEOUT(calls(again, "Play"), 1, 3000);
    worker.stop();
}

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (const int code = missing_tools_exit_code({"dbus-daemon"}))
        return code;
    TestMprisFaults test;
    return QTest::qExec(&test, argc, argv);
}

#include "mpris_faults_test.moc"
