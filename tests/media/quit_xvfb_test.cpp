// Quit from the menu of the real program, under a real X server, ends the process within a second
// whatever the session bus and the players do.
#include "private_bus.h"
#include "required_tools.h"
#include "x_tools.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace nowstrip::testing;

namespace {

bool window_shown() {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 20000) {
        if (xdotool({"search", "--onlyvisible", "--class", "nowstrip"}))
            return true;
        QTest::qWait(200);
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
    QTest::addColumn<QString>("player_mode"); // three fake players on the bus; empty: none
    QTest::addColumn<QString>("bus_fault");   // what the bus daemon does, from when
    QTest::newRow("playing players") << "normal"
                                     << "none";
    QTest::newRow("players that never answer") << "silent"
                                               << "none";
    QTest::newRow("first connection to a daemon that never answers") << ""
                                                                     << "hung from the start";
    QTest::newRow("daemon that stops answering") << "normal"
                                                 << "hangs later";
    QTest::newRow("reconnecting to a restarted daemon that never answers") << ""
                                                                           << "restarts hung";
}

void TestQuit::quit_ends_the_process_within_a_second() {
    QFETCH(QString, player_mode);
    QFETCH(QString, bus_fault);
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
    if (bus_fault == QLatin1String("hung from the start"))
        bus.freeze();
    QProcess app;
    auto environment = QProcessEnvironment::systemEnvironment();
    // Qt's accessibility bridge would wait on a hung session bus too, before the window shows:
    // point it at a bus of its own that is not there.
    environment.insert(QStringLiteral("AT_SPI_BUS_ADDRESS"),
                       QStringLiteral("unix:path=") + dir.filePath(QStringLiteral("no-a11y-bus")));
    app.setProcessEnvironment(environment);
    app.setProcessChannelMode(QProcess::ForwardedChannels);
    app.start(program, {});
    QVERIFY(app.waitForStarted());
    QVERIFY(window_shown());
    QTest::qWait(1500); // the players are read, or the program's own connection is under way
    if (bus_fault == QLatin1String("hangs later")) {
        bus.freeze();
    } else if (bus_fault == QLatin1String("restarts hung")) {
        QVERIFY2(bus.restart(), qPrintable(bus.error()));
        bus.freeze();
        QTest::qWait(2000); // the program finds the bus lost and connects again
    }

    // From elsewhere: the pointer may still be there from the row before, and a move to where it
    // already is never ends for --sync.
    QVERIFY(xdotool({"mousemove", "0", "0", "mousemove", "--sync", "400", "450", "click", "3"}));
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
    if (const int code = missing_tools_exit_code({"dbus-daemon", "xdotool"}))
        return code;
    TestQuit test;
    return QTest::qExec(&test, argc, argv);
}

#include "quit_xvfb_test.moc"
