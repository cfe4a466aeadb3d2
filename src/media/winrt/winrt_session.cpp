#include "winrt_session.h"

#include "winrt_await.h"
#include "winrt_text.h"

namespace nowstrip {

using namespace winrt_abi;

WinrtSession::WinrtSession(ComRef<ISession> platform_session)
    : session(std::move(platform_session)) {}

Reply<std::string> WinrtSession::app_id() {
    HSTRING id = nullptr;
    if (FAILED(session->get_SourceAppUserModelId(&id)))
        return Reply<std::string>::failed();
    return Reply<std::string>::ok(take_utf8(id));
}

Reply<int> WinrtSession::playback_status() {
    ComRef<ISessionPlaybackInfo> info;
    if (FAILED(session->GetPlaybackInfo(info.put())))
        return Reply<int>::failed();
    if (!info)
        return Reply<int>::absent();
    std::int32_t status = 0;
    if (FAILED(info->get_PlaybackStatus(&status)))
        return Reply<int>::failed();
    return Reply<int>::ok(status);
}

Reply<MediaProperties> WinrtSession::media_properties() {
    ComRef<IAsyncOperation<ISessionMediaProperties*>> operation;
    if (FAILED(session->TryGetMediaPropertiesAsync(operation.put())))
        return Reply<MediaProperties>::failed();
    ISessionMediaProperties* raw = nullptr;
    if (FAILED(await_result(operation.get(), &raw)))
        return Reply<MediaProperties>::failed();
    ComRef<ISessionMediaProperties> properties(raw);
    if (!properties)
        return Reply<MediaProperties>::absent();

    HSTRING title = nullptr;
    if (FAILED(properties->get_Title(&title)))
        return Reply<MediaProperties>::failed();
    MediaProperties result;
    result.title = take_utf8(title);
    HSTRING artist = nullptr;
    if (FAILED(properties->get_Artist(&artist)))
        return Reply<MediaProperties>::failed();
    result.artist = take_utf8(artist);
    return Reply<MediaProperties>::ok(std::move(result));
}

CallStatus WinrtSession::send(Command command) {
    ComRef<IAsyncOperation<boolean>> operation;
    HRESULT hr = E_INVALIDARG;
    switch (command) {
    case Command::play:
        hr = session->TryPlayAsync(operation.put());
        break;
    case Command::pause:
        hr = session->TryPauseAsync(operation.put());
        break;
    case Command::next:
        hr = session->TrySkipNextAsync(operation.put());
        break;
    case Command::previous:
        hr = session->TrySkipPreviousAsync(operation.put());
        break;
    }
    if (FAILED(hr))
        return CallStatus::failed;
    // Whether the session accepted the command is of no interest, only that it is done.
    boolean accepted = false;
    if (FAILED(await_result(operation.get(), &accepted)))
        return CallStatus::failed;
    return CallStatus::ok;
}

} // namespace nowstrip
