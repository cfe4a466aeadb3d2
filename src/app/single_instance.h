#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

class QLocalServer;
class QLocalSocket;
class QLockFile;

namespace nowstrip {

// One strip per settings file. A lock for the settings folder, in a folder only this user can
// enter, decides which start is the strip; the strip serves a socket beside the lock for as long
// as it holds it, and a later start hands its request over and ends. A start never opens a second
// strip beside one that holds the lock, however slow or stopped that one is. Copies in different
// folders stay apart.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Claim {
        // This start holds the lock: it is the strip.
        first,
        // The strip took the request.
        handed_over,
        // A strip holds the lock but did not take the request in time.
        not_answering,
        // No lock can be had here (see problem()): single instance is off.
        unguarded,
    };

    // How long a start keeps trying the strip that holds the lock.
    static constexpr int HAND_OVER_MS = 5000;
    // How long `--quit` waits for the strip it asked to end.
    static constexpr int END_WAIT_MS = 5000;
    // Later starts served at once; any more are turned away until one is done.
    static constexpr int MOST_CLIENTS = 4;
    // How long a client may take to send its line.
    static constexpr int CLIENT_MS = 1000;

    explicit SingleInstance(const QString& base_path);
    ~SingleInstance() override;

    // Takes the lock, or gives `request` to the strip that holds it.
    Claim claim(const QByteArray& request);
    // After a request handed over: whether the strip let the lock go within `limit_ms`, as its
    // last act before it ends (an installer replaces its files next).
    bool wait_until_released(int limit_ms);
    // Lets the lock and the socket go now, for a process that ends without its destructors.
    void release();
    // Why single instance is off.
    const QString& problem() const { return problem_; }
    // After Claim::first: serves later starts from now on, listening again whenever the server is
    // lost (as when the process runs out of descriptors). False while it cannot listen.
    bool serve();

Q_SIGNALS:
    void requested(const QByteArray& request);

private:
    bool give(const QByteArray& request, int limit_ms);
    bool listen();
    void take_clients();
    void read_request(QLocalSocket* socket);

    QString socket_name;
    QString lock_path;
    QString problem_;
    std::unique_ptr<QLockFile> lock;
    QLocalServer* server;
    QTimer relisten;
    int clients = 0;
};

// The socket's name: the same for the same user and settings folder, and nothing of either
// shows. A path in instance_folder() on Unix, a pipe name on Windows; empty when there is no
// folder.
QString instance_socket_name(const QString& base_path);

} // namespace nowstrip
