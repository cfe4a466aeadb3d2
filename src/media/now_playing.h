#pragma once

#include <QMetaType>
#include <QString>

namespace nowstrip {

// Whether the chosen session plays: idle when none is chosen or it gives no playback info.
enum class PlaybackState { idle, playing, paused };

// The status word for a state, as logs and test reports print it.
constexpr const char* status_word(PlaybackState state) {
    switch (state) {
    case PlaybackState::playing:
        return "PLAYING";
    case PlaybackState::paused:
        return "PAUSED";
    case PlaybackState::idle:
        break;
    }
    return "IDLE";
}

// What the strip shows: one poll's view of the chosen media session, handed over by value.
struct NowPlaying {
    QString title = QStringLiteral("Waiting...");
    QString artist = QStringLiteral("Desktop");
    PlaybackState status = PlaybackState::idle;

    friend bool operator==(const NowPlaying&, const NowPlaying&) = default;
};

} // namespace nowstrip

Q_DECLARE_METATYPE(nowstrip::NowPlaying)
