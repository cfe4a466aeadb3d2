/*
 * Passes a command on to the channel in the listed state; without a channel it fails at once.
 */
#include "winrt_session.h"

#include "winrt_session_channel.h"

namespace nowstrip {

WinrtSession::WinrtSession(std::shared_ptr<const WinrtSessionState> seen)
    : state(std::move(seen)) {}

CallStatus WinrtSession::send(Command command) {
    return state->channel ? state->channel->send(command, COMMAND_LIMIT) : CallStatus::failed;
}

} // namespace nowstrip
