#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>
#include <QVariantList>

#include <memory>

namespace nowstrip {

// Longest wait for any one reply, so that a player that never answers costs at most this much.
inline constexpr int MPRIS_CALL_TIMEOUT_MS = 500;

// A private connection to the session bus, closed when the last user lets go of it.
class MprisBus {
public:
    // Null when the bus cannot be reached.
    static std::shared_ptr<MprisBus> connect();
    ~MprisBus();
    MprisBus(const MprisBus&) = delete;
    MprisBus& operator=(const MprisBus&) = delete;

    // The reply, or an error message when the call failed or timed out.
    QDBusMessage call(const QString& service, const QString& path, const QString& interface,
                      const QString& method, const QVariantList& args = {}) const;
    // Calls sent together and waited for together: one round trip instead of many.
    QList<QDBusMessage> call_all(const QList<QDBusMessage>& messages) const;

private:
    explicit MprisBus(QString connection_name);

    QString name;
    QDBusConnection connection;
};

} // namespace nowstrip
