// The real program under a real X server and a private session bus: one strip per settings file
// whatever the starts race, stop or meet at the socket; a silent bus daemon never holds the window;
// and what a slider step changed is saved however the strip is ended.
#include "private_bus.h"
#include "required_tools.h"
#include "x_tools.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

using namespace nowstrip::testing;

namespace {

// Well past a start on a loaded machine; a later start gives up on a silent strip after 5 s.
constexpr int START_MS = 15000;

int visible_windows() {
    const QByteArray found =
        tool_output(QStringLiteral("xdotool"), {"search", "--onlyvisible", "--class", "nowstrip"});
    return static_cast<int>(found.count('\n'));
}

bool wait_for_windows(int count, int limit_ms = START_MS) {
    QElapsedTimer clock;
    clock.start();
    while (visible_windows() != count) {
        if (clock.elapsed() > limit_ms)
            return false;
        QTest::qWait(50);
    }
    return true;
}

// Live processes running `program` (a zombie has no executable to read).
QList<pid_t> processes_of(const QString& program) {
    QList<pid_t> found;
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        if (pid.toInt() > 0 &&
            QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid)) == program)
            found.append(static_cast<pid_t>(pid.toInt()));
    }
    return found;
}

// Socket files named after the program in `folders`.
QSet<QString> program_sockets(const QStringList& folders) {
    QSet<QString> found;
    for (const QString& folder : folders) {
        for (const QFileInfo& entry :
             QDir(folder).entryInfoList({"nowstrip*"}, QDir::System | QDir::Hidden)) {
            struct stat info {};
            if (::lstat(QFile::encodeName(entry.filePath()).constData(), &info) == 0 &&
                S_ISSOCK(info.st_mode))
                found.insert(entry.filePath());
        }
    }
    return found;
}

// The path of the socket a process listens on: the test never assumes where the program puts
// it. /proc tells where it was bound; a socket bound elsewhere and moved into place is the one
// that appeared in `folders` since `before`.
QString listening_path(qint64 pid, const QStringList& folders, const QSet<QString>& before) {
    QSet<QByteArray> inodes;
    const QString fds = QStringLiteral("/proc/%1/fd").arg(pid);
    for (const QString& fd : QDir(fds).entryList(QDir::AllEntries | QDir::System)) {
        // Not QFile::symLinkTarget, which makes "socket:[inode]" a path.
        char target[64] = {};
        const QByteArray link = QFile::encodeName(fds + QLatin1Char('/') + fd);
        const auto size = ::readlink(link.constData(), target, sizeof target - 1);
        const QByteArray text(target, size > 0 ? size : 0);
        if (text.startsWith("socket:["))
            inodes.insert(text.mid(8).chopped(1));
    }
    QFile table(QStringLiteral("/proc/net/unix"));
    if (table.open(QIODevice::ReadOnly)) {
        table.readLine();
        while (!table.atEnd()) {
            // Num RefCount Protocol Flags Type St Inode Path; St 01 with a path: listening there.
            const QList<QByteArray> fields = table.readLine().simplified().split(' ');
            if (fields.size() >= 8 && fields[5] == "01" && inodes.contains(fields[6]) &&
                QFileInfo::exists(QString::fromLocal8Bit(fields[7])))
                return QString::fromLocal8Bit(fields[7]);
        }
    }
    const QSet<QString> appeared = program_sockets(folders) - before;
    return appeared.size() == 1 ? *appeared.begin() : QString();
}

QJsonObject read_settings(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

} // namespace

class OneStripTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void simultaneous_starts_data();
    void simultaneous_starts();
    void later_start_data();
    void later_start();
    void squatted_name_data();
    void squatted_name();
    void silent_bus_data();
    void silent_bus();
    void step_saved_at_quit_data();
    void step_saved_at_quit();

private:
    // A start of the program copy with the environment of this row. Each of `at_once` starts
    // waits in the child, before the program runs, until all have been made.
    QProcess* start(const QStringList& args = {});
    std::vector<QProcess*> start_at_once(int count);
    // Waits for a start that hands over or gives up, and gives its exit code (-1: still running).
    int finished(QProcess* process, int limit_ms = START_MS);
    int strips() const { return static_cast<int>(processes_of(program).size()); }
    // Where a socket of the program may be put.
    QStringList socket_folders() const {
        return {runtime->path(), QDir::tempPath(), QStringLiteral("/tmp")};
    }
    bool signal(QProcess* process, int number) {
        return ::kill(static_cast<pid_t>(process->processId()), number) == 0;
    }

    PrivateBus bus;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<QTemporaryDir> runtime;
    QString program;
    QProcessEnvironment environment;
    // The open-file limit of the starts from now on; 0: this process's own.
    rlim_t files = 0;
    std::vector<std::unique_ptr<QProcess>> processes;
    std::vector<int> held;
};

