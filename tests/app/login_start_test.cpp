// Start at Login on Linux: the autostart entry as a session's launcher reads it. Written for
// programs whose paths need Exec's quoting, checked by desktop-file-validate and started by GIO's
// launcher; entries written by hand (the README's recipe) read back; only this program's entry
// taken away.
#include "login_start.h"
#include "required_tools.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace nowstrip;
using namespace nowstrip::testing;

namespace {

// A program that writes down the path it was started by.
QString make_program(const QString& path) {
    // QFile doesn't create missing folders, and the names used here have at least one folder in
    // front.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    // $0 is the path the script was started by. printf adds no newline, so the file's content can
    // be compared with the path as it is.
    file.write("#!/bin/sh\nprintf '%s' \"$0\" > \"$STARTED_AS\"\n");
    // Closing comes first because Linux refuses to run a file that is still open for writing.
    file.close();
    file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    return path;
}

// A missing file reads as empty, which lets a caller poll for a file that isn't written yet.
QByteArray read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A short write counts as failure too, not just a failed open.
bool write(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

} // namespace

class LoginStartTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void entry_runs_this_program_data();
    void entry_runs_this_program();
    void reads_entries_written_elsewhere_data();
    void reads_entries_written_elsewhere();
    void entry_path_follows_the_environment_data();
    void entry_path_follows_the_environment();

private:
    // Replaced for each row; dropping the old one deletes its folder with the programs and entries
    // in it.
    std::unique_ptr<QTemporaryDir> dir;
};

// Runs before every row, so each starts with no entry. It also sets XDG_CONFIG_HOME again after
// rows that unset or changed it, which keeps the tests away from the user's real autostart folder.
void LoginStartTest::init() {
    dir = std::make_unique<QTemporaryDir>();
    qputenv("XDG_CONFIG_HOME", dir->filePath(QStringLiteral("config")).toUtf8());
}

void LoginStartTest::entry_runs_this_program_data() {
    QTest::addColumn<QString>("name");
    // GIO looks for the program before it reads Exec's "%%" as "%", so it finds no such file.
    QTest::addColumn<bool>("launchable");
    QTest::newRow("plain") << "bin/nowstrip" << true;
    QTest::newRow("a space") << "my programs/nowstrip" << true;
    // The path holds a backslash followed by n. A desktop entry reads \n as a newline, so a
    // backslash written without enough escaping would change the path.
    QTest::newRow("quotes and a backslash") << "it's \"here\"\\now/nowstrip" << true;
    // Inside Exec's double quotes the dollar sign and the backtick need a backslash; the other
    // characters need the quotes alone.
    QTest::newRow("shell characters") << "$HOME & (x);|<>*?#~`=/nowstrip" << true;
    QTest::newRow("beyond ASCII") << "Müzik ♫/nowstrip" << true;
    // Exec takes a percent sign as the start of a field code, so a literal one is written doubled.
    QTest::newRow("a percent") << "100% mine/nowstrip" << false;
}

void LoginStartTest::entry_runs_this_program() {
    QFETCH(QString, name);
    QFETCH(bool, launchable);
    const QString program = make_program(dir->filePath(name));
    QVERIFY(!program.isEmpty());
    const LoginStart login(program);
    QVERIFY(!login.on());

    QVERIFY(login.set(true));
    QVERIFY(login.on());
    const QString entry = dir->filePath(QStringLiteral("config/autostart/nowstrip.desktop"));
    QCOMPARE(LoginStart::entry_path(), entry);
    QProcess validate;
    validate.setProcessChannelMode(QProcess::MergedChannels);
    validate.start(QStringLiteral("desktop-file-validate"), {entry});
    QVERIFY(validate.waitForFinished());
    // The validator can print warnings and still exit with 0, so its output must be empty as well.
    // A failure shows the entry's text.
    QVERIFY2(validate.exitCode() == 0 && validate.readAll().isEmpty(), read(entry).constData());

    if (launchable) {
        QProcess launch;
        const QString started_as = dir->filePath(QStringLiteral("started_as"));
        auto environment = QProcessEnvironment::systemEnvironment();
        // The variable reaches the script through gio, which hands its environment on to what it
        // launches.
        environment.insert(QStringLiteral("STARTED_AS"), started_as);
        launch.setProcessEnvironment(environment);
        launch.setProcessChannelMode(QProcess::ForwardedChannels);
        launch.start(QStringLiteral("gio"), {QStringLiteral("launch"), entry});
        QVERIFY(launch.waitForFinished());
        QCOMPARE(launch.exitCode(), 0);
        // gio can end before the script has written its file, so this polls. Equal paths show that
        // the quoting survived the trip through Exec.
        QTRY_COMPARE(QString::fromUtf8(read(started_as)), program);
    }

    // Another copy's switch neither sees this entry nor takes it away.
    const LoginStart other(make_program(dir->filePath(QStringLiteral("other/nowstrip"))));
    QVERIFY(!other.on());
    // Turning off reports success even though there is nothing of this copy's to remove.
    QVERIFY(other.set(false));
    QVERIFY(QFile::exists(entry));

    QVERIFY(login.set(false));
    QVERIFY(!QFile::exists(entry));
    QVERIFY(!login.on());
}

