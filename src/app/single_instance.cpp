#include "single_instance.h"

#include "app_identity.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>

namespace nowstrip {

namespace {

// A running strip answers at once; a start that waits longer for one is better off starting.
constexpr int ANSWER_MS = 3000;
constexpr qsizetype LONGEST_REQUEST = 64;

} // namespace

QString instance_name(const QString& base_path) {
    const QString user = qEnvironmentVariable("USER", qEnvironmentVariable("USERNAME"));
    const QString dir = QDir(base_path).canonicalPath();
    const QByteArray key = (user + QLatin1Char('\n') + (dir.isEmpty() ? base_path : dir)).toUtf8();
    return QString::fromLatin1(app_name()) + QLatin1Char('-') +
           QString::fromLatin1(
               QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(24));
}

SingleInstance::SingleInstance(const QString& base_path)
    : name(instance_name(base_path))
    , server(new QLocalServer(this)) {
    // Only this user may knock.
    server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { answer(socket); });
        }
    });
}

bool SingleInstance::hand_over(const QByteArray& request) {
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(ANSWER_MS))
        return false;
    socket.write(request + '\n');
    if (!socket.waitForBytesWritten(ANSWER_MS))
        return false;
    while (!socket.canReadLine())
        if (!socket.waitForReadyRead(ANSWER_MS))
            return false;
    return socket.readLine() == "ok\n";
}

bool SingleInstance::serve() {
    if (server->listen(name))
        return true;
    // A strip that crashed leaves its socket behind on Unix; nobody answers on it any more.
    if (server->serverError() == QAbstractSocket::AddressInUseError && !hand_over("ping")) {
        QLocalServer::removeServer(name);
        return server->listen(name);
    }
    return false;
}

void SingleInstance::answer(QLocalSocket* socket) {
    if (!socket->canReadLine()) {
        // Whoever sends this much without a line is not one of ours.
        if (socket->bytesAvailable() > LONGEST_REQUEST)
            socket->abort();
        return;
    }
    const QByteArray request = socket->readLine().trimmed();
    socket->write("ok\n");
    socket->flush();
    if (request != "ping")
        Q_EMIT requested(request);
}

} // namespace nowstrip
