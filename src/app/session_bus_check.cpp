/*
 * Finds out within a time limit whether the D-Bus session daemon answers, by opening its socket
 * and starting the authentication exchange by hand. start only sets this going; the socket's
 * signals and the timer all end in finish, where the first outcome wins and is emitted. wait
 * blocks in a local event loop until then.
 */
#include "session_bus_check.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QLocalSocket>

#ifdef Q_OS_LINUX
#include <unistd.h>
#endif

namespace nowstrip {

namespace {

// D-Bus addresses escape bytes as %xx.
QString unescaped(const QByteArray& value) {
    return QString::fromUtf8(QByteArray::fromPercentEncoding(value));
}

} // namespace

// Takes the first unix entry that names a path or an abstract socket and skips other transports.
// For example, "unix:abstract=/tmp/a%20b,guid=1" gives the name "/tmp/a b" with abstract true.
std::optional<BusSocket> session_bus_socket(const QByteArray& address, const QString& runtime_dir) {
    if (address.isEmpty()) {
        const QString bus = runtime_dir + QStringLiteral("/bus");
        if (!runtime_dir.isEmpty() && QFileInfo::exists(bus))
            return BusSocket{bus, false};
        return std::nullopt;
    }
    for (const QByteArray& entry : address.split(';')) {
        if (!entry.startsWith("unix:"))
            continue;
        for (const QByteArray& pair : entry.mid(5).split(',')) {
            if (pair.startsWith("path="))
                return BusSocket{unescaped(pair.mid(5)), false};
            if (pair.startsWith("abstract="))
                return BusSocket{unescaped(pair.mid(9)), true};
        }
    }
    return std::nullopt;
}

SessionBusCheck::SessionBusCheck(QObject* parent)
    : QObject(parent) {
    limit.setSingleShot(true);
    connect(&limit, &QTimer::timeout, this, [this] { finish(Answer::silent); });
}

void SessionBusCheck::start(int limit_ms) {
#ifdef Q_OS_LINUX
    const auto bus = session_bus_socket(qgetenv("DBUS_SESSION_BUS_ADDRESS"),
                                        qEnvironmentVariable("XDG_RUNTIME_DIR"));
    // Set before any finish call, which ignores an outcome unless the answer is pending.
    answer_ = Answer::pending;
    if (!bus) {
        finish(Answer::unchecked);
        return;
    }
    socket = new QLocalSocket(this);
    if (bus->abstract)
        socket->setSocketOptions(QLocalSocket::AbstractNamespaceOption);
    // The length 15 is given because the text begins with a zero byte, where a plain C string
    // would end. The user id goes out as the hex of its decimal digits: 1000 becomes 31303030.
    connect(socket, &QLocalSocket::connected, this, [this] {
        // A zero byte (the credentials, which the kernel passes), then the first line.
        socket->write(QByteArray("\0AUTH EXTERNAL ", 15) + QByteArray::number(::getuid()).toHex() +
                      "\r\n");
    });
    connect(socket, &QLocalSocket::readyRead, this, [this] {
        // Any reply will do, a refusal too: the daemon is at work.
        if (socket->canReadLine())
            finish(Answer::answering);
    });
    // Refused, or closed on us: the toolkit would fail as fast.
    connect(socket, &QLocalSocket::errorOccurred, this, [this] { finish(Answer::absent); });
    // Started before connecting, because a connection can fail at once, and finish must then find
    // the timer running to stop it.
    limit.start(limit_ms);
    socket->connectToServer(bus->name);
#else
    (void)limit_ms;
    answer_ = Answer::pending;
    finish(Answer::unchecked);
#endif
}

SessionBusCheck::Answer SessionBusCheck::wait() {
    // Once the answer is in, finished has already been emitted and would never quit a new loop.
    if (answer_ == Answer::pending) {
        QEventLoop loop;
        connect(this, &SessionBusCheck::finished, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return answer_;
}

void SessionBusCheck::finish(Answer answer) {
    if (answer_ != Answer::pending)
        return;
    limit.stop();
    answer_ = answer;
    if (socket) {
        // Disconnected first so that abort cannot call back into this object; deleteLater because
        // finish may be running inside one of the socket's own signals.
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
        socket = nullptr;
    }
    Q_EMIT finished(answer);
}

} // namespace nowstrip
