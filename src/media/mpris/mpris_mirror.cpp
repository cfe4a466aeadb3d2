#include "mpris_mirror.h"

#include "mpris_mirror_thread.h"
#include "mpris_names.h"
#include "mpris_values.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QSet>
#include <QStringList>

#include <algorithm>

namespace nowstrip {

namespace {

const QString BUS_SERVICE = QStringLiteral("org.freedesktop.DBus");
const QString BUS_PATH = QStringLiteral("/org/freedesktop/DBus");
const QString PROPERTIES = QStringLiteral("org.freedesktop.DBus.Properties");
const QString MPRIS_ROOT = QStringLiteral("org.mpris.MediaPlayer2");
const QString PLAYBACK_STATUS = QStringLiteral("PlaybackStatus");
const QString METADATA = QStringLiteral("Metadata");

bool is_player_name(const QString& name) {
    return name.startsWith(MPRIS_PREFIX) && name.size() > MPRIS_PREFIX.size() &&
           name != MPRIS_MIRROR;
}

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

QDBusMessage bus_call(const QString& method) {
    return QDBusMessage::createMethodCall(BUS_SERVICE, BUS_PATH, BUS_SERVICE, method);
}

bool single_reply(const QDBusMessage& reply) {
    return reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() == 1;
}

} // namespace

MprisMirror::MprisMirror(MprisMirrorThread& mirror_thread, MprisTiming mirror_timing)
    : thread(mirror_thread)
    , timing(mirror_timing) {
    resync_timer.setInterval(timing.resync_check);
    connect(&resync_timer, &QTimer::timeout, this, &MprisMirror::resync);
    health_timer.setInterval(timing.health_check);
    connect(&health_timer, &QTimer::timeout, this, &MprisMirror::check_health);
}

MprisMirror::~MprisMirror() {
    drop_bus();
}

bool MprisMirror::start() {
    clock.start();
    if (!connect_bus())
        return false;
    resync_timer.start();
    health_timer.start();
    return true;
}

bool MprisMirror::connect_bus() {
    connection_name = QStringLiteral("nowstrip-mpris-%1").arg(++bus_generation);
    auto bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, connection_name);
    if (!bus.isConnected()) {
        QDBusConnection::disconnectFromBus(connection_name);
        return false;
    }
    connection = bus;
    // Subscribe before listing, so no player can join unseen in between. The pattern has no dot
    // before the star: with one, Qt 6.4 makes a match rule that the bus daemon rejects.
    watcher = new QDBusServiceWatcher(QStringLiteral("org.mpris.MediaPlayer2*"), bus,
                                      QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this, &MprisMirror::owner_changed);
    // One rule for every player; the sender's unique name tells which.
    bus.connect(QString(), MPRIS_PATH, PROPERTIES, QStringLiteral("PropertiesChanged"),
                {MPRIS_PLAYER}, QString(), this, SLOT(properties_changed(QDBusMessage)));
    list_players();
    return true;
}

void MprisMirror::drop_bus() {
    delete watcher;
    watcher = nullptr;
    if (connection) {
        connection.reset();
        QDBusConnection::disconnectFromBus(connection_name);
    }
    ++bus_generation; // replies still under way belong to the old bus
    players.clear();
    owners_pending = 0;
    listed = false;
}

void MprisMirror::check_health() {
    if (connection && connection->isConnected())
        return;
    if (connection) {
        drop_bus();
        publish();
    }
    if (connect_bus())
        publish();
}

template <typename Done> void MprisMirror::when_answered(const QDBusPendingCall& call, Done done) {
    auto* pending = new QDBusPendingCallWatcher(call, this);
    connect(pending, &QDBusPendingCallWatcher::finished, this,
            [this, generation = bus_generation, done](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                if (generation == bus_generation)
                    done(finished->reply());
            });
}

void MprisMirror::list_players() {
    when_answered(
        connection->asyncCall(bus_call(QStringLiteral("ListNames")), MPRIS_CALL_TIMEOUT_MS),
        [this](const QDBusMessage& reply) {
            listed = true;
            if (!single_reply(reply)) {
                publish();
                return;
            }
            const auto names = reply.arguments().first().toStringList();
            const QSet<QString> present(names.begin(), names.end());
            // A player whose leaving went unseen.
            std::erase_if(players,
                          [&](const auto& entry) { return !present.contains(entry.first); });
            for (const auto& name : names) {
                if (is_player_name(name) && !players.count(name))
                    ask_owner(name);
            }
            publish();
        });
}

void MprisMirror::ask_owner(const QString& name) {
    auto request = bus_call(QStringLiteral("GetNameOwner"));
    request << name;
    ++owners_pending;
    when_answered(connection->asyncCall(request, MPRIS_CALL_TIMEOUT_MS),
                  [this, name](const QDBusMessage& reply) {
                      --owners_pending;
                      // One that left since the listing is simply not there any more.
                      if (single_reply(reply) && !players.count(name))
                          add_player(name, reply.arguments().first().toString());
                      publish();
                  });
}

void MprisMirror::add_player(const QString& name, const QString& owner) {
    Entry entry;
    entry.player.bus_name = name;
    entry.player.owner = owner;
    entry.player.order = join_order(owner);
    entry.player.order.push_back(++learnt);
    entry.generation = ++next_generation;
    players[name] = std::move(entry);
    read_player(name);
    read_identity(name);
}