void OneStripTest::initTestCase() {
    QVERIFY2(bus.start(), qPrintable(bus.error()));
}

void OneStripTest::init() {
    // A copy of its own keeps its settings beside it, as an unpacked program does.
    dir = std::make_unique<QTemporaryDir>();
    program = dir->filePath(QStringLiteral("nowstrip"));
    QVERIFY(QFile::copy(QStringLiteral(NOWSTRIP_EXECUTABLE), program));
    QFile settings(dir->filePath(QStringLiteral("settings.json")));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write(R"({"x": 300, "y": 400})");
    settings.close();
    // A runtime folder of the row's own (0700, as a session's is).
    runtime = std::make_unique<QTemporaryDir>();
    environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime->path());
}

void OneStripTest::cleanup() {
    for (const int fd : held)
        ::close(fd);
    held.clear();
    bus.thaw();
    for (auto& process : processes) {
        if (process->state() == QProcess::NotRunning)
            continue;
        signal(process.get(), SIGCONT);
        process->kill();
        process->waitForFinished(5000);
    }
    processes.clear();
    // None left behind, whoever started it.
    for (const pid_t pid : processes_of(program)) {
        ::kill(pid, SIGCONT);
        ::kill(pid, SIGKILL);
    }
    files = 0;
    QVERIFY(wait_for_windows(0));
}

QProcess* OneStripTest::start(const QStringList& args) {
    processes.push_back(std::make_unique<QProcess>());
    QProcess* process = processes.back().get();
    process->setProcessEnvironment(environment);
    if (files > 0) {
        process->setChildProcessModifier([limit = files] {
            const rlimit files_limit{limit, limit};
            ::setrlimit(RLIMIT_NOFILE, &files_limit);
        });
    }
    process->start(program, args);
    return process;
}

