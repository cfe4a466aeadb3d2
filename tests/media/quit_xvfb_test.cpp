// Quit from the menu of the real program, under a real X server, ends the process within a second
// whatever the session bus and the players do.
#include "private_bus.h"
#include "x_tools.h"

#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>

using namespace nowstrip::testing;

namespace {

// A hung bus daemon holds Qt's own start-up (its accessibility bridge) for D-Bus's 25 s timeout.
bool window_shown(int timeout_ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeout_ms) {
        if (xdotool({"search", "--onlyvisible", "--class", "nowstrip"}))
            return true;
        QTest::qWait(500);
    }
    return false;
}

} // namespace

class TestQuit : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void quit_ends_the_process_within_a_second_data();
    void quit_ends_the_process_within_a_second();

private:
    PrivateBus bus;
    std::vector<std::unique_ptr<ChildProcess>> players;
};

void TestQuit::initTestCase() {
    QVERIFY2(bus.start(), qPrintable(bus.error()));
}

void TestQuit::cleanup() {
    players.clear();
    QVERIFY2(bus.restart(), qPrintable(bus.error()));
}

void TestQuit::quit_ends_the_process_within_a_second_data() {
    QTest::addColumn<QString>("player_mode"); // a fake player on the bus; empty: none
    QTest::addColumn<bool>("freeze_before");  // the bus daemon never answers the program
    QTest::addColumn<bool>("freeze_after");   // the daemon stops answering once it is up
    QTest::newRow("a playing player") << "normal" << false << false;
    QTest::newRow("players that never answer") << "silent" << false << false;
    QTest::newRow("first connection to a daemon that never answers") << "" << true << false;
    QTest::newRow("daemon that stops answering") << "normal" << false << true;
}

void TestQuit::quit_ends_the_process_within_a_second() {
    QFETCH(QString, player_mode);
    QFETCH(bool, freeze_before);
    QFETCH(bool, freeze_after);
    if (!player_mode.isEmpty()) {
        players.push_back(std::make_unique<ChildProcess>());
        QVERIFY(players.back()->start(QStringLiteral(FAKE_PLAYER),
                                      {"--name", "quitter", "--mode", player_mode, "--count", "3"},
                                      "ready"));
    }
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("nowstrip"));
    QVERIFY(QFile::copy(QStringLiteral(NOWSTRIP_EXECUTABLE), program));
    {
        QFile settings(dir.filePath(QStringLiteral("settings.json")));
        QVERIFY(settings.open(QIODevice::WriteOnly));
        settings.write(R"({"x": 300, "y": 400})");
    }
    if (freeze_before)
        bus.freeze();
    QProcess app;
    app.setProcessChannelMode(QProcess::ForwardedChannels);
    app.start(program, {});
    QVERIFY(app.waitForStarted());
    QVERIFY(window_shown(60000));
    QTest::qWait(1500); // the players are read, or the program's own connection is under way
    if (freeze_after)
        bus.freeze();

    QVERIFY(xdotool({"mousemove", "--sync", "400", "450", "click", "3"}));
    QTest::qWait(500);
    QElapsedTimer quit;
    quit.start();
    // The menu holds the keyboard: Up wraps to its last entry, "Quit".
    QVERIFY(xdotool({"key", "Up", "Return"}));
    if (app.state() != QProcess::NotRunning && !app.waitForFinished(30000)) {
        app.kill();
        app.waitForFinished();
        QFAIL("the program did not quit");
    }
    const auto took = quit.elapsed();
    bus.thaw();
    qInfo("Quit to the end of the process: %lld ms", took);
    QCOMPARE(app.exitStatus(), QProcess::NormalExit);
    QCOMPARE(app.exitCode(), 0);
    QVERIFY2(took < 1000, "Quit took a second or more");
}

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    for (const char* tool : {"dbus-daemon", "xdotool"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            std::fprintf(stderr, "%s is not installed (scripts/setup.sh --tests)\n", tool);
            return qgetenv("CI") == "true" ? 1 : 77;
        }
    }
    TestQuit test;
    return QTest::qExec(&test, argc, argv);
}

#include "quit_xvfb_test.moc"