void MprisMirror::read_player(const QString& name) {
    auto& entry = players.at(name);
    if (entry.read_pending)
        return; // never more than one read in flight for a player that does not answer
    entry.read_pending = true;
    auto request =
        QDBusMessage::createMethodCall(name, MPRIS_PATH, PROPERTIES, QStringLiteral("GetAll"));
    request << MPRIS_PLAYER;
    when_answered(connection->asyncCall(request, MPRIS_CALL_TIMEOUT_MS),
                  [this, name, generation = entry.generation](const QDBusMessage& reply) {
                      const auto found = players.find(name);
                      if (found == players.end() || found->second.generation != generation)
                          return;
                      auto& read = found->second;
                      read.read_pending = false;
                      read.first_read_done = true;
                      auto& player = read.player;
                      if (single_reply(reply)) {
                          const auto properties = property_map_of(reply.arguments().first());
                          player.status = playback_status_of(properties);
                          player.properties = media_properties_of(properties);
                          read.last_good_read = clock.elapsed();
                      } else if (reply.type() == QDBusMessage::ErrorMessage &&
                                 means_no_property(reply.errorName())) {
                          player.status = Reply<int>::absent();
                          player.properties = Reply<MediaProperties>::absent();
                          read.last_good_read = clock.elapsed();
                      } else {
                          // Timed out or went wrong: reads as failed until a later read or signal.
                          player.status = Reply<int>::failed();
                          player.properties = Reply<MediaProperties>::failed();
                      }
                      publish();
                  });
}

void MprisMirror::read_identity(const QString& name) {
    auto request =
        QDBusMessage::createMethodCall(name, MPRIS_PATH, PROPERTIES, QStringLiteral("Get"));
    request << MPRIS_ROOT << QStringLiteral("Identity");
    when_answered(
        connection->asyncCall(request, MPRIS_CALL_TIMEOUT_MS),
        [this, name, generation = players.at(name).generation](const QDBusMessage& reply) {
            const auto found = players.find(name);
            if (found == players.end() || found->second.generation != generation ||
                !single_reply(reply))
                return;
            const auto value = reply.arguments().first();
            if (value.metaType() != QMetaType::fromType<QDBusVariant>())
                return;
            const auto identity = qvariant_cast<QDBusVariant>(value).variant();
            if (identity.metaType() != QMetaType::fromType<QString>())
                return;
            found->second.player.identity = identity.toString();
            publish();
        });
}

void MprisMirror::owner_changed(const QString& name, const QString& /*old_owner*/,
                                const QString& new_owner) {
    if (!is_player_name(name))
        return;
    // A new owner is a new player, even under the same name.
    players.erase(name);
    if (!new_owner.isEmpty())
        add_player(name, new_owner);
    publish();
}

void MprisMirror::properties_changed(const QDBusMessage& message) {
    const auto args = message.arguments();
    if (args.size() < 2 || args.at(0).toString() != MPRIS_PLAYER)
        return;
    const auto changed = property_map_of(args.at(1));
    const auto invalidated =
        args.size() > 2 && args.at(2).metaType() == QMetaType::fromType<QStringList>()
            ? args.at(2).toStringList()
            : QStringList();
    bool any = false;
    // Several names on one connection are one object: the signal is theirs alike.
    for (auto& [name, entry] : players) {
        if (entry.player.owner != message.service())
            continue;
        if (changed.contains(PLAYBACK_STATUS)) {
            entry.player.status = playback_status_of(changed);
            any = true;
        }
        if (changed.contains(METADATA)) {
            entry.player.properties = media_properties_of(changed);
            any = true;
        }
        if (invalidated.contains(PLAYBACK_STATUS) || invalidated.contains(METADATA))
            read_player(name);
    }
    if (any)
        publish();
}

void MprisMirror::resync() {
    if (!connection)
        return;
    const qint64 now = clock.elapsed();
    // Names are listed again at the same age, in case an owner change went unseen.
    if (now - last_listing >= timing.resync_age.count()) {
        last_listing = now;
        list_players();
    }
    for (auto& [name, entry] : players) {
        const bool stale =
            !entry.last_good_read || now - *entry.last_good_read >= timing.resync_age.count();
        const bool failed = entry.player.status.status == CallStatus::failed ||
                            entry.player.properties.status == CallStatus::failed;
        if (stale || failed)
            read_player(name);
    }
}

void MprisMirror::send(const QString& bus_name, const QString& method) {
    if (!connection)
        return;
    // Sent without waiting: whether the player took it shows in its next signal.
    connection->send(QDBusMessage::createMethodCall(bus_name, MPRIS_PATH, MPRIS_PLAYER, method));
}

void MprisMirror::publish() {
    auto view = std::make_shared<MprisView>();
    view->connected = connection.has_value();
    bool settled = listed && owners_pending == 0;
    for (const auto& [name, entry] : players) {
        view->players.push_back(std::make_shared<const MprisPlayer>(entry.player));
        settled = settled && entry.first_read_done;
    }
    std::sort(view->players.begin(), view->players.end(),
              [](const auto& a, const auto& b) { return a->order < b->order; });
    thread.publish(std::move(view), settled || !connection);
}

} // namespace nowstrip