std::vector<QProcess*> OneStripTest::start_at_once(int count) {
    // Each waits for a shared lock on a file this test holds, and all get it when it lets go.
    const QString barrier = dir->filePath(QStringLiteral("barrier"));
    const int held_lock =
        ::open(QFile::encodeName(barrier).constData(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
    if (held_lock < 0 || ::flock(held_lock, LOCK_EX) != 0)
        return {};
    std::vector<QProcess*> started;
    for (int i = 0; i < count; ++i) {
        processes.push_back(std::make_unique<QProcess>());
        QProcess* process = processes.back().get();
        process->setProcessEnvironment(environment);
        process->start(QStringLiteral("sh"),
                       {"-c", R"(flock -s "$0" true && exec "$1")", barrier, program});
        started.push_back(process);
    }
    for (QProcess* process : started)
        process->waitForStarted();
    QTest::qWait(300); // each is at the lock
    ::close(held_lock);
    return started;
}

int OneStripTest::finished(QProcess* process, int limit_ms) {
    QElapsedTimer clock;
    clock.start();
    // Served by this loop, so a server of the test's own keeps answering meanwhile.
    while (process->state() != QProcess::NotRunning && clock.elapsed() < limit_ms)
        QTest::qWait(20);
    if (process->state() != QProcess::NotRunning)
        return -1;
    return process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -2;
}

void OneStripTest::simultaneous_starts_data() {
    QTest::addColumn<QString>("before"); // what runs when the five start
    QTest::addColumn<int>("trials");
    QTest::newRow("five starts, none running") << "nothing" << 6;
    QTest::newRow("five starts beside a running strip") << "a strip" << 6;
    // A start that has the strip's place but no window yet (the bus daemon is stopped): the five
    // wait for it, and none opens a strip of its own.
    QTest::newRow("five starts beside a strip still starting") << "a strip starting" << 2;
}

void OneStripTest::simultaneous_starts() {
    QFETCH(QString, before);
    QFETCH(int, trials);
    for (int trial = 0; trial < trials; ++trial) {
        if (before == QLatin1String("a strip")) {
            start();
            QVERIFY(wait_for_windows(1));
        } else if (before == QLatin1String("a strip starting")) {
            bus.freeze();
            start();
            QTest::qWait(300);
            QCOMPARE(visible_windows(), 0);
        }
        const std::vector<QProcess*> starts = start_at_once(5);
        QCOMPARE(starts.size(), size_t(5));
        // All but the strip hand over and end.
        const int ending = before == QLatin1String("nothing") ? 4 : 5;
        QElapsedTimer clock;
        clock.start();
        int ended = 0;
        while (clock.elapsed() < START_MS) {
            ended = static_cast<int>(std::count_if(starts.begin(), starts.end(), [](QProcess* p) {
                return p->state() == QProcess::NotRunning;
            }));
            if (ended >= ending)
                break;
            QTest::qWait(50);
        }
        QTest::qWait(500); // a second strip would be up by now
        QVERIFY2(
            wait_for_windows(1),
            qPrintable(QStringLiteral("trial %1: %2 windows").arg(trial).arg(visible_windows())));
        QCOMPARE(strips(), 1);
        QCOMPARE(ended, ending);
        for (QProcess* process : starts)
            if (process->state() == QProcess::NotRunning)
                QCOMPARE(process->exitCode(), 0);
        cleanup();
    }
}

void OneStripTest::later_start_data() {
    QTest::addColumn<QString>("state");      // of the running strip, when the later start comes
    QTest::addColumn<int>("code");           // the later start's; -1: it runs on as the strip
    QTest::addColumn<QString>("says");       // on its stderr
    QTest::addColumn<bool>("running_after"); // the first strip is still there
    QTest::newRow("answering") << "answering" << 0 << "" << true;
    // Its pid lives, so its lock is not stale: the later start must not open a second strip.
    QTest::newRow("stopped (SIGSTOP)")
        << "stopped" << 1 << "running for this settings file but does not answer" << true;
    // More connections than the strip may have descriptors (the usual limit of 1024).
    QTest::newRow("held by idle connections") << "flooded" << 0 << "" << true;
    QTest::newRow("started under another $USER") << "other user name" << 0 << "" << true;
    // Its lock is left behind, stale: the later start takes it and is the strip.
    QTest::newRow("crashed (SIGKILL)") << "crashed" << -1 << "" << false;
}

void OneStripTest::later_start() {
    QFETCH(QString, state);
    QFETCH(int, code);
    QFETCH(QString, says);
    QFETCH(bool, running_after);
    if (state == QLatin1String("flooded"))
        files = 1024;
    const QSet<QString> sockets = program_sockets(socket_folders());
    QProcess* first = start();
    QVERIFY(wait_for_windows(1));
    QTest::qWait(300); // listening
    if (state == QLatin1String("stopped")) {
        QVERIFY(signal(first, SIGSTOP));
    } else if (state == QLatin1String("flooded")) {
        // Held open and silent.
        const QString path = listening_path(first->processId(), socket_folders(), sockets);
        QVERIFY2(!path.isEmpty(), "the strip listens on no socket");
        rlimit ours{};
        ::getrlimit(RLIMIT_NOFILE, &ours);
        ours.rlim_cur = std::min<rlim_t>(ours.rlim_max, 4096);
        ::setrlimit(RLIMIT_NOFILE, &ours);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray encoded = QFile::encodeName(path);
        std::memcpy(address.sun_path, encoded.constData(), encoded.size() + 1);
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < 1100 && clock.elapsed() < 30000; ++i) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
            QVERIFY(fd >= 0);
            held.push_back(fd);
            int result = 0;
            // A full backlog: again once the strip has taken some in.
            while ((result = ::connect(fd, reinterpret_cast<sockaddr*>(&address),
                                       sizeof address)) != 0 &&
                   errno == EAGAIN && clock.elapsed() < 30000)
                QTest::qWait(2);
            if (result != 0)
                break; // nobody listens there any more
        }
        QTest::qWait(500);
    } else if (state == QLatin1String("other user name")) {
        environment.insert(QStringLiteral("USER"), QStringLiteral("somebody-else"));
        environment.insert(QStringLiteral("LOGNAME"), QStringLiteral("somebody-else"));
    } else if (state == QLatin1String("crashed")) {
        first->kill();
        QVERIFY(first->waitForFinished(5000));
        QVERIFY(wait_for_windows(0));
    }

    QProcess* later = start();
    if (code == -1) {
        QVERIFY(wait_for_windows(1));
        QTest::qWait(500);
        QVERIFY(later->state() != QProcess::NotRunning);
    } else {
        QCOMPARE(finished(later), code);
    }
    QVERIFY2(QString::fromLocal8Bit(later->readAllStandardError()).contains(says),
             qPrintable(says));
    QTest::qWait(500); // a second strip would be up by now
    QCOMPARE(strips(), 1);
    QCOMPARE(first->state() != QProcess::NotRunning, running_after);
    if (state != QLatin1String("stopped"))
        QVERIFY(wait_for_windows(1));
    if (state == QLatin1String("stopped")) {
        // Running again, it takes the next start's request.
        QVERIFY(signal(first, SIGCONT));
        QCOMPARE(finished(start()), 0);
        QCOMPARE(strips(), 1);
        QVERIFY(wait_for_windows(1));
    }
}

