#include "fake_scenario.h"

#include <windows.h>

#include <cstdlib>
#include <sstream>

namespace nowstrip::fake {

namespace {

std::string environment(const char* name, const std::string& fallback) {
    char buffer[32768];
    const DWORD length = GetEnvironmentVariableA(name, buffer, sizeof buffer);
    if (length == 0 || length >= sizeof buffer)
        return fallback;
    return std::string(buffer, length);
}

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::stringstream stream(text);
    std::string part;
    while (std::getline(stream, part, separator))
        parts.push_back(part);
    return parts;
}

} // namespace

std::string percent_decode(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            out.push_back(
                static_cast<char>(std::strtol(text.substr(i + 1, 2).c_str(), nullptr, 16)));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

FakeScenario FakeScenario::from_environment() {
    FakeScenario scenario;
    for (const auto& entry : split(environment("NOWSTRIP_FAKE_SESSIONS", ""), ';')) {
        auto fields = split(entry, ',');
        fields.resize(4);
        scenario.sessions.push_back({percent_decode(fields[0]), fields[1],
                                     percent_decode(fields[2]), percent_decode(fields[3])});
    }
    scenario.request = environment("NOWSTRIP_FAKE_REQUEST", "ok");
    scenario.listing = environment("NOWSTRIP_FAKE_LISTING", "ok");
    scenario.delay_ms = std::atoi(environment("NOWSTRIP_FAKE_DELAY_MS", "20").c_str());
    scenario.log_path = environment("NOWSTRIP_FAKE_LOG", "");
    scenario.marshal_handlers = environment("NOWSTRIP_FAKE_MARSHAL", "") == "1";
    return scenario;
}

} // namespace nowstrip::fake
