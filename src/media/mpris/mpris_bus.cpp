/*
 * Opens a separately named session bus connection for each MprisBus and makes blocking calls on
 * it, singly or as a batch. The object owns the connection by name and closes it when destroyed.
 */
#include "mpris_bus.h"

#include <QDBusPendingCall>

#include <atomic>

namespace nowstrip {

namespace {

QString next_connection_name() {
    // Several managers can live at once (the poller's and a command's), each with its own name.
    static std::atomic<unsigned> counter{0};
    return QStringLiteral("nowstrip-media-%1").arg(counter.fetch_add(1));
}

} // namespace

std::shared_ptr<MprisBus> MprisBus::connect() {
    // The constructor is private, so std::make_shared could not call it.
    std::shared_ptr<MprisBus> bus(new MprisBus(next_connection_name()));
    if (!bus->connection.isConnected())
        return nullptr;
    return bus;
}

MprisBus::MprisBus(QString connection_name)
    : name(std::move(connection_name))
    , connection(QDBusConnection::connectToBus(QDBusConnection::SessionBus, name)) {}

MprisBus::~MprisBus() {
    // Our own handle is let go first, because Qt keeps a connection open while any QDBusConnection
    // still refers to it.
    connection = QDBusConnection(QString());
    QDBusConnection::disconnectFromBus(name);
}

QDBusMessage MprisBus::call(const QString& service, const QString& path, const QString& interface,
                            const QString& method, const QVariantList& args) const {
    auto message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(args);
    return connection.call(message, QDBus::Block, MPRIS_CALL_TIMEOUT_MS);
}

QList<QDBusMessage> MprisBus::call_all(const QList<QDBusMessage>& messages) const {
    QList<QDBusPendingCall> pending;
    pending.reserve(messages.size());
    for (const auto& message : messages)
        pending.append(connection.asyncCall(message, MPRIS_CALL_TIMEOUT_MS));
    QList<QDBusMessage> replies;
    replies.reserve(messages.size());
    for (auto& call : pending) {
        // All calls are already sent, so their timeouts run side by side: three silent players
        // cost about 500 ms, not 1500. Replies keep the order of the messages.
        call.waitForFinished();
        replies.append(call.reply());
    }
    return replies;
}

} // namespace nowstrip
