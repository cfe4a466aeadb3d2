#include "mpris_session.h"

#include "mpris_bus.h"
#include "mpris_names.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QStringList>

namespace nowstrip {

namespace {

const QString PROPERTIES = QStringLiteral("org.freedesktop.DBus.Properties");

// Errors that say the player has no such property, as opposed to a call that went wrong.
bool means_no_property(const QString& error) {
    return error == QLatin1String("org.freedesktop.DBus.Error.UnknownProperty") ||
           error == QLatin1String("org.freedesktop.DBus.Error.InvalidArgs") ||
           error == QLatin1String("org.freedesktop.DBus.Error.UnknownInterface");
}

template <typename T> bool holds(const QVariant& value) {
    return value.metaType() == QMetaType::fromType<T>();
}

std::string text_of(const QVariant& value) {
    return holds<QString>(value) ? value.toString().toStdString() : std::string();
}

std::string artists_of(const QVariant& value) {
    if (holds<QStringList>(value))
        return value.toStringList().join(QStringLiteral(", ")).toStdString();
    return text_of(value);
}

} // namespace

MprisSession::MprisSession(std::shared_ptr<const MprisBus> bus_link, QString name)
    : bus(std::move(bus_link))
    , bus_name(std::move(name)) {}

Reply<std::string> MprisSession::app_id() {
    return Reply<std::string>::ok(bus_name.mid(MPRIS_PREFIX.size()).toStdString());
}

Reply<QVariant> MprisSession::player_property(const QString& property) const {
    const auto reply = bus->call(bus_name, MPRIS_PATH, PROPERTIES, QStringLiteral("Get"),
                                 {MPRIS_PLAYER, property});
    if (reply.type() == QDBusMessage::ErrorMessage)
        return means_no_property(reply.errorName()) ? Reply<QVariant>::absent()
                                                    : Reply<QVariant>::failed();
    if (reply.type() != QDBusMessage::ReplyMessage)
        return Reply<QVariant>::failed();
    const auto args = reply.arguments();
    if (args.size() != 1 || !holds<QDBusVariant>(args.first()))
        return Reply<QVariant>::absent();
    return Reply<QVariant>::ok(qvariant_cast<QDBusVariant>(args.first()).variant());
}

Reply<int> MprisSession::playback_status() {
    const auto property = player_property(QStringLiteral("PlaybackStatus"));
    if (property.status != CallStatus::ok)
        return {property.status, 0};
    const auto& value = property.value;
    if (!holds<QString>(value))
        return Reply<int>::absent();
    const QString status = value.toString();
    if (status == QLatin1String("Playing"))
        return Reply<int>::ok(STATUS_PLAYING);
    if (status == QLatin1String("Paused"))
        return Reply<int>::ok(STATUS_PAUSED);
    if (status == QLatin1String("Stopped"))
        return Reply<int>::ok(STATUS_STOPPED);
    return Reply<int>::absent();
}

Reply<MediaProperties> MprisSession::media_properties() {
    const auto property = player_property(QStringLiteral("Metadata"));
    if (property.status != CallStatus::ok)
        return {property.status, {}};
    if (!holds<QDBusArgument>(property.value))
        return Reply<MediaProperties>::absent();
    const auto argument = property.value.value<QDBusArgument>();
    if (argument.currentSignature() != QLatin1String("a{sv}"))
        return Reply<MediaProperties>::absent();
    QVariantMap metadata;
    argument >> metadata;
    if (metadata.isEmpty())
        return Reply<MediaProperties>::absent();
    return Reply<MediaProperties>::ok({text_of(metadata.value(QStringLiteral("xesam:title"))),
                                       artists_of(metadata.value(QStringLiteral("xesam:artist")))});
}

CallStatus MprisSession::send(Command command) {
    QString method;
    switch (command) {
    case Command::play:
        method = QStringLiteral("Play");
        break;
    case Command::pause:
        method = QStringLiteral("Pause");
        break;
    case Command::next:
        method = QStringLiteral("Next");
        break;
    case Command::previous:
        method = QStringLiteral("Previous");
        break;
    }
    const auto reply = bus->call(bus_name, MPRIS_PATH, MPRIS_PLAYER, method);
    return reply.type() == QDBusMessage::ReplyMessage ? CallStatus::ok : CallStatus::failed;
}

} // namespace nowstrip
