#include "mpris_session_manager.h"

#include "mpris_bus.h"
#include "mpris_names.h"
#include "mpris_session.h"

#include <QDBusMessage>
#include <QStringList>

#include <algorithm>
#include <utility>
#include <vector>

namespace nowstrip {

namespace {

const QString BUS_SERVICE = QStringLiteral("org.freedesktop.DBus");
const QString BUS_PATH = QStringLiteral("/org/freedesktop/DBus");

// ":1.42" -> {1, 42}: the bus hands these out in the order that connections join it.
std::vector<qulonglong> join_order(const QString& unique_name) {
    std::vector<qulonglong> parts;
    for (const auto& part : unique_name.mid(1).split(QLatin1Char('.'))) {
        bool ok = false;
        parts.push_back(part.toULongLong(&ok));
        if (!ok)
            return {};
    }
    return parts;
}

QDBusMessage owner_request(const QString& name) {
    auto message = QDBusMessage::createMethodCall(BUS_SERVICE, BUS_PATH, BUS_SERVICE,
                                                  QStringLiteral("GetNameOwner"));
    message << name;
    return message;
}

} // namespace

MprisSessionManager::MprisSessionManager(std::shared_ptr<const MprisBus> bus_link)
    : bus(std::move(bus_link)) {}

Reply<SessionList> MprisSessionManager::sessions() {
    const auto listing = bus->call(BUS_SERVICE, BUS_PATH, BUS_SERVICE, QStringLiteral("ListNames"));
    if (listing.type() != QDBusMessage::ReplyMessage || listing.arguments().size() != 1 ||
        listing.arguments().first().metaType() != QMetaType::fromType<QStringList>())
        return Reply<SessionList>::failed();

    QStringList players;
    QList<QDBusMessage> requests;
    for (const auto& name : listing.arguments().first().toStringList()) {
        if (!name.startsWith(MPRIS_PREFIX) || name == MPRIS_MIRROR)
            continue;
        players.append(name);
        requests.append(owner_request(name));
    }
    const auto owners = bus->call_all(requests);

    struct Player {
        std::vector<qulonglong> order;
        QString name;
    };
    std::vector<Player> ordered;
    for (qsizetype i = 0; i < players.size(); ++i) {
        const auto& reply = owners.at(i);
        // A player that left since the listing is simply not there any more.
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1)
            continue;
        ordered.push_back({join_order(reply.arguments().first().toString()), players.at(i)});
    }
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const Player& a, const Player& b) { return a.order < b.order; });

    SessionList list;
    list.reserve(ordered.size());
    for (auto& player : ordered)
        list.push_back(std::make_unique<MprisSession>(bus, std::move(player.name)));
    return Reply<SessionList>::ok(std::move(list));
}

} // namespace nowstrip
