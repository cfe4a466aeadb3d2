#include "single_instance.h"

#include "app_identity.h"
#include "instance_folder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>

#include <algorithm>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace nowstrip {

namespace {

constexpr qsizetype LONGEST_REQUEST = 64;
// Between tries of a strip that is not listening yet.
constexpr int RETRY_MS = 100;
constexpr int RELISTEN_MS = 1000;

QString instance_key(const QString& base_path) {
    const QString dir = QDir(base_path).canonicalPath();
    const QByteArray key =
        (user_key() + QLatin1Char('\n') + (dir.isEmpty() ? base_path : dir)).toUtf8();
    return QString::fromLatin1(app_name()) + QLatin1Char('-') +
           QString::fromLatin1(
               QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(16));
}

void drop(QLocalSocket* socket) {
    socket->abort();
    socket->deleteLater();
}

} // namespace

QString instance_socket_name(const QString& base_path) {
#ifdef Q_OS_WIN
    return instance_key(base_path);
#else
    const InstanceFolder folder = instance_folder();
    return folder.path.isEmpty() ? QString() : QDir(folder.path).filePath(instance_key(base_path));
#endif
}

SingleInstance::SingleInstance(const QString& base_path)
    : server(new QLocalServer(this)) {
    const InstanceFolder folder = instance_folder();
    if (folder.path.isEmpty()) {
        problem_ = folder.problem;
    } else {
        lock_path = QDir(folder.path).filePath(instance_key(base_path) + QStringLiteral(".lock"));
        socket_name = instance_socket_name(base_path);
    }
#ifdef Q_OS_WIN
    // The pipe's security lets this user alone connect. On Unix the folder keeps others out.
    server->setSocketOptions(QLocalServer::UserAccessOption);
#endif
    connect(server, &QLocalServer::newConnection, this, &SingleInstance::take_clients);
    relisten.setInterval(RELISTEN_MS);
    connect(&relisten, &QTimer::timeout, this, [this] {
        if (!server->isListening())
            listen();
    });
}

SingleInstance::~SingleInstance() {
    release();
}

void SingleInstance::release() {
    // The socket goes while the lock is still held: a start that takes the lock next listens at
    // the same path, and its socket must not be the one removed.
    relisten.stop();
    server->close();
    lock.reset();
}

bool SingleInstance::wait_until_released(int limit_ms) {
    if (!lock)
        return false;
    QElapsedTimer clock;
    clock.start();
    // Not tryLock(limit): its pauses double up to seconds, and an installer waits on this.
    while (!lock->tryLock(0)) {
        if (lock->error() != QLockFile::LockFailedError || clock.elapsed() >= limit_ms)
            return false;
        QThread::msleep(RETRY_MS / 2);
    }
    lock->unlock();
    return true;
}

SingleInstance::Claim SingleInstance::claim(const QByteArray& request) {
    if (lock_path.isEmpty())
        return Claim::unguarded;
    lock = std::make_unique<QLockFile>(lock_path);
    // Stale only when its process is gone (or another program has its id), never by age: a strip
    // runs for weeks.
    lock->setStaleLockTime(0);
    QElapsedTimer clock;
    clock.start();
    while (true) {
        if (lock->tryLock(0))
            return Claim::first;
        if (lock->error() != QLockFile::LockFailedError) {
            problem_ = QStringLiteral("the lock %1 cannot be made").arg(lock_path);
            lock.reset();
            return Claim::unguarded;
        }
        const int left = HAND_OVER_MS - static_cast<int>(clock.elapsed());
        if (left <= 0)
            return Claim::not_answering;
        if (give(request, left))
            return Claim::handed_over;
        // Not listening yet (it is starting), or busy with others.
        QThread::msleep(static_cast<unsigned long>(
            std::clamp(HAND_OVER_MS - static_cast<int>(clock.elapsed()), 0, RETRY_MS)));
    }
}

bool SingleInstance::give(const QByteArray& request, int limit_ms) {
    QElapsedTimer clock;
    clock.start();
    const auto left = [&] {
        return std::max(0, limit_ms - static_cast<int>(clock.elapsed()));
    };
    QLocalSocket socket;
    socket.connectToServer(socket_name);
    if (!socket.waitForConnected(left()))
        return false;
#ifdef Q_OS_WIN
    // Windows lets only the foreground process hand the foreground on, and a start from Explorer
    // is that process: the strip it asks to come forward may take the keyboard.
    ULONG strip_process = 0;
    if (GetNamedPipeServerProcessId(reinterpret_cast<HANDLE>(socket.socketDescriptor()),
                                    &strip_process))
        AllowSetForegroundWindow(strip_process);
#endif
    socket.write(request + '\n');
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(left()))
            return false;
    while (!socket.canReadLine())
        if (left() == 0 || !socket.waitForReadyRead(left()))
            return false;
    return socket.readLine() == "ok\n";
}

bool SingleInstance::serve() {
    relisten.start();
    return listen();
}

bool SingleInstance::listen() {
#ifndef Q_OS_WIN
    // With the lock held, whatever is at the path is left from a strip that crashed, or was put
    // there by someone else: not ours to keep.
    QLocalServer::removeServer(socket_name);
#endif
    return server->listen(socket_name);
}

void SingleInstance::take_clients() {
    while (QLocalSocket* socket = server->nextPendingConnection()) {
        if (clients >= MOST_CLIENTS) {
            drop(socket);
            continue;
        }
        ++clients;
        connect(socket, &QObject::destroyed, this, [this] { --clients; });
        socket->setReadBufferSize(LONGEST_REQUEST + 1);
        // A client that sends nothing holds a place for a second at most.
        QTimer::singleShot(CLIENT_MS, socket, [socket] { drop(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read_request(socket); });
        read_request(socket);
    }
}

void SingleInstance::read_request(QLocalSocket* socket) {
    if (!socket->canReadLine()) {
        // Whoever sends this much without a line is not one of ours.
        if (socket->bytesAvailable() > LONGEST_REQUEST)
            drop(socket);
        return;
    }
    const QByteArray request = socket->readLine(LONGEST_REQUEST + 1).trimmed();
    // One request per connection: whatever follows is not read.
    disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
    if (request != "show" && request != "quit" && request != "ping") {
        drop(socket);
        return;
    }
    socket->write("ok\n");
    // Now: after "quit" there is no event loop left to send it.
    socket->flush();
    socket->disconnectFromServer();
    if (request != "ping")
        Q_EMIT requested(request);
}

} // namespace nowstrip
