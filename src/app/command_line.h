#pragma once

#include <string>

namespace nowstrip {

// What a start of the program asks for: `wrong` for a command line it cannot follow.
enum class StartRequest { show, quit, help, version, wrong };

// The toolkit's own options (-platform, -display, -style, -session ...) are left to it; any other
// argument it does not know makes the start `wrong`, with the reason in `problem`.
StartRequest start_request(int argc, char* argv[], std::string* problem = nullptr);

// What --help and --version print.
std::string help_text();
std::string version_text();
// The line a wrong start prints after its reason.
std::string usage_line();

// Prints to the terminal the program was started from, also as a Windows GUI program, which has
// no console of its own: there, without a terminal, it shows a message box instead.
void print(const std::string& text);
// The same on the error stream; without a terminal on Windows, a message box only if `or_box`
// (a start by a script, an installer, must never wait on a box).
void print_error(const std::string& text, bool or_box = false);

} // namespace nowstrip
