#include "mpris_mirror.h"

#include "mpris_log.h"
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
#include <utility>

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

// Views are made at most this often: the poller reads one four times a second and a click reads
// one, so a flood of signals costs per signal, not per signal and player.
constexpr qint64 PUBLISH_GAP_MS = 20;

} // namespace

MprisMirror::MprisMirror(MprisMirrorThread& mirror_thread, MprisTiming mirror_timing)
    : thread(mirror_thread)
    , timing(mirror_timing) {
    resync_timer.setInterval(timing.resync_check);
    connect(&resync_timer, &QTimer::timeout, this, &MprisMirror::resync);
    health_timer.setInterval(timing.health_check);
    connect(&health_timer, &QTimer::timeout, this, &MprisMirror::check_health);
    publish_timer.setSingleShot(true);
    connect(&publish_timer, &QTimer::timeout, this, &MprisMirror::publish);
    settle_timer.setSingleShot(true);
    settle_timer.setInterval(timing.settle);
    connect(&settle_timer, &QTimer::timeout, this, [this] {
        settle_passed = true;
        changed();
    });
}

MprisMirror::~MprisMirror() {
    drop_bus();
}

void MprisMirror::start() {
    clock.start();
    resync_timer.start();
    health_timer.start();
    check_health();
}

void MprisMirror::check_health() {
    if (connection && connection->isConnected())
        return;
    if (connection)
        drop_bus();
    // Once per outage: the bus is tried again every second, silently.
    if (connect_bus()) {
        if (std::exchange(said_lost, false))
            qCInfo(mpris_log, "The session bus answers again.");
    } else if (!std::exchange(said_lost, true)) {
        qCWarning(mpris_log, "The session bus cannot be reached: no player is shown until it "
                             "answers.");
    }
    ++attempts;
    changed();
}

bool MprisMirror::connect_bus() {
    connection_name = QStringLiteral("nowstrip-mpris-%1").arg(++bus_generation);
    // Blocks while the bus daemon does not answer; Quit does not wait for it.
    auto bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, connection_name);
    if (!bus.isConnected()) {
        QDBusConnection::disconnectFromBus(connection_name);
        return false;
    }
    connection = bus;
    thread.set_sender(bus);
    settle_timer.start();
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
        thread.set_sender(std::nullopt);
        connection.reset();
        QDBusConnection::disconnectFromBus(connection_name);
    }
    ++bus_generation; // replies still under way belong to the old bus
    players.clear();
    owners_pending = 0;
    listed = false;
    settle_timer.stop();
    settle_passed = false;
    settled = false;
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
    when_answered(connection->asyncCall(bus_call(QStringLiteral("ListNames")),
                                        static_cast<int>(timing.read_limit.count())),
                  [this](const QDBusMessage& reply) {
                      listed = true;
                      if (!single_reply(reply)) {
                          changed();
                          return;
                      }
                      const auto names = reply.arguments().first().toStringList();
                      const QSet<QString> present(names.begin(), names.end());
                      // A player whose leaving went unseen.
                      for (const auto& name : players.names()) {
                          if (!present.contains(name))
                              players.erase(name);
                      }
                      for (const auto& name : names) {
                          if (is_player_name(name) && !players.find(name))
                              ask_owner(name);
                      }
                      changed();
                  });
}

void MprisMirror::ask_owner(const QString& name) {
    auto request = bus_call(QStringLiteral("GetNameOwner"));
    request << name;
    ++owners_pending;
    when_answered(connection->asyncCall(request, static_cast<int>(timing.read_limit.count())),
                  [this, name](const QDBusMessage& reply) {
                      --owners_pending;
                      // One that left since the listing is simply not there any more.
                      if (single_reply(reply) && !players.find(name))
                          add_player(name, reply.arguments().first().toString());
                      changed();
                  });
}

void MprisMirror::add_player(const QString& name, const QString& owner) {
    MprisPlayer player;
    player.bus_name = name;
    player.owner = owner;
    player.order = join_order(owner);
    player.order.push_back(++learnt);
    players.add(std::move(player));
    read_player(name);
    read_identity(name);
}

