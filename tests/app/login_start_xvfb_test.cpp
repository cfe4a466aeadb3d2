// Start at Login from the real program's menu under a window manager (openbox): the entry in the
// user's autostart folder passes desktop-file-validate and, started as a session starts it (GIO's
// launcher), runs this copy of the program; the menu shows it on and takes it away again.
#include "real_program.h"
#include "required_tools.h"
#include "x_tools.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

using namespace nowstrip::testing;

namespace {

// The strip's menu on its caption, Appearance, the entry before its last.
bool toggle(const QRect& where) {
    return xdotool({"mousemove", "0", "0", "mousemove", "--sync", QString::number(where.x() + 100),
                    QString::number(where.y() + 50), "click", "3"}) &&
           xdotool({"sleep", "0.5", "key", "--delay", "100", "Down", "Down", "Down", "Right", "Up",
                    "Up", "Return"});
}

int run(const QString& tool, const QStringList& args, const QProcessEnvironment& environment,
        QByteArray* said = nullptr) {
    QProcess process;
    process.setProcessEnvironment(environment);
    // What a launcher starts keeps its output: a pipe closed behind it would end it.
    process.setProcessChannelMode(said ? QProcess::MergedChannels : QProcess::ForwardedChannels);
    process.start(tool, args);
    if (!process.waitForFinished(20000))
        return -1;
    if (said)
        *said = process.readAll();
    return process.exitCode();
}

WId strip_window_of_class() {
    return tool_output(QStringLiteral("xdotool"),
                       {"search", "--onlyvisible", "--class", "nowstrip"})
        .split('\n')
        .first()
        .toULongLong();
}

// The program a visible strip window belongs to.
QString strip_program() {
    const QByteArray found =
        tool_output(QStringLiteral("xdotool"),
                    {"search", "--onlyvisible", "--class", "nowstrip", "getwindowpid"});
    const QByteArray pid = found.trimmed().split('\n').last();
    return pid.isEmpty() ? QString()
                         : QFileInfo(QStringLiteral("/proc/%1/exe").arg(QString::fromLatin1(pid)))
                               .symLinkTarget();
}

} // namespace

class LoginStartXvfbTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void written_run_and_removed_data();
    void written_run_and_removed();
};

void LoginStartXvfbTest::written_run_and_removed_data() {
    QTest::addColumn<bool>("config_home"); // $XDG_CONFIG_HOME set, else ~/.config
    QTest::addColumn<QString>("folder");   // the copy's folder, in its temporary one
    QTest::newRow("default configuration folder") << false << "";
    QTest::newRow("XDG_CONFIG_HOME") << true << "";
    QTest::newRow("a folder with a space") << false << "my strip";
}

void LoginStartXvfbTest::written_run_and_removed() {
    QFETCH(bool, config_home);
    QFETCH(QString, folder);
    QTemporaryDir home;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    const QString config =
        home.filePath(config_home ? QStringLiteral("elsewhere") : QStringLiteral(".config"));
    if (config_home)
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    else
        environment.remove(QStringLiteral("XDG_CONFIG_HOME"));
    const QString entry = config + QStringLiteral("/autostart/nowstrip.desktop");

    Program strip(R"({"x": 300, "y": 300})");
    QString program = strip.process.program();
    if (!folder.isEmpty()) {
        const QString moved = strip.dir.filePath(folder + QStringLiteral("/nowstrip"));
        QVERIFY(QDir().mkpath(QFileInfo(moved).path()));
        QVERIFY(QFile::rename(program, moved));
        QVERIFY(QFile::rename(strip.dir.filePath(QStringLiteral("settings.json")),
                              QFileInfo(moved).dir().filePath(QStringLiteral("settings.json"))));
        program = moved;
        strip.process.setProgram(program);
    }
    strip.process.setProcessEnvironment(environment);
    QVERIFY(strip.start());
    QTest::qWait(1000);

    QVERIFY(toggle(strip.window_rect()));
    QTRY_VERIFY(QFile::exists(entry));
    QByteArray said;
    QCOMPARE(run(QStringLiteral("desktop-file-validate"), {entry}, environment, &said), 0);
    QCOMPARE(said, QByteArray());

    // Started by the entry, as at login, once the strip has ended.
    QCOMPARE(strip.start_again({QStringLiteral("--quit")}).first, 0);
    QTRY_COMPARE(strip.process.state(), QProcess::NotRunning);
    QCOMPARE(run(QStringLiteral("gio"), {QStringLiteral("launch"), entry}, environment), 0);
    QTRY_COMPARE_WITH_TIMEOUT(strip_program(), program, 20000);
    QTest::qWait(1000);

    // That strip's menu shows it on; the entry goes.
    strip.window = 0;
    QTRY_VERIFY((strip.window = strip_window_of_class()) != 0);
    QVERIFY(toggle(x_geometry(strip.window)));
    QTRY_VERIFY(!QFile::exists(entry));
    QCOMPARE(strip.start_again({QStringLiteral("--quit")}).first, 0);
}

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (const int code =
            missing_tools_exit_code({"xdotool", "xwininfo", "desktop-file-validate", "gio"}))
        return code;
    LoginStartXvfbTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "login_start_xvfb_test.moc"
