#pragma once

#include <QString>

namespace nowstrip {

inline const QString MPRIS_PREFIX = QStringLiteral("org.mpris.MediaPlayer2.");
inline const QString MPRIS_PATH = QStringLiteral("/org/mpris/MediaPlayer2");
inline const QString MPRIS_PLAYER = QStringLiteral("org.mpris.MediaPlayer2.Player");
// A proxy that mirrors whichever other player is active; listing it would show a player twice.
inline const QString MPRIS_MIRROR = QStringLiteral("org.mpris.MediaPlayer2.playerctld");

} // namespace nowstrip
