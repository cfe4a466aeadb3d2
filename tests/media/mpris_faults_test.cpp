#include "media_worker.h"
#include "platform_media_service.h"
#include "private_bus.h"

#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTest>

#include <cstdio>

using namespace nowstrip;
using namespace nowstrip::testing;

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
    void silent_player_costs_at_most_the_timeouts();
    void player_vanishing_mid_tick();

private:
    ChildProcess& player(const QStringList& args);

    PrivateBus bus;
    std::unique_ptr<MediaService> service;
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
    service = make_platform_media_service();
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
    QCOMPARE(snapshot->status, QStringLiteral("PLAYING"));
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
    MediaWorker worker(make_platform_media_service());
    worker.send_command(QStringLiteral("pause"));
    auto manager = service->request_manager();
    QCOMPARE(MediaWorker::read_snapshot(*manager)->status, QStringLiteral("PAUSED"));
    worker.send_command(QStringLiteral("play"));
    QCOMPARE(MediaWorker::read_snapshot(*manager)->status, QStringLiteral("PLAYING"));
}

void TestMprisFaults::malformed_replies_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("artist");
    QTest::addColumn<QString>("status");
    QTest::newRow("wrong types") << "wrong-types"
                                 << "Unknown"
                                 << "Unknown"
                                 << "IDLE";
    QTest::newRow("no variant") << "bare"
                                << "Waiting..."
                                << "Desktop"
                                << "IDLE";
    QTest::newRow("no such properties") << "no-properties"
                                        << "Waiting..."
                                        << "Desktop"
                                        << "IDLE";
}

void TestMprisFaults::malformed_replies() {
    QFETCH(QString, mode);
    QFETCH(QString, title);
    QFETCH(QString, artist);
    QFETCH(QString, status);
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

void TestMprisFaults::silent_player_costs_at_most_the_timeouts() {
    player({"--name", "frozen", "--mode", "silent"});
    auto manager = service->request_manager();
    QElapsedTimer timer;
    timer.start();
    // Selected as the last remaining one although its status read timed out; then its
    // properties time out too, so the tick fails.
    QVERIFY(!MediaWorker::read_snapshot(*manager));
    const auto tick = timer.restart();
    MediaWorker worker(make_platform_media_service());
    worker.send_command(QStringLiteral("play"));
    const auto command = timer.elapsed();
    qInfo("tick %lld ms, command %lld ms", tick, command);
    QVERIFY2(tick < 2000, "a tick waited longer than two call timeouts");
    QVERIFY2(command < 2000, "a command waited longer than two call timeouts");
}

void TestMprisFaults::player_vanishing_mid_tick() {
    player({"--name", "steady", "--status", "Paused", "--title", "steady"});
    auto& leaving = player({"--name", "leaving", "--mode", "vanish"});
    auto manager = service->request_manager();
    // The listing still names it; the first read finds it gone.
    QCOMPARE(manager->sessions().value.size(), std::size_t(2));
    const auto failed = MediaWorker::read_snapshot(*manager);
    QVERIFY(leaving.process.waitForFinished(5000));
    QVERIFY(!failed || failed->title == QStringLiteral("steady"));
    const auto next = MediaWorker::read_snapshot(*manager);
    QVERIFY(next);
    QCOMPARE(next->title, QStringLiteral("steady"));
    QCOMPARE(next->status, QStringLiteral("PAUSED"));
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
