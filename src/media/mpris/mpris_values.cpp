/*
 * Turns the loosely typed variants of a player's D-Bus properties into typed replies. The exact
 * type held is tested before a value is converted, so a mistyped one ends as an absent reply or an
 * empty text. For the media properties, the nested metadata goes through property_map_of first,
 * and the title and artist are then picked from the unpacked map.
 */
#include "mpris_values.h"

#include <QDBusArgument>
#include <QStringList>

namespace nowstrip {

namespace {

const QString PLAYBACK_STATUS = QStringLiteral("PlaybackStatus");
const QString METADATA = QStringLiteral("Metadata");

// Compares the stored type itself, so a value QVariant could merely convert, such as a number to
// text, does not count.
template <typename T> bool holds(const QVariant& value) {
    return value.metaType() == QMetaType::fromType<T>();
}

std::string text_of(const QVariant& value) {
    return holds<QString>(value) ? value.toString().toStdString() : std::string();
}

std::string artists_of(const QVariant& value) {
    // A list of "A" and "B" gives "A, B"; a plain string is taken as it is.
    if (holds<QStringList>(value))
        return value.toStringList().join(QStringLiteral(", ")).toStdString();
    return text_of(value);
}

} // namespace

QVariantMap property_map_of(const QVariant& value) {
    if (!holds<QDBusArgument>(value))
        return {};
    const auto argument = value.value<QDBusArgument>();
    // The extraction below fits this signature alone, so an a{ss} dictionary gives an empty map.
    if (argument.currentSignature() != QLatin1String("a{sv}"))
        return {};
    QVariantMap map;
    argument >> map;
    return map;
}

Reply<PlaybackStatus> playback_status_of(const QVariantMap& properties) {
    const auto value = properties.value(PLAYBACK_STATUS);
    if (!holds<QString>(value))
        return Reply<PlaybackStatus>::absent();
    const QString status = value.toString();
    if (status == QLatin1String("Playing"))
        return Reply<PlaybackStatus>::ok(PlaybackStatus::playing);
    if (status == QLatin1String("Paused"))
        return Reply<PlaybackStatus>::ok(PlaybackStatus::paused);
    if (status == QLatin1String("Stopped"))
        return Reply<PlaybackStatus>::ok(PlaybackStatus::stopped);
    return Reply<PlaybackStatus>::absent();
}

Reply<MediaProperties> media_properties_of(const QVariantMap& properties) {
    const auto metadata = property_map_of(properties.value(METADATA));
    // A non-empty map without title or artist still gives an ok reply, with empty texts.
    if (metadata.isEmpty())
        return Reply<MediaProperties>::absent();
    return Reply<MediaProperties>::ok({text_of(metadata.value(QStringLiteral("xesam:title"))),
                                       artists_of(metadata.value(QStringLiteral("xesam:artist")))});
}

bool means_no_property(const QString& error_name) {
    return error_name == QLatin1String("org.freedesktop.DBus.Error.UnknownProperty") ||
           error_name == QLatin1String("org.freedesktop.DBus.Error.InvalidArgs") ||
           error_name == QLatin1String("org.freedesktop.DBus.Error.UnknownInterface");
}

} // namespace nowstrip