void OneStripTest::squatted_name_data() {
    QTest::addColumn<QString>("squat");
    QTest::addColumn<QString>("says"); // on the strip's stderr
    QTest::addColumn<bool>("single");  // a later start still hands over
    QTest::newRow("a file at the socket's path") << "file"
                                                 << "" << true;
    QTest::newRow("a server that answers at the socket's path") << "server"
                                                                << "" << true;
    // No runtime folder: the program's own under $TMPDIR, which here lets others in.
    QTest::newRow("an open folder where the program's own would be")
        << "open folder"
        << "Single instance is off" << false;
    // No runtime folder and a temporary folder too deep for a socket path.
    QTest::newRow("a long TMPDIR") << "long tmpdir"
                                   << "" << true;
}

void OneStripTest::squatted_name() {
    QFETCH(QString, squat);
    QFETCH(QString, says);
    QFETCH(bool, single);
    QLocalServer squatter;
    QTemporaryDir temp;
    if (squat == QLatin1String("file") || squat == QLatin1String("server")) {
        // Where the strip listens, found from a strip that ran before.
        const QSet<QString> sockets = program_sockets(socket_folders());
        QProcess* before = start();
        QVERIFY(wait_for_windows(1));
        QTest::qWait(300);
        const QString path = listening_path(before->processId(), socket_folders(), sockets);
        QVERIFY2(!path.isEmpty(), "the strip listens on no socket");
        QCOMPARE(finished(start({"--quit"})), 0);
        finished(before);
        QVERIFY(wait_for_windows(0));
        QFile::remove(path);
        if (squat == QLatin1String("file")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else {
            // Says "ok" to anything, so a start that believes it would end with no strip.
            QVERIFY(squatter.listen(path));
            connect(&squatter, &QLocalServer::newConnection, &squatter, [&squatter] {
                while (QLocalSocket* socket = squatter.nextPendingConnection()) {
                    connect(socket, &QLocalSocket::readyRead, socket, [socket] {
                        socket->write("ok\n");
                        socket->flush();
                    });
                }
            });
        }
    } else {
        environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        if (squat == QLatin1String("open folder")) {
            environment.insert(QStringLiteral("TMPDIR"), temp.path());
            const QByteArray folder =
                QFile::encodeName(temp.filePath(QStringLiteral("nowstrip-%1").arg(::getuid())));
            QVERIFY(::mkdir(folder.constData(), 0700) == 0);
            QVERIFY(::chmod(folder.constData(), 0777) == 0);
        } else {
            QString deep = temp.path();
            while (deep.size() < 150)
                deep += QStringLiteral("/a-folder-of-some-depth");
            QVERIFY(QDir().mkpath(deep));
            environment.insert(QStringLiteral("TMPDIR"), deep);
        }
    }

    QProcess* strip = start();
    QVERIFY2(wait_for_windows(1), "no strip");
    QTest::qWait(500);
    QVERIFY(strip->state() != QProcess::NotRunning);
    QVERIFY2(QString::fromLocal8Bit(strip->readAllStandardError()).contains(says),
             qPrintable(says));
    if (single) {
        QCOMPARE(finished(start()), 0);
        QTest::qWait(500);
        QCOMPARE(strips(), 1);
        QVERIFY(wait_for_windows(1));
    }
}

void OneStripTest::silent_bus_data() {
    QTest::addColumn<QByteArray>("settings");
    QTest::newRow("stopped bus daemon") << QByteArray(R"({"x": 300, "y": 400})");
    QTest::newRow("stopped bus daemon, tray icon on")
        << QByteArray(R"({"x": 300, "y": 400, "tray_icon": true})");
}

void OneStripTest::silent_bus() {
    QFETCH(QByteArray, settings);
    QFile file(dir->filePath(QStringLiteral("settings.json")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(settings);
    file.close();
    bus.freeze();
    QElapsedTimer clock;
    clock.start();
    QProcess* strip = start();
    QVERIFY2(wait_for_windows(1, 20000), "no window in 20 s");
    const auto took = clock.elapsed();
    qInfo("Start to a window with the bus daemon stopped: %lld ms", took);
    QVERIFY2(took < 2000, qPrintable(QStringLiteral("%1 ms").arg(took)));
    // It takes later starts meanwhile.
    QCOMPARE(finished(start()), 0);
    bus.thaw();
    QVERIFY(signal(strip, SIGTERM));
    QCOMPARE(finished(strip), 0);
    QVERIFY(QString::fromLocal8Bit(strip->readAllStandardError()).contains("accessibility is off"));
}

void OneStripTest::step_saved_at_quit_data() {
    QTest::addColumn<QStringList>("keys"); // in the open menu
    QTest::addColumn<QString>("way");      // out
    QTest::addColumn<QString>("key");      // in settings.json
    QTest::addColumn<double>("saved");
    // The bus daemon stopped from the start holds the media side in a call at quit, so the
    // program ends without returning from main: it must have saved before.
    QTest::addColumn<bool>("bus_stopped");
    // Opacity opens at 1.00; one step is 0.01. Width opens at 750; one step is a pixel.
    const QStringList opacity = {"Down", "Down", "Down", "Right", "Left"};
    const QStringList width = {"Down", "Right", "Right"};
    QTest::newRow("Opacity step, --quit") << opacity << "--quit"
                                          << "opacity" << 0.99 << false;
    QTest::newRow("Opacity step, SIGTERM") << opacity << "SIGTERM"
                                           << "opacity" << 0.99 << false;
    QTest::newRow("Opacity step, SIGINT") << opacity << "SIGINT"
                                          << "opacity" << 0.99 << false;
    QTest::newRow("Width step, SIGTERM") << width << "SIGTERM"
                                         << "width" << 751.0 << false;
    QTest::newRow("Opacity step, SIGTERM, held in a bus call") << opacity << "SIGTERM"
                                                               << "opacity" << 0.99 << true;
    QTest::newRow("Opacity step, --quit, held in a bus call") << opacity << "--quit"
                                                              << "opacity" << 0.99 << true;
}

void OneStripTest::step_saved_at_quit() {
    QFETCH(QStringList, keys);
    QFETCH(QString, way);
    QFETCH(QString, key);
    QFETCH(double, saved);
    QFETCH(bool, bus_stopped);
    if (bus_stopped)
        bus.freeze();
    QProcess* strip = start();
    QVERIFY(wait_for_windows(1));
    QTest::qWait(300);
    QVERIFY(xdotool({"mousemove", "0", "0", "mousemove", "--sync", "400", "450", "click", "3"}));
    QTest::qWait(500);
    QVERIFY(xdotool(QStringList{"key", "--delay", "50"} + keys));
    // At once: well within the half second after which the step would be saved anyway.
    if (way == QLatin1String("--quit")) {
        QCOMPARE(finished(start({way})), 0);
        // It returns once the strip has ended: an installer replaces the files next.
        QTRY_COMPARE_WITH_TIMEOUT(strip->state(), QProcess::NotRunning, 150);
    } else
        QVERIFY(signal(strip, way == QLatin1String("SIGTERM") ? SIGTERM : SIGINT));
    QCOMPARE(finished(strip), 0);
    const QJsonObject settings = read_settings(dir->filePath(QStringLiteral("settings.json")));
    QVERIFY2(settings.contains(key), qPrintable(QJsonDocument(settings).toJson()));
    QCOMPARE(settings.value(key).toDouble(), saved);
}

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (const int code = missing_tools_exit_code({"dbus-daemon", "xdotool"}))
        return code;
    OneStripTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "one_strip_xvfb_test.moc"
