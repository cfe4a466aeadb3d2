#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>

class QLocalSocket;

namespace nowstrip {

// Whether the session bus daemon answers, found out without the toolkit's D-Bus module: its
// first connection waits as long as the daemon is silent (tens of seconds, on the thread that
// asks) and holds up every other connection meanwhile. A check connects to the daemon's socket on
// the event loop, sends the first line of the D-Bus handshake and waits for any reply, for a
// limited time. Linux only; elsewhere it answers `unchecked` at once.
class SessionBusCheck : public QObject {
    Q_OBJECT
public:
    enum class Answer {
        pending,
        // The daemon replied: the toolkit's calls to it will not hang.
        answering,
        // It took the connection but said nothing in time: a stopped or hung daemon.
        silent,
        // Nothing listens there: the toolkit fails at once.
        absent,
        // The address is not a local socket (or there is none): left to the toolkit, as always.
        unchecked,
    };
    Q_ENUM(Answer)

    // Long enough for a daemon at work on a busy machine; short enough that a start is not held.
    static constexpr int LIMIT_MS = 1000;

    explicit SessionBusCheck(QObject* parent = nullptr);

    // Asks; finished() follows within `limit_ms`.
    void start(int limit_ms);
    Answer answer() const { return answer_; }
    // Runs the event loop until the answer is in.
    Answer wait();

    // Whether the toolkit may use the bus on the GUI thread without waiting on a silent daemon.
    static bool safe(Answer answer) {
        return answer != Answer::pending && answer != Answer::silent;
    }

Q_SIGNALS:
    void finished(nowstrip::SessionBusCheck::Answer answer);

private:
    void finish(Answer answer);

    QLocalSocket* socket = nullptr;
    QTimer limit;
    Answer answer_ = Answer::pending;
};

// The session bus's local socket as libdbus finds it: the first unix:path= or unix:abstract= of
// $DBUS_SESSION_BUS_ADDRESS (`address`), or without an address the runtime folder's "bus".
struct BusSocket {
    QString name;
    bool abstract = false;
};
std::optional<BusSocket> session_bus_socket(const QByteArray& address, const QString& runtime_dir);

} // namespace nowstrip
