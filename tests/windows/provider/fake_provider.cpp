// A stand-in for the system's media-session service: the same runtime class, activated through
// the registry, with sessions and failures chosen by the test through the environment.

#include "com_ref.h"
#include "fake_async_operation.h"
#include "fake_object.h"
#include "fake_scenario.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace nowstrip::fake {

using namespace winrt_abi;

namespace {

const FakeScenario& scenario() {
    static const FakeScenario instance = FakeScenario::from_environment();
    return instance;
}

std::wstring wide_from_utf8(const std::string& text) {
    if (text.empty())
        return {};
    const int size =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
    return wide;
}

HRESULT make_hstring(const std::string& utf8, HSTRING* out) {
    const auto wide = wide_from_utf8(utf8);
    return WindowsCreateString(wide.c_str(), static_cast<UINT32>(wide.size()), out);
}

template <typename TResult>
HRESULT start_operation(const char* name, TResult value, HRESULT error,
                        IAsyncOperation<TResult>** out) {
    auto* operation = new FakeAsyncOperation<TResult>(name, scenario().marshal_handlers);
    operation->finish_after(scenario().delay_ms, value, error);
    *out = operation;
    return S_OK;
}

class FakeMediaProperties final : public FakeObject<ISessionMediaProperties> {
public:
    FakeMediaProperties(std::string title_text, std::string artist_text)
        : title(std::move(title_text))
        , artist(std::move(artist_text)) {}

