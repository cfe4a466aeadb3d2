/*
 * Builds the test provider's scenario from environment variables. Lists are split at ';' into
 * entries and at ',' into fields, and percent_decode runs only on the split fields, so an encoded
 * "%2C" or "%3B" in a title stays text instead of ending it. An unset variable takes the default
 * passed at its call.
 */
#include "fake_scenario.h"

#include <windows.h>

#include <cstdlib>
#include <sstream>

namespace nowstrip::fake {

namespace {

std::string environment(const char* name, const std::string& fallback) {
    char buffer[32768];
    const DWORD length = GetEnvironmentVariableA(name, buffer, sizeof buffer);
    // Zero means unset or empty, so an empty value also yields the fallback; a length of the
    // buffer size or more means the value did not fit.
    if (length == 0 || length >= sizeof buffer)
        return fallback;
    return std::string(buffer, length);
}

// Inner empty fields are kept but a trailing one is not: "a,,b" gives three parts, "a," one, empty
// text none.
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

FakeSessionSpec session_spec(const std::vector<std::string>& fields) {
    auto all = fields;
    // Pads a short entry with empty fields so that the four indexes below are valid.
    all.resize(4);
    return {percent_decode(all[0]), all[1], percent_decode(all[2]), percent_decode(all[3])};
}

FakeScenario FakeScenario::from_environment() {
    FakeScenario scenario;
    for (const auto& entry : split(environment("NOWSTRIP_FAKE_SESSIONS", ""), ';'))
        scenario.sessions.push_back(session_spec(split(entry, ',')));
    scenario.request = environment("NOWSTRIP_FAKE_REQUEST", "ok");
    // "error:2" is stored as a count of 2 with request "ok"; plain "error" stays as it is.
    if (scenario.request.rfind("error:", 0) == 0) {
        scenario.request_failures = std::atoi(scenario.request.substr(6).c_str());
        scenario.request = "ok";
    }
    scenario.listing = environment("NOWSTRIP_FAKE_LISTING", "ok");
    for (const auto& entry : split(environment("NOWSTRIP_FAKE_CHANGES", ""), ';')) {
        auto fields = split(entry, ',');
        if (fields.size() < 2)
            continue;
        FakeChange change;
        change.at_ms = std::atoi(fields[0].c_str());
        change.kind = fields[1];
        if (!change.kind.empty() && change.kind[0] == '~') {
            change.missed = true;
            change.kind.erase(0, 1);
        }
        // Fields of an "add" stay encoded, the form session_spec takes and decodes itself;
        // decoding twice would turn "%2541" into "%41" and then "A".
        for (std::size_t i = 2; i < fields.size(); ++i)
            change.arguments.push_back(change.kind == "add" ? fields[i]
                                                            : percent_decode(fields[i]));
        scenario.changes.push_back(std::move(change));
    }
    scenario.delay_ms = std::atoi(environment("NOWSTRIP_FAKE_DELAY_MS", "20").c_str());
    scenario.log_path = environment("NOWSTRIP_FAKE_LOG", "");
    scenario.event_log_path = environment("NOWSTRIP_FAKE_EVENT_LOG", "");
    scenario.marshal_handlers = environment("NOWSTRIP_FAKE_MARSHAL", "") == "1";
    scenario.wrappers = environment("NOWSTRIP_FAKE_WRAPPERS", "same");
    return scenario;
}

} // namespace nowstrip::fake
