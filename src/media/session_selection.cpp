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
    for (auto& session : listed.value) {
        if (!session)
            continue;
        const auto id = session->app_id();
        // An absent id is an empty one; a failed read drops just this session.
        if (id.status == CallStatus::failed || is_ignored_app(id.value))
            continue;
        if (choices)
            add_choice(*choices, *session, id.value);
        if (pinned && !pinned_at && id.value == *pinned)
            pinned_at = remaining.size();
        remaining.push_back(std::move(session));
    }
    if (remaining.empty())
        return nullptr;

    if (pinned_at && remaining[*pinned_at]->playback_status().status != CallStatus::failed)
        return std::move(remaining[*pinned_at]);

    for (auto& session : remaining) {
        const auto status = session->playback_status();
        if (status.status == CallStatus::ok && status.value == STATUS_PLAYING)
            return std::move(session);
    }
    return std::move(remaining.back());
}

} // namespace nowstrip