void MprisMirror::read_player(const QString& name) {
    auto* entry = players.find(name);
    if (!entry || !players.start_read(*entry))
        return; // never more than one read in flight for a player that does not answer
    auto request =
        QDBusMessage::createMethodCall(name, MPRIS_PATH, PROPERTIES, QStringLiteral("GetAll"));
    request << MPRIS_PLAYER;
    when_answered(connection->asyncCall(request, static_cast<int>(timing.read_limit.count())),
                  [this, name, generation = entry->generation](const QDBusMessage& reply) {
                      auto* read = players.find(name, generation);
                      if (!read)
                          return;
                      auto& player = read->value;
                      if (single_reply(reply)) {
                          const auto properties = property_map_of(reply.arguments().first());
                          player.status = playback_status_of(properties);
                          player.properties = media_properties_of(properties);
                      } else if (reply.type() == QDBusMessage::ErrorMessage &&
                                 means_no_property(reply.errorName())) {
                          player.status = Reply<PlaybackStatus>::absent();
                          player.properties = Reply<MediaProperties>::absent();
                      } else {
                          // Late or refused: what it said before stands, and it is asked again at
                          // the next look. A player that never answered still reads as failed.
                          players.read_answered(*read, false, clock.elapsed());
                          changed();
                          return;
                      }
                      players.read_answered(*read, true, clock.elapsed());
                      players.touch(*read);
                      changed();
                  });
}

void MprisMirror::read_identity(const QString& name) {
    auto request =
        QDBusMessage::createMethodCall(name, MPRIS_PATH, PROPERTIES, QStringLiteral("Get"));
    request << MPRIS_ROOT << QStringLiteral("Identity");
    when_answered(
        connection->asyncCall(request, static_cast<int>(timing.read_limit.count())),
        [this, name, generation = players.find(name)->generation](const QDBusMessage& reply) {
            auto* found = players.find(name, generation);
            if (!found || !single_reply(reply))
                return;
            const auto value = reply.arguments().first();
            if (value.metaType() != QMetaType::fromType<QDBusVariant>())
                return;
            const auto identity = qvariant_cast<QDBusVariant>(value).variant();
            if (identity.metaType() != QMetaType::fromType<QString>())
                return;
            found->value.identity = identity.toString();
            players.touch(*found);
            changed();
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
    changed();
}

void MprisMirror::properties_changed(const QDBusMessage& message) {
    // Several names on one connection are one object: the signal is theirs alike. A sender that
    // owns no player's name costs this look-up and nothing more.
    if (!players.owns_a_player(message.service()))
        return;
    const auto args = message.arguments();
    if (args.size() < 2 || args.at(0).toString() != MPRIS_PLAYER)
        return;
    const auto changed_values = property_map_of(args.at(1));
    const auto invalidated =
        args.size() > 2 && args.at(2).metaType() == QMetaType::fromType<QStringList>()
            ? args.at(2).toStringList()
            : QStringList();
    const bool has_status = changed_values.contains(PLAYBACK_STATUS);
    const bool has_metadata = changed_values.contains(METADATA);
    const auto status = has_status ? playback_status_of(changed_values) : Reply<PlaybackStatus>();
    const auto properties =
        has_metadata ? media_properties_of(changed_values) : Reply<MediaProperties>();
    const bool reread = invalidated.contains(PLAYBACK_STATUS) || invalidated.contains(METADATA);
    std::vector<QString> to_read;
    players.for_each_owned_by(message.service(), [&](Entry& entry) {
        if (has_status)
            entry.value.status = status;
        if (has_metadata)
            entry.value.properties = properties;
        if (has_status || has_metadata)
            players.touch(entry);
        if (reread)
            to_read.push_back(entry.value.bus_name);
    });
    for (const auto& name : to_read)
        read_player(name);
    if (has_status || has_metadata)
        changed();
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
    for (const auto& name : players.names()) {
        if (MprisPlayerTable::read_due(*players.find(name), now, timing.resync_age.count()))
            read_player(name);
    }
}

void MprisMirror::changed() {
    if (publish_timer.isActive())
        return;
    // A timer fires only after the events already waiting: a burst makes one view.
    const qint64 since = clock.elapsed() - last_publish;
    publish_timer.start(static_cast<int>(std::max<qint64>(0, PUBLISH_GAP_MS - since)));
}

void MprisMirror::publish() {
    last_publish = clock.elapsed();
    auto view = std::make_shared<MprisView>();
    view->connected = connection.has_value();
    view->attempts = attempts;
    settled = settled || (connection &&
                          (settle_passed || (listed && owners_pending == 0 && players.all_read())));
    view->settled = settled;
    view->players = players.view();
    thread.publish(std::move(view));
}

} // namespace nowstrip
