#include "command_line.h"

#include "app_identity.h"

#include <cstdio>
#include <string_view>

#ifdef _WIN32
#include <windows.h>
#endif

namespace nowstrip {

StartRequest start_request(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h")
            return StartRequest::help;
        if (arg == "--version")
            return StartRequest::version;
        if (arg == "--quit")
            return StartRequest::quit;
    }
    return StartRequest::show;
}

std::string help_text() {
    const std::string name = app_name();
    return "Usage: " + name +
           " [--quit | --help | --version]\n"
           "Shows what the media player is playing in a strip on the desktop.\n"
           "One strip runs per settings file: starting " +
           name +
           " again brings it forward.\n\n"
           "  --quit     ask the running strip to quit\n"
           "  --help     print this and exit\n"
           "  --version  print the version and exit\n";
}

std::string version_text() {
    return std::string(app_name()) + " " NOWSTRIP_VERSION "\n";
}

void print(const std::string& text) {
#ifdef _WIN32
    // A GUI program has no console of its own; borrow the one it was started from, if any.
    if (AttachConsole(ATTACH_PARENT_PROCESS))
        std::freopen("CONOUT$", "w", stdout);
#endif
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
}

} // namespace nowstrip
