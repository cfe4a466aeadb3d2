#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace nowstrip::testing {

// A D-Bus session bus of the test's own, open to every user (players may run as another uid).
// start() points DBUS_SESSION_BUS_ADDRESS at it; it must come before this process's first
// connection, since the client library reads the address once.
class PrivateBus {
public:
    PrivateBus() = default;
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    bool start();
    // Stops the daemon and starts a new one at the same address, as when a session bus restarts.
    bool restart();
    // Without a daemon, the address stays set: a client finds no bus there until start_daemon().
    void stop_daemon();
    bool start_daemon();
    // The daemon stops answering (SIGSTOP) while its socket still accepts, as a hung one does.
    void freeze();
    void thaw();
    QString error() const { return problem; }
    QString directory() const { return dir.path(); }

private:
    QTemporaryDir dir;
    QProcess daemon;
    QString problem;
};

// A helper process started with arguments, stopped when this object dies.
class ChildProcess {
public:
    ~ChildProcess();
    // Starts it; with a ready line, waits until the child prints it.
    bool start(const QString& program, const QStringList& args, const QByteArray& ready_line = {},
               int timeout_ms = 10000);
    void stop();
    qint64 pid() const { return process.processId(); }
    QProcess process;
};

} // namespace nowstrip::testing
