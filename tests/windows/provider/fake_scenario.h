#pragma once

#include <string>
#include <vector>

namespace nowstrip::fake {

// What the test provider pretends, read from the environment (Wine passes it through):
//   NOWSTRIP_FAKE_SESSIONS  sessions in order, "id,status,title,artist;..."; fields are
//                           percent-encoded UTF-8; status "-" means no playback info, "x" a
//                           failing GetPlaybackInfo and "hang" a session that never returns from
//                           any of its methods; title "-" means no media properties and "x" a
//                           failing request for them
//   NOWSTRIP_FAKE_REQUEST   ok (default), null, error (finishes with E_ACCESSDENIED),
//                           refuse (RequestAsync itself fails), hang (never finishes),
//                           error:N (the first N requests end with the error, later ones succeed)
//   NOWSTRIP_FAKE_CHANGES   changes made while running, "ms,kind,arguments;...", ms counted from
//                           the provider's first activation: "ms,status,index,value",
//                           "ms,title,index,text", "ms,add,id,status,title,artist",
//                           "ms,remove,index"; each raises its event (PlaybackInfoChanged,
//                           MediaPropertiesChanged, SessionsChanged) unless its kind is written
//                           with a leading "~": then the event goes missing
//   NOWSTRIP_FAKE_DELAY_MS  how long every operation takes; 0 finishes before it is returned
//   NOWSTRIP_FAKE_LOG       file (Windows path) that commands and cancellations are appended to
//   NOWSTRIP_FAKE_EVENT_LOG file (Windows path) that requests, changes, subscriptions and their
//                           removal are appended to, each after the time on the steady clock
//                           (ms) and a tab
//   NOWSTRIP_FAKE_MARSHAL   1: handlers reach other threads only by COM marshalling
//   NOWSTRIP_FAKE_WRAPPERS  same (default): a listing hands out the same object for a session each
//                           time; new: a new object every time, for the same session
struct FakeSessionSpec {
    std::string app_id;
    std::string status;
    std::string title;
    std::string artist;
};

struct FakeChange {
    int at_ms = 0;
    std::string kind; // status, title, add or remove
    bool missed = false;
    std::vector<std::string> arguments; // decoded
};

struct FakeScenario {
    std::vector<FakeSessionSpec> sessions;
    std::string request = "ok";
    int request_failures = 0; // for "error:N"
    std::string listing = "ok";
    std::vector<FakeChange> changes;
    int delay_ms = 20;
    std::string log_path;
    std::string event_log_path;
    bool marshal_handlers = false;
    std::string wrappers = "same";

    static FakeScenario from_environment();
};

std::string percent_decode(const std::string& text);
FakeSessionSpec session_spec(const std::vector<std::string>& fields);

} // namespace nowstrip::fake
