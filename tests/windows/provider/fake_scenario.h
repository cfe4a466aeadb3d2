#pragma once

#include <string>
#include <vector>

namespace nowstrip::fake {

// What the test provider pretends, read from the environment (Wine passes it through):
//   NOWSTRIP_FAKE_SESSIONS  sessions in order, "id,status,title,artist;..."; fields are
//                           percent-encoded UTF-8; status "-" means no playback info and "x" a
//                           failing GetPlaybackInfo; title "-" means no media properties and "x"
//                           a failing request for them
//   NOWSTRIP_FAKE_REQUEST   ok (default), null, error (finishes with E_ACCESSDENIED),
//                           refuse (RequestAsync itself fails), hang (never finishes)
//   NOWSTRIP_FAKE_LISTING   ok (default), null, fail
//   NOWSTRIP_FAKE_DELAY_MS  how long every operation takes; 0 finishes before it is returned
//   NOWSTRIP_FAKE_LOG       file (Windows path) that commands and cancellations are appended to
//   NOWSTRIP_FAKE_MARSHAL   1: completion handlers reach other threads only by COM marshalling
struct FakeSessionSpec {
    std::string app_id;
    std::string status;
    std::string title;
    std::string artist;
};

struct FakeScenario {
    std::vector<FakeSessionSpec> sessions;
    std::string request = "ok";
    std::string listing = "ok";
    int delay_ms = 20;
    std::string log_path;
    bool marshal_handlers = false;

    static FakeScenario from_environment();
};

std::string percent_decode(const std::string& text);

} // namespace nowstrip::fake
