#pragma once

#include "mpris_player.h"
#include "mpris_timing.h"

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <map>
#include <optional>

class QDBusMessage;
class QDBusPendingCall;
class QDBusServiceWatcher;

namespace nowstrip {

class MprisMirrorThread;

// Longest wait for any one reply, so that a player that never answers costs at most this much.
inline constexpr int MPRIS_CALL_TIMEOUT_MS = 500;

// Keeps a copy of every MPRIS player's state, current by the bus's own signals: owner changes for
// players joining and leaving, PropertiesChanged for their status and metadata. Players are read
// whole once when they join, when a signal only invalidates, and now and then as a safety net.
// Lives on the mirror thread; every call is asynchronous.
class MprisMirror : public QObject {
    Q_OBJECT
public:
    MprisMirror(MprisMirrorThread& thread, MprisTiming timing);
    ~MprisMirror() override;

    // Connects, subscribes and asks for the players; false when the bus cannot be reached.
    bool start();
    void send(const QString& bus_name, const QString& method);

private Q_SLOTS:
    void owner_changed(const QString& name, const QString& old_owner, const QString& new_owner);
    void properties_changed(const QDBusMessage& message);

private:
    struct Entry {
        MprisPlayer player;
        quint64 generation = 0; // a reply for an earlier owner or read is dropped
        bool read_pending = false;
        bool first_read_done = false;
        std::optional<qint64> last_good_read; // on `clock`, ms
    };

    bool connect_bus();
    void drop_bus();
    void check_health();
    void resync();
    void list_players();
    void ask_owner(const QString& name);
    void add_player(const QString& name, const QString& owner);
    void read_player(const QString& name);
    void read_identity(const QString& name);
    // Calls `done` with the reply on this thread, unless the bus was replaced meanwhile.
    template <typename Done> void when_answered(const QDBusPendingCall& call, Done done);
    void publish();

    MprisMirrorThread& thread;
    const MprisTiming timing;
    QString connection_name;
    std::optional<QDBusConnection> connection;
    QDBusServiceWatcher* watcher = nullptr;
    quint64 bus_generation = 0;
    quint64 next_generation = 0;
    qulonglong learnt = 0; // names learnt so far, to order names of one connection
    int owners_pending = 0;
    bool listed = false;
    qint64 last_listing = 0; // on `clock`, ms
    std::map<QString, Entry> players;
    QTimer resync_timer;
    QTimer health_timer;
    QElapsedTimer clock;
};

} // namespace nowstrip
