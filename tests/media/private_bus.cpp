/*
 * Runs a dbus-daemon in a temporary directory and other child processes for tests.
 * PrivateBus::start() writes the config, launches the daemon and then points this process's
 * session bus address at its socket, so it must precede any connection or player meant for that
 * bus. ChildProcess launches a program, optionally waiting for a line that says it is ready. Both
 * end their process on destruction, politely first and then by force.
 */
#include "private_bus.h"

#include <QFile>

#include <csignal>

namespace nowstrip::testing {

namespace {

// `%1` becomes the temporary directory. EXTERNAL authentication goes by the client's user id, and
// the policy admits any user, so a player running under another id can connect.
const char* BUS_CONFIG =
    R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <keep_umask/>
  <listen>unix:path=%1/bus.sock</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
  <!-- As roomy as a desktop session bus, so that hundreds of players fit. -->
  <limit name="max_completed_connections">100000</limit>
  <limit name="max_incomplete_connections">10000</limit>
  <limit name="max_connections_per_user">100000</limit>
  <limit name="max_pending_service_starts">10000</limit>
  <limit name="max_names_per_connection">50000</limit>
  <limit name="max_match_rules_per_connection">50000</limit>
  <limit name="max_replies_per_connection">50000</limit>
</busconfig>
)";

} // namespace

PrivateBus::~PrivateBus() {
    stop_daemon();
}

void PrivateBus::stop_daemon() {
    thaw(); // a stopped process does not act on SIGTERM
    if (daemon.state() != QProcess::NotRunning) {
        daemon.terminate();
        if (!daemon.waitForFinished(3000)) {
            daemon.kill();
            daemon.waitForFinished(3000);
        }
    }
    // A killed daemon cannot remove its own socket file. If the file is already gone, remove()
    // just returns false.
    QFile::remove(dir.filePath(QStringLiteral("bus.sock")));
}

bool PrivateBus::start() {
    if (!dir.isValid()) {
        problem = QStringLiteral("no temporary directory");
        return false;
    }
    // Players running as another user must reach the socket.
    QFile::setPermissions(dir.path(), QFile::permissions(dir.path()) | QFile::ReadOther |
                                          QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup);
    QFile config(dir.filePath(QStringLiteral("bus.conf")));
    if (!config.open(QIODevice::WriteOnly)) {
        problem = QStringLiteral("cannot write the bus config");
        return false;
    }
    config.write(QString::fromLatin1(BUS_CONFIG).arg(dir.path()).toUtf8());
    // Closing flushes the text to disk before the daemon reads it.
    config.close();
    if (!start_daemon())
        return false;
    // Without the daemon's guid, as a desktop session gives it: a restarted daemon has a new one.
    qputenv("DBUS_SESSION_BUS_ADDRESS",
            QStringLiteral("unix:path=%1/bus.sock").arg(dir.path()).toLocal8Bit());
    return true;
}

// Reuses the config written by start(), so the socket path and the exported address stay valid.
// Clients of the old daemon lose their connection.
bool PrivateBus::restart() {
    stop_daemon();
    return start_daemon();
}

void PrivateBus::freeze() {
    // The state check is essential: without a process the id is 0, and kill(0, ...) would stop the
    // test's own process group. A frozen daemon keeps its connections open but answers nothing.
    if (daemon.state() != QProcess::NotRunning)
        ::kill(static_cast<pid_t>(daemon.processId()), SIGSTOP);
}

void PrivateBus::thaw() {
    if (daemon.state() != QProcess::NotRunning)
        ::kill(static_cast<pid_t>(daemon.processId()), SIGCONT);
}

bool PrivateBus::start_daemon() {
    // `--nofork` keeps the daemon as our direct child, so its process id is the one to signal. The
    // printed address serves as the sign that it is listening.
    daemon.start(QStringLiteral("dbus-daemon"),
                 {QStringLiteral("--config-file=") + dir.filePath(QStringLiteral("bus.conf")),
                  QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (!daemon.waitForStarted(5000)) {
        problem = QStringLiteral("dbus-daemon did not start");
        return false;
    }
    // Output may arrive in pieces, so wait until a whole line is there. The 5 s apply to each
    // wait, not to the loop.
    while (!daemon.canReadLine()) {
        if (!daemon.waitForReadyRead(5000)) {
            problem = QStringLiteral("dbus-daemon printed no address: ") +
                      QString::fromLocal8Bit(daemon.readAllStandardError());
            return false;
        }
    }
    daemon.readLine();
    return true;
}

ChildProcess::~ChildProcess() {
    stop();
}

bool ChildProcess::start(const QString& program, const QStringList& args,
                         const QByteArray& ready_line, int timeout_ms) {
    // A ready line can be found only if stdout is captured; otherwise both streams go straight to
    // the test's output.
    process.setProcessChannelMode(ready_line.isEmpty() ? QProcess::ForwardedChannels
                                                       : QProcess::ForwardedErrorChannel);
    process.start(program, args);
    if (!process.waitForStarted(timeout_ms))
        return false;
    if (ready_line.isEmpty())
        return true;
    while (true) {
        // Use up every buffered line before waiting, since waitForReadyRead() reports only new
        // data and a ready line already received would be missed. Other output restarts the
        // timeout. On failure the process is left running until stop().
        while (process.canReadLine())
            if (process.readLine().trimmed() == ready_line)
                return true;
        if (!process.waitForReadyRead(timeout_ms))
            return false;
    }
}

void ChildProcess::stop() {
    // Makes a second call harmless, such as the destructor's after an explicit stop().
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

} // namespace nowstrip::testing