    HRESULT STDMETHODCALLTYPE get_Title(HSTRING* value) override {
        return make_hstring(title, value);
    }
    HRESULT STDMETHODCALLTYPE get_Subtitle(HSTRING* value) override {
        *value = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_AlbumArtist(HSTRING* value) override {
        *value = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Artist(HSTRING* value) override {
        return make_hstring(artist, value);
    }

private:
    std::string title;
    std::string artist;
};

class FakePlaybackInfo final : public FakeObject<ISessionPlaybackInfo> {
public:
    explicit FakePlaybackInfo(std::int32_t playback_status)
        : status(playback_status) {}

    HRESULT STDMETHODCALLTYPE get_Controls(IInspectable** value) override {
        *value = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE get_PlaybackStatus(std::int32_t* value) override {
        *value = status;
        return S_OK;
    }

private:
    std::int32_t status;
};

class FakeSession final : public FakeObject<ISession> {
public:
    explicit FakeSession(FakeSessionSpec session_spec)
        : spec(std::move(session_spec)) {}

    HRESULT STDMETHODCALLTYPE get_SourceAppUserModelId(HSTRING* value) override {
        return make_hstring(spec.app_id, value);
    }
    HRESULT STDMETHODCALLTYPE
    TryGetMediaPropertiesAsync(IAsyncOperation<ISessionMediaProperties*>** operation) override {
        ISessionMediaProperties* properties = nullptr;
        HRESULT error = S_OK;
        if (spec.title == "x")
            error = E_FAIL;
        else if (spec.title != "-")
            properties = new FakeMediaProperties(spec.title, spec.artist);
        return start_operation("TryGetMediaPropertiesAsync", properties, error, operation);
    }
    HRESULT STDMETHODCALLTYPE GetTimelineProperties(IInspectable** value) override {
        *value = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetPlaybackInfo(ISessionPlaybackInfo** value) override {
        *value = nullptr;
        if (spec.status == "x")
            return E_FAIL;
        if (spec.status != "-")
            *value = new FakePlaybackInfo(std::atoi(spec.status.c_str()));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE TryPlayAsync(IAsyncOperation<boolean>** operation) override {
        return command("play", operation);
    }
    HRESULT STDMETHODCALLTYPE TryPauseAsync(IAsyncOperation<boolean>** operation) override {
        return command("pause", operation);
    }
    HRESULT STDMETHODCALLTYPE TryStopAsync(IAsyncOperation<boolean>** operation) override {
        return command("stop", operation);
    }
    HRESULT STDMETHODCALLTYPE TryRecordAsync(IAsyncOperation<boolean>** operation) override {
        return command("record", operation);
    }
    HRESULT STDMETHODCALLTYPE TryFastForwardAsync(IAsyncOperation<boolean>** operation) override {
        return command("fastforward", operation);
    }
    HRESULT STDMETHODCALLTYPE TryRewindAsync(IAsyncOperation<boolean>** operation) override {
        return command("rewind", operation);
    }
    HRESULT STDMETHODCALLTYPE TrySkipNextAsync(IAsyncOperation<boolean>** operation) override {
        return command("next", operation);
    }
    HRESULT STDMETHODCALLTYPE TrySkipPreviousAsync(IAsyncOperation<boolean>** operation) override {
        return command("previous", operation);
    }

private:
    HRESULT command(const char* name, IAsyncOperation<boolean>** operation) {
        log_line(std::string(name) + " " + spec.app_id);
        return start_operation(name, static_cast<boolean>(true), S_OK, operation);
    }

    FakeSessionSpec spec;
};

class FakeSessionView final : public FakeObject<ISessionVectorView> {
public:
    FakeSessionView() {
        for (const auto& spec : scenario().sessions)
            sessions.emplace_back(new FakeSession(spec));
    }

    HRESULT STDMETHODCALLTYPE GetAt(UINT32 index, ISession** item) override {
        *item = nullptr;
        if (index >= sessions.size())
            return BOUNDS_ERROR;
        *item = sessions[index].get();
        (*item)->AddRef();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Size(UINT32* size) override {
        *size = static_cast<UINT32>(sessions.size());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE IndexOf(ISession*, UINT32*, boolean*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetMany(UINT32, UINT32, ISession**, UINT32*) override {
        return E_NOTIMPL;
    }

private:
    std::vector<ComRef<ISession>> sessions;
};

class FakeSessionManager final : public FakeObject<ISessionManager> {
public:
    HRESULT STDMETHODCALLTYPE GetCurrentSession(ISession** session) override {
        *session = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetSessions(ISessionVectorView** sessions) override {
        *sessions = nullptr;
        if (scenario().listing == "fail")
            return E_FAIL;
        if (scenario().listing != "null")
            *sessions = new FakeSessionView();
        return S_OK;
    }
};

class FakeManagerFactory final : public FakeObject<IActivationFactory, ISessionManagerStatics> {
public:
    HRESULT STDMETHODCALLTYPE ActivateInstance(IInspectable** instance) override {
        *instance = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE RequestAsync(IAsyncOperation<ISessionManager*>** operation) override {
        *operation = nullptr;
        const auto& request = scenario().request;
        if (request == "refuse")
            return E_ACCESSDENIED;
        auto* pending =
            new FakeAsyncOperation<ISessionManager*>("RequestAsync", scenario().marshal_handlers);
        if (request == "hang")
            pending->finish_after(-1, nullptr);
        else if (request == "error")
            pending->finish_after(scenario().delay_ms, nullptr, E_ACCESSDENIED);
        else if (request == "null")
            pending->finish_after(scenario().delay_ms, nullptr);
        else
            pending->finish_after(scenario().delay_ms, new FakeSessionManager());
        *operation = pending;
        return S_OK;
    }
};

} // namespace

void log_line(const std::string& line) {
    if (scenario().log_path.empty())
        return;
    if (FILE* file = std::fopen(scenario().log_path.c_str(), "ab")) {
        std::fprintf(file, "%s\n", line.c_str());
        std::fclose(file);
    }
}

} // namespace nowstrip::fake

extern "C" __declspec(dllexport) HRESULT WINAPI
    DllGetActivationFactory(HSTRING class_id, IActivationFactory** out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    UINT32 length = 0;
    const wchar_t* name = WindowsGetStringRawBuffer(class_id, &length);
    if (std::wstring(name, length) != nowstrip::winrt_abi::MANAGER_CLASS)
        return CLASS_E_CLASSNOTAVAILABLE;
    *out = new nowstrip::fake::FakeManagerFactory();
    return S_OK;
}

extern "C" __declspec(dllexport) HRESULT WINAPI DllCanUnloadNow() {
    // Operations finish on threads of their own; never unload under them.
    return S_FALSE;
}
