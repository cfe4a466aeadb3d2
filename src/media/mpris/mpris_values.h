#pragma once

#include "media_service.h"

#include <QString>
#include <QVariant>

namespace nowstrip {

// Player values as the boundary reports them. Values come from other processes: a missing one or
// one of the wrong D-Bus type reads as absent, never as a failure.
Reply<PlaybackStatus> playback_status_of(const QVariantMap& properties);
Reply<MediaProperties> media_properties_of(const QVariantMap& properties);

// A D-Bus a{sv} as received (a QDBusArgument), or an empty map when it is anything else.
QVariantMap property_map_of(const QVariant& value);

// Errors that say the player has no such property or interface, as opposed to a call that failed.
bool means_no_property(const QString& error_name);

} // namespace nowstrip
