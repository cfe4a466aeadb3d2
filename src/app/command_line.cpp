/*
 * Turns the command line into a single StartRequest and prints the texts that answer it.
 * start_request() tries the program's own options first, then the toolkit's, which it merely steps
 * over; the first argument that fits neither ends the scan with a reason. Printing on Windows
 * first looks for a stream that reaches somebody and may fall back to a message box, while
 * elsewhere it goes straight to stdout or stderr.
 */
#include "command_line.h"

#include "app_identity.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>

#ifdef _WIN32
#include <windows.h>
#endif

namespace nowstrip {

namespace {

// The toolkit's options, as QGuiApplication and QApplication read them; a session manager
// restarts a program with -session.
constexpr std::array<std::string_view, 13> TOOLKIT_OPTIONS_WITH_VALUE = {"platform",
                                                                         "platformpluginpath",
                                                                         "platformtheme",
                                                                         "plugin",
                                                                         "display",
                                                                         "style",
                                                                         "stylesheet",
                                                                         "session",
                                                                         "qwindowgeometry",
                                                                         "qwindowtitle",
                                                                         "qwindowicon",
                                                                         "name",
                                                                         "title"};
constexpr std::array<std::string_view, 4> TOOLKIT_FLAGS = {"reverse", "nograb", "dograb", "sync"};

bool listed(const auto& names, std::string_view name) {
    return std::ranges::find(names, name) != names.end();
}

// The option's bare name: "-style", "--style" and "-style=x" are all "style".
std::string_view bare_name(std::string_view arg) {
    // Needs an argument that starts with a dash and has at least two characters, which
    // start_request() checks first. A bare "--" leaves an empty name, which is in neither list and
    // so is refused as unknown.
    arg.remove_prefix(arg.starts_with("--") ? 2 : 1);
    return arg.substr(0, arg.find('='));
}

// Matches whole arguments only. Here `wrong` just means "not one of the program's own", and the
// caller goes on to try the toolkit's options.
StartRequest own_request(std::string_view arg) {
    if (arg == "--help" || arg == "-h")
        return StartRequest::help;
    if (arg == "--version")
        return StartRequest::version;
    if (arg == "--quit")
        return StartRequest::quit;
    return StartRequest::wrong;
}

std::string option_of(StartRequest request) {
    switch (request) {
    case StartRequest::help:
        return "--help";
    case StartRequest::version:
        return "--version";
    case StartRequest::quit:
        return "--quit";
    // These two have no option to name. start_request() asks only about requests that came from an
    // option, so it does not get the empty string.
    case StartRequest::show:
    case StartRequest::wrong:
        break;
    }
    return {};
}

#ifdef _WIN32
// Whether what is written to this stream reaches somebody: a handle the program was given (a
// pipe, a file), else the console of the program that started it, borrowed.
bool reachable(DWORD stream) {
    const HANDLE given = GetStdHandle(stream);
    if (given && given != INVALID_HANDLE_VALUE && GetFileType(given) != FILE_TYPE_UNKNOWN)
        return true;
    // Static, so the console is attached and both streams are reopened at most once; a later call
    // for either stream reuses the outcome. If attaching fails, the streams are not reopened.
    static const bool attached = AttachConsole(ATTACH_PARENT_PROCESS) &&
                                 std::freopen("CONOUT$", "w", stdout) &&
                                 std::freopen("CONOUT$", "w", stderr);
    return attached;
}

void show_box(const std::string& text, UINT icon) {
    const std::string title = app_name();
    MessageBoxA(nullptr, text.c_str(), title.c_str(), MB_OK | icon);
}
#endif

void write(std::FILE* stream, const std::string& text) {
    std::fputs(text.c_str(), stream);
    std::fflush(stream);
}

} // namespace

StartRequest start_request(int argc, char* argv[], std::string* problem) {
    // Stores the reason if the caller wants one and returns `wrong`, so that each refusal is a
    // single return statement.
    auto refuse = [problem](const std::string& why) {
        if (problem)
            *problem = why;
        return StartRequest::wrong;
    };
    StartRequest request = StartRequest::show;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const StartRequest own = own_request(arg);
        if (own != StartRequest::wrong) {
            // Repeating an option is allowed: "--quit --quit" is still a quit. "--help --version"
            // is refused, with both named in the order they were given.
            if (request != StartRequest::show && request != own)
                return refuse(option_of(request) + " and " + option_of(own) +
                              " cannot go together");
            request = own;
            continue;
        }
        // Refuses plain words, an empty argument and a lone "-".
        if (!arg.starts_with('-') || arg.size() < 2)
            return refuse("unexpected argument: " + std::string(arg));
        const std::string_view name = bare_name(arg);
        if (listed(TOOLKIT_FLAGS, name))
            continue;
        if (listed(TOOLKIT_OPTIONS_WITH_VALUE, name)) {
            // "-style=x" carries its value, while "-style x" has it in the next argument, which
            // ++i steps over unread: in "-title --quit" the second word is a title and no request
            // to quit. With "-style" last, i reaches argc and the start is refused.
            if (arg.find('=') == std::string_view::npos && ++i >= argc)
                return refuse(std::string(arg) + " needs a value");
            continue;
        }
        return refuse("unknown option: " + std::string(arg));
    }
    return request;
}

std::string usage_line() {
    return "Usage: " + std::string(app_name()) + " [--quit | --help | --version]\n";
}

std::string help_text() {
    const std::string name = app_name();
    return usage_line() +
           "Shows what the media player is playing in a strip on the desktop.\n"
           "One strip runs per settings file: starting " +
           name +
           " again brings it forward.\n\n"
           "  --quit     ask the running strip to quit, and wait until it has\n"
           "  --help     print this and exit\n"
           "  --version  print the version and exit\n";
}

std::string version_text() {
    // NOWSTRIP_VERSION has to be a string literal, since it is joined to its neighbours at compile
    // time.
    return std::string(app_name()) + " " NOWSTRIP_VERSION "\n";
}

void print(const std::string& text) {
#ifdef _WIN32
    if (!reachable(STD_OUTPUT_HANDLE)) {
        // The box holds the caller until it is closed.
        show_box(text, MB_ICONINFORMATION);
        return;
    }
#endif
    write(stdout, text);
}

void print_error(const std::string& text, bool or_box) {
#ifdef _WIN32
    if (!reachable(STD_ERROR_HANDLE)) {
        // Without or_box the text is dropped here, and the caller is not told.
        if (or_box)
            show_box(text, MB_ICONWARNING);
        return;
    }
#else
    (void)or_box;
#endif
    write(stderr, text);
}

} // namespace nowstrip
