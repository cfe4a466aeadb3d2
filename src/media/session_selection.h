#pragma once

#include "media_service.h"

#include <array>
#include <string_view>

namespace nowstrip {

// Applications whose sessions are never shown or commanded (wallpaper engines, a video player
// that is usually the desktop background).
inline constexpr std::array<std::string_view, 3> IGNORED_APPS = {"mpv", "wallpaper", "lively"};

// Whether the id contains an ignored name, in any letter case.
bool is_ignored_app(std::string_view app_id);

// The first playing session that is not ignored; when none plays, the last one that is not
// ignored; null when there is none or the listing failed. Never fails itself.
std::unique_ptr<MediaSession> select_session(SessionManager& manager);

} // namespace nowstrip
