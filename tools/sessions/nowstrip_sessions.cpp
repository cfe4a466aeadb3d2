// nowstrip-sessions: a console look at the platform's media sessions through the same boundary
// and selection rule that the overlay uses. Prints one tab-separated line per session, then the
// session the overlay would pick; with a command word, sends it to that session instead. With
// --pin, the overlay's choice when the user has pinned that application id. The list ends with the
// players the overlay's Player menu would offer.
//
// `watch MS` runs the overlay's poll loop for MS milliseconds and prints each tick's snapshot;
// WORD@AT sends a command word AT milliseconds in, through a command thread as a click does.
// Then it quits as the overlay does and says how long that took. Times are milliseconds on the
// steady clock.
//
//   nowstrip-sessions [--pin APP_ID] [list | play | pause | next | prev]
//   nowstrip-sessions [--pin APP_ID] watch MS [WORD@AT...]
//
// Exit codes: 0 done, 1 usage, 2 service unavailable, 3 manager request failed, 4 listing or
// command failed.

#include "command_queue.h"
#include "platform_media_service.h"
#include "session_selection.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

using namespace nowstrip;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// As the overlay's poller and its Quit.
constexpr auto TICK_PAUSE = milliseconds(250);
constexpr auto REQUEST_RETRY = milliseconds(2000);
constexpr auto QUIT_LIMIT = milliseconds(400);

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

const char* playback_word(PlaybackStatus status) {
    switch (status) {
    case PlaybackStatus::playing:
        return "PLAYING";
    case PlaybackStatus::paused:
        return "PAUSED";
    case PlaybackStatus::stopped:
        break;
    }
    return "STOPPED";
}

std::string status_of(const Reply<PlaybackStatus>& reply) {
    return reply.status == CallStatus::ok ? playback_word(reply.value)
                                          : text_of({reply.status, {}});
}

long long clock_ms(Clock::time_point at = Clock::now()) {
    return std::chrono::duration_cast<milliseconds>(at.time_since_epoch()).count();
}

// The poller thread and the clicks print alike.
void print_line(const std::string& line) {
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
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

// The overlay's poller, printing each tick's snapshot instead of showing it.
class Poller {
public:
    Poller(MediaService& media_service, std::optional<std::string> pinned_id)
        : service(media_service)
        , pinned(std::move(pinned_id))
        , thread([this] { run(); }) {}

    void stop() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        thread.join();
    }

private:
    void run() {
        auto manager = service.request_manager();
        while (!manager) {
            if (!pause(REQUEST_RETRY))
                return;
            manager = service.request_manager();
        }
        do
            tick(*manager);
        while (pause(TICK_PAUSE));
    }

    void tick(SessionManager& manager) {
        std::string title = "Waiting...";
        std::string artist = "Desktop";
        std::string status = "IDLE";
        const auto at = clock_ms();
        if (const auto session = select_session(manager, pinned)) {
            const auto properties = session->media_properties();
            const auto playback = session->playback_status();
            if (properties.status == CallStatus::failed || playback.status == CallStatus::failed) {
                print_line("tick\t" + std::to_string(at) + "\t(failed)");
                return;
            }
            if (properties.status == CallStatus::ok) {
                title = properties.value.title.empty() ? "Unknown" : properties.value.title;
                artist = properties.value.artist.empty() ? "Unknown" : properties.value.artist;
            }
            if (playback.status == CallStatus::ok)
                status = playback.value == PlaybackStatus::playing ? "PLAYING" : "PAUSED";
        }
        print_line("tick\t" + std::to_string(at) + "\t" + title + "\t" + artist + "\t" + status);
    }

    bool pause(milliseconds length) {
        std::unique_lock lock(mutex);
        return !wake.wait_for(lock, length, [this] { return stopping; });
    }

    MediaService& service;
    const std::optional<std::string> pinned;
    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    std::thread thread;
};

struct Click {
    std::optional<Command> command;
    std::string word;
    milliseconds at{0};
};

int watch(const std::shared_ptr<MediaService>& service, const std::optional<std::string>& pinned,
          milliseconds length, const std::vector<Click>& clicks) {
    const auto start = Clock::now();
    CommandQueue commands(service);
    Poller poller(*service, pinned);
    for (const auto& click : clicks) {
        std::this_thread::sleep_until(start + click.at);
        const auto before = Clock::now();
        commands.post(click.command, pinned);
        const auto took =
            std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - before);
        print_line("click\t" + std::to_string(clock_ms(before)) + "\t" + click.word + "\t" +
                   std::to_string(took.count()));
    }
    std::this_thread::sleep_until(start + length);

    // Quit, as the overlay's: everything is told first, then waited for together.
    const auto quit = Clock::now();
    const auto deadline = quit + QUIT_LIMIT;
    const auto left = [&] {
        return std::max(milliseconds(0),
                        std::chrono::duration_cast<milliseconds>(deadline - Clock::now()));
    };
    commands.close();
    const bool service_ended = service->stop(left());
    const bool commands_ended = commands.stop(left());
    poller.stop();
    const bool ended = service_ended && commands_ended;
    const auto took = std::chrono::duration_cast<milliseconds>(Clock::now() - quit);
    print_line("quit\t" + std::to_string(clock_ms(quit)) + "\t" + std::to_string(took.count()) +
               "\t" + (ended ? "ended" : "held"));
    // Part of the media side is still in a platform call: no static destructor may run under it.
    if (!ended)
        std::_Exit(0);
    return 0;
}

int usage() {
    std::fprintf(stderr, "usage: nowstrip-sessions [--pin APP_ID] "
                         "[list | play | pause | next | prev]\n"
                         "       nowstrip-sessions [--pin APP_ID] watch MS [WORD@AT...]\n");
    return 1;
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
    std::optional<milliseconds> watch_for;
    std::vector<Click> clicks;
    if (word == "watch") {
        if (argc <= next + 1)
            return usage();
        watch_for = milliseconds(std::atol(argv[next + 1]));
        for (int i = next + 2; i < argc; ++i) {
            const std::string click = argv[i];
            const auto at = click.find('@');
            if (at == std::string::npos)
                return usage();
            clicks.push_back({parse_command(click.substr(0, at)), click.substr(0, at),
                              milliseconds(std::atol(click.c_str() + at + 1))});
        }
        std::sort(clicks.begin(), clicks.end(),
                  [](const Click& a, const Click& b) { return a.at < b.at; });
    } else if (argc > next + 1 || (!command && word != "list")) {
        return usage();
    }

    std::shared_ptr<MediaService> service = make_platform_media_service();
    if (!service->available()) {
        std::printf("service unavailable\n");
        return 2;
    }
    if (watch_for)
        return watch(service, pinned, *watch_for, clicks);
    int code = 3;
    if (auto manager = service->request_manager())
        code = command ? send_command(*manager, *command, word, pinned)
                       : list_sessions(*manager, pinned);
    else
        std::printf("manager request failed\n");
    std::fflush(stdout);
    if (!service->stop(QUIT_LIMIT))
        std::_Exit(code);
    return code;
}