void LoginStartTest::reads_entries_written_elsewhere_data() {
    QTest::addColumn<QByteArray>("exec");  // "PROGRAM" stands for the program's path
    QTest::addColumn<QByteArray>("extra"); // lines after Exec
    QTest::addColumn<bool>("on");
    QTest::newRow("the README's entry") << QByteArray("PROGRAM") << QByteArray() << true;
    // A bare name counts only if PATH leads to this very copy, which the test arranges; %U is no
    // part of the name.
    QTest::newRow("by name on PATH, with a field code")
        << QByteArray("nowstrip %U") << QByteArray() << true;
    QTest::newRow("quoted, an argument after")
        << QByteArray("\"PROGRAM\" --x") << QByteArray() << true;
    QTest::newRow("hidden: removed")
        << QByteArray("PROGRAM") << QByteArray("Hidden=true\n") << false;
    QTest::newRow("another program") << QByteArray("/bin/true") << QByteArray() << false;
    QTest::newRow("this program in an action only")
        << QByteArray("/bin/true") << QByteArray("[Desktop Action a]\nName=a\nExec=PROGRAM\n")
        << false;
}

void LoginStartTest::reads_entries_written_elsewhere() {
    QFETCH(QByteArray, exec);
    QFETCH(QByteArray, extra);
    QFETCH(bool, on);
    const QString program = make_program(dir->filePath(QStringLiteral("bin/nowstrip")));
    // The program's folder goes first, so that "nowstrip" finds this copy before an installed one.
    qputenv("PATH", QFile::encodeName(QFileInfo(program).path()) + ":/usr/bin:/bin");
    const QByteArray text = "[Desktop Entry]\nType=Application\nName=nowstrip\nExec=" +
                            exec.replace("PROGRAM", QFile::encodeName(program)) + "\n" + extra;
    QVERIFY(write(LoginStart::entry_path(), text));
    const LoginStart login(program);
    QCOMPARE(login.on(), on);
    // Turned off, the entry goes only when it was this program's.
    QVERIFY(login.set(false));
    // The hidden row expects the file to stay: its Exec names this program, but the entry already
    // counts as off.
    QCOMPARE(QFile::exists(LoginStart::entry_path()), !on);
}

void LoginStartTest::entry_path_follows_the_environment_data() {
    QTest::addColumn<QByteArray>("config_home");
    QTest::addColumn<QString>("expected"); // below the home folder
    QTest::newRow("unset") << QByteArray() << ".config/autostart/nowstrip.desktop";
    QTest::newRow("set") << QByteArray("/elsewhere/cfg")
                         << "/elsewhere/cfg/autostart/nowstrip.desktop";
    // The XDG base directory rules have relative paths ignored, so "cfg" gives the same result as
    // no value.
    QTest::newRow("relative: ignored") << QByteArray("cfg") << ".config/autostart/nowstrip.desktop";
}

void LoginStartTest::entry_path_follows_the_environment() {
    QFETCH(QByteArray, config_home);
    QFETCH(QString, expected);
    // HOME is put back before the comparison, because a failing QCOMPARE returns at once and would
    // leave it changed for later tests.
    const QByteArray home = qgetenv("HOME");
    qputenv("HOME", dir->path().toUtf8());
    // An empty value in the row stands for a variable that isn't set at all.
    if (config_home.isEmpty())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", config_home);
    const QString path = LoginStart::entry_path();
    qputenv("HOME", home);
    // filePath() joins a relative path to the folder but returns an absolute one unchanged, so
    // "/elsewhere/cfg/..." is compared as written.
    QCOMPARE(path, QDir(dir->path()).filePath(expected));
}

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    // Without the tools no test runs, and the code goes to the test runner as the exit status.
    if (const int code = missing_tools_exit_code({"desktop-file-validate", "gio"}))
        return code;
    LoginStartTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "login_start_test.moc"
