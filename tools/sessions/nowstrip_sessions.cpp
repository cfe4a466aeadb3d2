// nowstrip-sessions: a console look at the platform's media sessions through the same boundary
// and selection rule that the overlay uses. Prints one tab-separated line per session, then the
// session the overlay would pick; with a command word, sends it to that session instead. With
// --pin, the overlay's choice when the user has pinned that application id. The list ends with the
// players the overlay's Player menu would offer.
//
//   nowstrip-sessions [--pin APP_ID] [list | play | pause | next | prev]
//
// Exit codes: 0 done, 1 usage, 2 service unavailable, 3 manager request failed, 4 listing or
// command failed.

#include "platform_media_service.h"
#include "session_selection.h"

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

using namespace nowstrip;

std::optional<Command> parse_command(std::string_view word) {
    if (word == "play")
        return Command::play;
    if (word == "pause")
        return Command::pause;
    if (word == "next")
        return Command::next;
    if (word == "prev")
        return Command::previous;
    return std::nullopt;
}

std::string text_of(const Reply<std::string>& reply) {
    switch (reply.status) {
    case CallStatus::ok:
        return reply.value;
    case CallStatus::absent:
        return "(absent)";
    case CallStatus::failed:
        break;
    }
    return "(failed)";
}

std::string status_of(const Reply<int>& reply) {
    return reply.status == CallStatus::ok ? std::to_string(reply.value)
                                          : text_of({reply.status, {}});
}

void print_session(std::size_t index, MediaSession* session) {
    if (!session) {
        std::printf("session\t%u\t(null)\n", static_cast<unsigned>(index));
        return;
    }
    const auto id = text_of(session->app_id());
    const auto status = status_of(session->playback_status());
    const auto properties = session->media_properties();
    std::string title = text_of({properties.status, properties.value.title});
    std::string artist = text_of({properties.status, properties.value.artist});
    std::printf("session\t%u\t%s\t%s\t%s\t%s\n", static_cast<unsigned>(index), id.c_str(),
                status.c_str(), title.c_str(), artist.c_str());
}

int list_sessions(SessionManager& manager, const std::optional<std::string>& pinned) {
    auto listed = manager.sessions();
    if (listed.status == CallStatus::failed) {
        std::printf("listing failed\n");
        return 4;
    }
    for (std::size_t i = 0; i < listed.value.size(); ++i)
        print_session(i, listed.value[i].get());
    // Listed afresh, just as the overlay does on every tick.
    PlayerChoices choices;
    const auto selected = select_session(manager, pinned, &choices);
    std::printf("selected\t%s\n", selected ? text_of(selected->app_id()).c_str() : "(none)");
    for (const auto& choice : choices)
        std::printf("player\t%s\t%s\n", choice.app_id.c_str(), choice.name.c_str());
    return 0;
}

int send_command(SessionManager& manager, Command command, std::string_view word,
                 const std::optional<std::string>& pinned) {
    const auto selected = select_session(manager, pinned);
    if (!selected) {
        std::printf("sent\t%.*s\t(none)\n", static_cast<int>(word.size()), word.data());
        return 0;
    }
    const auto id = text_of(selected->app_id());
    if (selected->send(command) != CallStatus::ok) {
        std::printf("command failed\t%.*s\t%s\n", static_cast<int>(word.size()), word.data(),
                    id.c_str());
        return 4;
    }
    std::printf("sent\t%.*s\t%s\n", static_cast<int>(word.size()), word.data(), id.c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
    SetConsoleOutputCP(CP_UTF8);
#endif
    std::optional<std::string> pinned;
    int next = 1;
    if (argc > 2 && std::string_view(argv[1]) == "--pin") {
        pinned = argv[2];
        next = 3;
    }
    const std::string_view word = argc > next ? argv[next] : "list";
    const auto command = parse_command(word);
    if (argc > next + 1 || (!command && word != "list")) {
        std::fprintf(stderr, "usage: nowstrip-sessions [--pin APP_ID] "
                             "[list | play | pause | next | prev]\n");
        return 1;
    }

    auto service = make_platform_media_service();
    if (!service->available()) {
        std::printf("service unavailable\n");
        return 2;
    }
    auto manager = service->request_manager();
    if (!manager) {
        std::printf("manager request failed\n");
        return 3;
    }
    return command ? send_command(*manager, *command, word, pinned)
                   : list_sessions(*manager, pinned);
}
