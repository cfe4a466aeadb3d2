// Real X input (XTEST, through xdotool) on a real X window, and the real executable.
#include "media_widget.h"
#include "x_tools.h"

#include <nlohmann/json.hpp>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <fstream>
#include <sys/stat.h>

using nowstrip::MediaWidget;
using namespace nowstrip::testing;

namespace {

// Exceptions are off in the parse call, so text that is not valid JSON gives a discarded value
// here instead of a throw.
nlohmann::json read_json(const QString& path) {
    std::ifstream in(path.toStdString());
    return nlohmann::json::parse(in, nullptr, false);
}

} // namespace

class XvfbTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void drag_moves_and_widens_the_window();
    void quit_from_the_menu_exits_with_code_zero();
    void task_switchers_get_the_icon();
    void fifo_as_settings_file_does_not_hold_the_start();
};

void XvfbTest::drag_moves_and_widens_the_window() {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("settings.json"));
    MediaWidget window(dir.path());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The screen points below are worked out from this origin and width, so the window must have
    // settled before the pointer moves.
    QTRY_COMPARE(window.geometry(), QRect(100, 100, 750, 180));

    // Press at local (200, 50), well left of the resize zone: a move.
    QVERIFY(xdotool({"mousemove", "--sync", "300", "150", "mousedown", "1", "mousemove", "--sync",
                     "350", "170", "mousemove", "--sync", "420", "200", "mouseup", "1"}));
    // The pointer goes from (300, 150) to (420, 200), a shift of +120 and +50, so the origin goes
    // from (100, 100) to (220, 150).
    QTRY_COMPARE(window.pos(), QPoint(220, 150));
    QTRY_VERIFY(QFile::exists(file));
    auto saved = read_json(file);
    QCOMPARE(saved["x"], 220);
    QCOMPARE(saved["y"], 150);
    QCOMPARE(saved["width"], 750);

    // Local x = 740 of 750: the right edge.
    QFile::remove(file);
    QVERIFY(xdotool({"mousemove", "--sync", "960", "200", "mousedown", "1", "mousemove", "--sync",
                     "1010", "260", "mousemove", "--sync", "1060", "230", "mouseup", "1"}));
    // The pointer ends 100 pixels right of the press, so 750 becomes 850. Its vertical travel must
    // not count: the height stays 180 in the check below.
    QTRY_COMPARE(window.width(), 850);
    // The file from the move was removed before this drag, so finding one again proves that the
    // resize saved too.
    QTRY_VERIFY(QFile::exists(file));
    QCOMPARE(window.geometry(), QRect(220, 150, 850, 180));
    saved = read_json(file);
    QCOMPARE(saved["x"], 220);
    QCOMPARE(saved["y"], 150);
    QCOMPARE(saved["width"], 850);
}

void XvfbTest::quit_from_the_menu_exits_with_code_zero() {
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("nowstrip"));
    QVERIFY(QFile::copy(QStringLiteral(NOWSTRIP_EXECUTABLE), program));
    {
        // The inner scope closes the file, which flushes it to disk before the program starts.
        QFile settings(dir.filePath(QStringLiteral("settings.json")));
        QVERIFY(settings.open(QIODevice::WriteOnly));
        settings.write(R"({"x": 300, "y": 400})");
    }
    QProcess app;
    app.setProcessChannelMode(QProcess::ForwardedChannels);
    app.start(program, {});
    QVERIFY(app.waitForStarted());

    QVERIFY(xdotool({"search", "--sync", "--onlyvisible", "--class", "nowstrip"}));
    // With the saved origin of (300, 400), this right click lands at local (100, 50).
    QVERIFY(xdotool({"mousemove", "--sync", "400", "450", "click", "3"}));
    // A fixed pause gives the menu time to open and take the keyboard; keys sent earlier could go
    // elsewhere.
    QTest::qWait(500);
    // The menu holds the keyboard: Up wraps to its last entry, "Quit".
    QVERIFY(xdotool({"key", "Up", "Return"}));

    // it may have ended already, while xdotool ran
    if (app.state() != QProcess::NotRunning && !app.waitForFinished(15000)) {
        // QFAIL returns from the function, so the process is ended and reaped first.
        app.kill();
        app.waitForFinished();
        QFAIL("the program did not quit");
    }
    // The exit code means something only after a normal exit, so the status is compared first.
    QCOMPARE(app.exitStatus(), QProcess::NormalExit);
    QCOMPARE(app.exitCode(), 0);
}

void XvfbTest::task_switchers_get_the_icon() {
    QTemporaryDir dir;
    MediaWidget window(dir.path());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QString id = QString::number(window.winId());
    // xprop is a separate X client, so it sees what reached the server, not what Qt holds. The
    // check is retried because the property may arrive after the window is exposed.
    QTRY_VERIFY(
        tool_output(QStringLiteral("xprop"), {"-id", id, "_NET_WM_ICON"}).contains("Icon ("));
}

void XvfbTest::fifo_as_settings_file_does_not_hold_the_start() {
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("nowstrip"));
    QVERIFY(QFile::copy(QStringLiteral(NOWSTRIP_EXECUTABLE), program));
    const QByteArray fifo = QFile::encodeName(dir.filePath(QStringLiteral("settings.json")));
    // A plain open for reading on a FIFO blocks until a writer comes, and this test never opens
    // one.
    QCOMPARE(mkfifo(fifo.constData(), 0600), 0);
    QProcess app;
    app.setProcessChannelMode(QProcess::ForwardedChannels);
    app.start(program, {});
    QVERIFY(app.waitForStarted());

    // The result is kept, not checked at once, so that the process is killed on failure as well.
    const bool shown = xdotool({"search", "--sync", "--onlyvisible", "--class", "nowstrip"});
    app.kill();
    app.waitForFinished();
    QVERIFY2(shown, "no window: the start waits on the FIFO");
    // The FIFO must still be there as a FIFO, neither replaced by a regular file nor moved aside
    // as a backup.
    struct stat info {};
    QCOMPARE(stat(fifo.constData(), &info), 0);
    QVERIFY(S_ISFIFO(info.st_mode));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("settings.json.bak"))));
}

QTEST_MAIN(XvfbTest)
#include "xvfb_test.moc"
