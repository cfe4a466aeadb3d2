/*
 * Picks one media session from a manager's list and can fill a player menu in the same pass. A
 * first loop drops null, unreadable and ignored sessions and notes where the pinned player sits;
 * the pinned candidates are then tried, next the first playing session, and finally the last one
 * left. The chosen session is moved out to the caller, and the others are destroyed on return.
 */
#include "session_selection.h"

#include <algorithm>

namespace nowstrip {

namespace {

char ascii_lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

bool is_ignored_app(std::string_view app_id) {
    // The ignored names are lower-case ASCII, so an ASCII case fold finds what a full Unicode one
    // would.
    std::string lower(app_id);
    std::transform(lower.begin(), lower.end(), lower.begin(), ascii_lower);
    return std::any_of(IGNORED_APPS.begin(), IGNORED_APPS.end(), [&](std::string_view name) {
        return lower.find(name) != std::string::npos;
    });
}

namespace {

constexpr std::string_view INSTANCE_SUFFIX = ".instance";

// Cuts a final ".instance" with digits: "vlc.instance42" gives "vlc", while "vlc.instance" and
// "vlc.instance4a" stay whole.
std::string_view without_instance(std::string_view id) {
    const auto at = id.rfind(INSTANCE_SUFFIX);
    if (at == std::string_view::npos)
        return id;
    const auto digits = id.substr(at + INSTANCE_SUFFIX.size());
    const bool all_digits =
        !digits.empty() &&
        std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
    return all_digits ? id.substr(0, at) : id;
}

} // namespace

bool is_pinned_player(std::string_view pinned, std::string_view app_id) {
    // Both sides are stripped, so the pin "vlc.instance7" matches "vlc" as well as
    // "vlc.instance9".
    return app_id == pinned || without_instance(app_id) == without_instance(pinned);
}

namespace {

void add_choice(PlayerChoices& choices, MediaSession& session, const std::string& id) {
    // An empty id has nothing to show or to keep as a pin.
    if (id.empty())
        return;
    const bool known = std::any_of(choices.begin(), choices.end(),
                                   [&](const PlayerChoice& choice) { return choice.app_id == id; });
    if (known)
        return;
    const auto name = session.display_name();
    choices.push_back({id, name.status == CallStatus::ok && !name.value.empty() ? name.value : id});
}

} // namespace

std::unique_ptr<MediaSession> select_session(SessionManager& manager,
                                             const std::optional<std::string>& pinned,
                                             PlayerChoices* choices) {
    auto listed = manager.sessions();
    if (listed.status != CallStatus::ok)
        return nullptr;

    SessionList remaining;
    std::optional<std::size_t> pinned_at;
    std::optional<std::size_t> instance_at; // the pinned player under another instance suffix
    std::string instance_id;
    for (auto& session : listed.value) {
        if (!session)
            continue;
        const auto id = session->app_id();
        // An absent id is an empty one; a failed read drops just this session.
        if (id.status == CallStatus::failed || is_ignored_app(id.value))
            continue;
        // Has to precede the move into `remaining`, which leaves `session` null.
        if (choices)
            add_choice(*choices, *session, id.value);
        // The positions index `remaining`, so they are taken just before the push. A second
        // session with the exact pinned id lands in the other branch and serves as the fallback.
        if (pinned && !pinned_at && id.value == *pinned) {
            pinned_at = remaining.size();
        } else if (pinned && !instance_at && is_pinned_player(*pinned, id.value)) {
            instance_at = remaining.size();
            instance_id = id.value;
        }
        remaining.push_back(std::move(session));
    }
    if (remaining.empty())
        return nullptr;

    // Done only when the exact id is not listed, since two entries would otherwise share it. The
    // entry keeps its name.
    if (choices && pinned && !pinned_at && instance_at) {
        for (auto& choice : *choices) {
            if (choice.app_id == instance_id) {
                choice.app_id = *pinned;
                break;
            }
        }
    }
    // The exact id is tried first. An absent status is accepted; just a failed read passes the
    // candidate over.
    for (const auto at : {pinned_at, instance_at}) {
        if (at && remaining[*at]->playback_status().status != CallStatus::failed)
            return std::move(remaining[*at]);
    }

    for (auto& session : remaining) {
        const auto status = session->playback_status();
        if (status.status == CallStatus::ok && status.value == PlaybackStatus::playing)
            return std::move(session);
    }
    return std::move(remaining.back());
}

} // namespace nowstrip
