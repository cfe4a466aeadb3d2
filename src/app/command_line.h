#pragma once

#include <string>

namespace nowstrip {

// What a start of the program asks for. Arguments it does not know are left to the toolkit.
enum class StartRequest { show, quit, help, version };

StartRequest start_request(int argc, char* argv[]);

// What --help and --version print.
std::string help_text();
std::string version_text();

// Prints to the terminal the program was started from, also as a Windows GUI program.
void print(const std::string& text);

} // namespace nowstrip
