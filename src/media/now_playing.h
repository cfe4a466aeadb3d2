#pragma once

#include <QMetaType>
#include <QString>

namespace nowstrip {

// What the strip shows: one poll's view of the chosen media session, handed over by value.
struct NowPlaying {
    QString title = QStringLiteral("Waiting...");
    QString artist = QStringLiteral("Desktop");
    QString status = QStringLiteral("IDLE"); // "IDLE", "PLAYING" or "PAUSED"

    friend bool operator==(const NowPlaying&, const NowPlaying&) = default;
};

} // namespace nowstrip

Q_DECLARE_METATYPE(nowstrip::NowPlaying)
