#pragma once

#include "media_service.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nowstrip {

// Applications whose sessions are never shown or commanded (wallpaper engines, a video player
// that is usually the desktop background).
inline constexpr std::array<std::string_view, 3> IGNORED_APPS = {"mpv", "wallpaper", "lively"};

// Whether the id contains an ignored name, in any letter case.
bool is_ignored_app(std::string_view app_id);

// A player the user may pin: one that is not ignored, named for a menu.
struct PlayerChoice {
    std::string app_id;
    std::string name; // its display name, else its application id

    friend bool operator==(const PlayerChoice&, const PlayerChoice&) = default;
};
using PlayerChoices = std::vector<PlayerChoice>;

// Whether a session of this id is the pinned player: the same id, or one that differs only by
// an instance suffix ".instance<digits>", which players that run a bus name per process (browsers,
// a second copy of a player) add with their process id, so it changes on every restart.
bool is_pinned_player(std::string_view pinned, std::string_view app_id);

// The first playing session that is not ignored; when none plays, the last one that is not
// ignored; null when there is none or the listing failed. Never fails itself.
// With a pinned application id, the first session of that id that is not ignored wins instead,
// else the first that is_pinned_player, while its playback status can be read: one that does not
// answer leaves the choice to the rule, so the strip never sticks to a player that cannot be
// shown or commanded.
// `choices`, when given, receives the sessions that are not ignored, in list order, one per id;
// one that is the pinned player under another instance suffix is listed under the pinned id, so
// that it shows as the pinned one and choosing it leaves the pin as it is.
std::unique_ptr<MediaSession> select_session(SessionManager& manager,
                                             const std::optional<std::string>& pinned = {},
                                             PlayerChoices* choices = nullptr);

} // namespace nowstrip
