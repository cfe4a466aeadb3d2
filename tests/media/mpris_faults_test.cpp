#include "media_worker.h"
#include "mpris_media_service.h"
#include "private_bus.h"

#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTest>

#include <algorithm>
#include <cstdio>

using namespace nowstrip;
using namespace nowstrip::testing;

using namespace std::chrono_literals;

namespace {

// The safety net sped up, so that a test sees it act within a second or two.
constexpr MprisTiming QUICK_NET{200ms, 1000ms, 200ms};

void tell(ChildProcess& player, const QByteArray& line) {
    player.process.write(line + '\n');
    player.process.waitForBytesWritten(1000);
}

QString shown_title(SessionManager& manager) {
    const auto snapshot = MediaWorker::read_snapshot(manager);
    return snapshot ? snapshot->title : QStringLiteral("<no snapshot>");
}

} // namespace

// The MPRIS backend against players of our own on a private bus, misbehaving on request.
class TestMprisFaults : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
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

private:
    ChildProcess& player(const QStringList& args);

    PrivateBus bus;
    std::shared_ptr<MediaService> service;
    std::vector<std::unique_ptr<ChildProcess>> players;
};

ChildProcess& TestMprisFaults::player(const QStringList& args) {
    players.push_back(std::make_unique<ChildProcess>());
    auto& child = *players.back();
    if (!child.start(QStringLiteral(FAKE_PLAYER), args, "ready"))
        qFatal("fake player did not start");
    return child;
}

void TestMprisFaults::initTestCase() {
    QVERIFY2(bus.start(), qPrintable(bus.error()));
    service = std::make_shared<MprisMediaService>(QUICK_NET);
    QVERIFY(service->available());
}

void TestMprisFaults::cleanup() {
    players.clear();
    // Wait until the names are gone, so each case starts on an empty bus.
    QTRY_VERIFY_WITH_TIMEOUT(service->request_manager()->sessions().value.empty(), 5000);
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
    // Quit does not wait for them either.
    timer.restart();
    worker.shut_down();
    QVERIFY(timer.elapsed() < 1000);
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
                                                            STATUS_PLAYING;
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

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty()) {
        std::fprintf(stderr, "dbus-daemon is not installed (scripts/setup.sh --tests)\n");
        return qgetenv("CI") == "true" ? 1 : 77;
    }
    TestMprisFaults test;
    return QTest::qExec(&test, argc, argv);
}

#include "mpris_faults_test.moc"
