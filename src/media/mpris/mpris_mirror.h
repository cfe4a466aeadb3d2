#pragma once

#include "mpris_player_table.h"
#include "mpris_timing.h"

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>

class QDBusMessage;
class QDBusPendingCall;
class QDBusServiceWatcher;

namespace nowstrip {

class MprisMirrorThread;

// Keeps a copy of every MPRIS player's state, current by the bus's own signals: owner changes for
// players joining and leaving, PropertiesChanged for their status and metadata. Players are read
// whole once when they join, when a signal only invalidates, and now and then as a safety net; a
// read that fails or comes late leaves what the player said before standing. Lives on the mirror
// thread; every call is asynchronous.
class MprisMirror : public QObject {
    Q_OBJECT
public:
    MprisMirror(MprisMirrorThread& thread, MprisTiming timing);
    ~MprisMirror() override;

    // Tries to connect and keeps trying while the bus cannot be reached.
    void start();
    // Tries to connect now, unless connected.
    void check_health();

private Q_SLOTS:
    void owner_changed(const QString& name, const QString& old_owner, const QString& new_owner);
    void properties_changed(const QDBusMessage& message);

private:
    using Entry = MprisPlayerTable::Entry;

    bool connect_bus();
    void drop_bus();
    void resync();
    void list_players();
    void ask_owner(const QString& name);
    void add_player(const QString& name, const QString& owner);
    void read_player(const QString& name);
    void read_identity(const QString& name);
    // Calls `done` with the reply on this thread, unless the bus was replaced meanwhile.
    template <typename Done> void when_answered(const QDBusPendingCall& call, Done done);
    // Publishes once this pass of the event loop has handled what is already waiting, and not
    // sooner than PUBLISH_GAP_MS after the last view, so that a burst of signals makes one view.
    void changed();
    void publish();

    MprisMirrorThread& thread;
    const MprisTiming timing;
    QString connection_name;
    std::optional<QDBusConnection> connection;
    QDBusServiceWatcher* watcher = nullptr;
    quint64 bus_generation = 0;
    qulonglong learnt = 0; // names learnt so far, to order names of one connection
    quint64 attempts = 0;  // connection attempts made
    int owners_pending = 0;
    bool listed = false;
    bool settle_passed = false;     // players that have not answered by now read as failed
    bool settled = false;           // since this connection was made
    bool said_lost = false;         // the user has been told that the bus cannot be reached
    qint64 last_listing = 0;        // on `clock`, ms
    qint64 last_publish = -1000000; // on `clock`, ms
    MprisPlayerTable players;
    QTimer resync_timer;
    QTimer health_timer;
    QTimer settle_timer;
    QTimer publish_timer;
    QElapsedTimer clock;
};

} // namespace nowstrip
