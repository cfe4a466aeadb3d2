/*
 * Gives the C++ types through which the backend calls the system media controls. The path runs
 * from the statics' RequestAsync through an async operation to the manager, on to a view of its
 * sessions, and from a session to its playback info or, through another async operation, to its
 * media properties. Completions and events come back through handler interfaces, and the traits at
 * the end tie each handler type to its interface id. The layouts and ids are a binary contract
 * that the compiler cannot check, so a wrong slot or parameter type shows only at run time.
 */
#pragma once

// Our own declarations of the Windows.Media.Control interfaces at the raw WinRT ABI level. No
// header of the toolchains we build with declares them, and the generic Windows.Foundation
// templates of MinGW's headers are broken, so every interface we call is spelt out here as a
// plain COM interface with its slots in vtable order. Slots we never call still have to be
// declared, to keep the later slots in place.

#include <windows.h>

#include <eventtoken.h>
#include <inspectable.h>
#include <roapi.h>
#include <winstring.h>

#include <cstdint>

namespace nowstrip::winrt_abi {

// Kept as an array so that ARRAYSIZE can take its length; that length counts the terminating null,
// which manager_statics subtracts.
inline constexpr wchar_t MANAGER_CLASS[] =
    L"Windows.Media.Control.GlobalSystemMediaTransportControlsSessionManager";

// Windows.Foundation.AsyncStatus
enum class AsyncStatus : std::int32_t { started = 0, completed = 1, canceled = 2, error = 3 };

// GlobalSystemMediaTransportControlsSessionPlaybackStatus. A later Windows may add values.
enum class SessionPlaybackStatus : std::int32_t {
    // The numbers belong to the ABI, as get_PlaybackStatus writes the raw 32-bit value into this
    // type. The fixed underlying type lets the enum hold a number not listed here, so code that
    // switches on it needs a path for that.
    closed = 0,
    opened = 1,
    changing = 2,
    stopped = 3,
    playing = 4,
    paused = 5
};

// clang-format off
inline constexpr GUID IID_ASYNC_INFO =
    {0x00000036, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
// WinrtAgileDelegate passes a query for this id on to its free-threaded marshaler.
inline constexpr GUID IID_MARSHAL =
    {0x00000003, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
// A marker interface without methods of its own, which is why the delegate can answer it with its
// plain IUnknown pointer.
inline constexpr GUID IID_AGILE_OBJECT =
    {0x94ea2b94, 0xe9cc, 0x49e0, {0xc0, 0xff, 0xee, 0x64, 0xca, 0x8f, 0x5b, 0x90}};
// Has to name the same interface as the pointer that manager_statics passes along with it, because
// the cast to void** there hides a mismatch from the compiler.
inline constexpr GUID IID_MANAGER_STATICS =
    {0x2050c4ee, 0x11a0, 0x57de, {0xae, 0xd7, 0xc9, 0x7c, 0x70, 0x33, 0x82, 0x45}};
inline constexpr GUID IID_MANAGER =
    {0xcace8eac, 0xe86e, 0x504a, {0xab, 0x31, 0x5f, 0xf8, 0xff, 0x1b, 0xce, 0x49}};
inline constexpr GUID IID_SESSION =
    {0x7148c835, 0x9b14, 0x5ae2, {0xab, 0x85, 0xdc, 0x9b, 0x1c, 0x14, 0xe1, 0xa8}};
inline constexpr GUID IID_MEDIA_PROPERTIES =
    {0x68856cf6, 0xadb4, 0x54b2, {0xac, 0x16, 0x05, 0x83, 0x79, 0x07, 0xac, 0xb6}};
inline constexpr GUID IID_PLAYBACK_INFO =
    {0x94b4b6cf, 0xe8ba, 0x51ad, {0x87, 0xa7, 0xc1, 0x0a, 0xde, 0x10, 0x61, 0x27}};
// Each instantiation of a generic WinRT interface has its own id, so this one stands for a view of
// sessions and no other element type.
inline constexpr GUID IID_SESSION_VECTOR_VIEW =
    {0x9b2672da, 0x5088, 0x5a1d, {0xac, 0xd9, 0xa3, 0xfc, 0x5e, 0xf1, 0xcf, 0xa4}};
// An operation and its completion handler are separate interfaces, so each result type needs a
// pair of ids.
inline constexpr GUID IID_ASYNC_MANAGER =
    {0x3eec115e, 0x7346, 0x5c27, {0x8c, 0x5f, 0xda, 0x78, 0x51, 0x4a, 0x27, 0x7b}};
inline constexpr GUID IID_ASYNC_MANAGER_HANDLER =
    {0x10f0074e, 0x923d, 0x5510, {0x8f, 0x4a, 0xdd, 0xe3, 0x77, 0x54, 0xca, 0x0e}};
inline constexpr GUID IID_ASYNC_MEDIA_PROPERTIES =
    {0xb185e6f3, 0xe0d8, 0x51cb, {0x91, 0x3f, 0xc9, 0x8d, 0x48, 0xc9, 0x3c, 0x46}};
inline constexpr GUID IID_ASYNC_MEDIA_PROPERTIES_HANDLER =
    {0x84593a3d, 0x951a, 0x55b6, {0x83, 0x53, 0x52, 0x05, 0xe5, 0x77, 0x79, 0x7b}};
inline constexpr GUID IID_ASYNC_BOOLEAN =
    {0xcdb5efb3, 0x5788, 0x509d, {0x9b, 0xe1, 0x71, 0xcc, 0xb8, 0xa3, 0x36, 0x2a}};
inline constexpr GUID IID_ASYNC_BOOLEAN_HANDLER =
    {0xc1d3d1a2, 0xae17, 0x5a5f, {0xb5, 0xa2, 0xbd, 0xcc, 0x88, 0x44, 0x88, 0x9a}};
inline constexpr GUID IID_SESSIONS_CHANGED_ARGS =
    {0xbbf0cd32, 0x42c4, 0x5a58, {0xb3, 0x17, 0xf3, 0x4b, 0xbf, 0xbd, 0x26, 0xe0}};
inline constexpr GUID IID_PLAYBACK_INFO_CHANGED_ARGS =
    {0x786756c2, 0xbc0d, 0x50a5, {0x88, 0x07, 0x05, 0x42, 0x91, 0xfe, 0xf1, 0x39}};
inline constexpr GUID IID_MEDIA_PROPERTIES_CHANGED_ARGS =
    {0x7d3741cb, 0xadf0, 0x5cef, {0x91, 0xba, 0xcf, 0xab, 0xcd, 0xd7, 0x76, 0x78}};
// TypedEventHandler<GlobalSystemMediaTransportControlsSessionManager, SessionsChangedEventArgs>
inline constexpr GUID IID_SESSIONS_CHANGED_HANDLER =
    {0x2e2a8630, 0xdc8c, 0x530a, {0x97, 0x46, 0xbc, 0x98, 0x4d, 0x4b, 0x02, 0x9e}};
// TypedEventHandler<GlobalSystemMediaTransportControlsSession, PlaybackInfoChangedEventArgs>
inline constexpr GUID IID_PLAYBACK_INFO_CHANGED_HANDLER =
    {0x2bdf1426, 0xd41f, 0x5896, {0x89, 0x7f, 0xef, 0xc0, 0xb0, 0xfa, 0x73, 0x92}};
// TypedEventHandler<GlobalSystemMediaTransportControlsSession, MediaPropertiesChangedEventArgs>
inline constexpr GUID IID_MEDIA_PROPERTIES_CHANGED_HANDLER =
    {0x0f2ce2b7, 0xafa7, 0x5ed0, {0x8c, 0xb6, 0x8c, 0x40, 0xcf, 0x9b, 0x3a, 0x5f}};
// clang-format on

// Windows.Foundation.IAsyncInfo
struct IAsyncInfo : IInspectable {
    // Counted from one, this is slot 7: IUnknown brings three slots and IInspectable adds three
    // more.
    virtual HRESULT STDMETHODCALLTYPE get_Id(UINT32* id) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Status(AsyncStatus* status) = 0;
    // Two codes are in play: the returned one tells whether this call worked, the one written to
    // `error` how the operation went.
    virtual HRESULT STDMETHODCALLTYPE get_ErrorCode(HRESULT* error) = 0;
    // Only asks for cancellation; the operation may still complete or fail afterwards.
    virtual HRESULT STDMETHODCALLTYPE Cancel() = 0;
    virtual HRESULT STDMETHODCALLTYPE Close() = 0;
};

// IAsyncOperation<TResult> and its completion handler, one concrete interface per result type.
template <typename TResult> struct IAsyncOperation;

// Derives from IUnknown directly, as WinRT delegates do, which makes Invoke slot 4. With
// IInspectable as the base it would become slot 7, and the runtime would call the wrong entry.
template <typename TResult> struct IAsyncOperationCompletedHandler : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(IAsyncOperation<TResult>* operation,
                                             AsyncStatus status) = 0;
};

// Does not derive from IAsyncInfo, so status, error code and Cancel are reached by querying the
// operation for IID_ASYNC_INFO.
template <typename TResult> struct IAsyncOperation : IInspectable {
    // Accepts a handler once per operation. One set after the operation has finished is still
    // invoked, so completion cannot slip by between start and registration.
    virtual HRESULT STDMETHODCALLTYPE
    put_Completed(IAsyncOperationCompletedHandler<TResult>* handler) = 0;
    virtual HRESULT STDMETHODCALLTYPE
    get_Completed(IAsyncOperationCompletedHandler<TResult>** handler) = 0;
    // For an interface result TResult is itself a pointer, so this writes a reference that the
    // caller must release; for boolean it writes a plain value. Valid once the operation has
    // completed.
    virtual HRESULT STDMETHODCALLTYPE GetResults(TResult* result) = 0;
};

// TypedEventHandler<TSender, TArgs>, one concrete interface per pair (see EventIids).
template <typename TSender, typename TArgs> struct ITypedEventHandler : IUnknown {
    // Both pointers are borrowed for the length of the call; an implementation that keeps one has
    // to add a reference.
    virtual HRESULT STDMETHODCALLTYPE Invoke(TSender* sender, TArgs* args) = 0;
};

// The event arguments carry nothing we read: that something changed is all we need.
struct ISessionsChangedEventArgs : IInspectable {};
// Empty but still a type of its own: the two session events share the sender ISession, so their
// argument types alone keep the handler aliases, and with them the EventIids entries, apart.
struct IPlaybackInfoChangedEventArgs : IInspectable {};
struct IMediaPropertiesChangedEventArgs : IInspectable {};

// Declared ahead because the aliases below name them, while the full definitions take those
// aliases as parameters.
struct ISession;
struct ISessionManager;
using SessionsChangedHandler = ITypedEventHandler<ISessionManager, ISessionsChangedEventArgs>;
using PlaybackInfoChangedHandler = ITypedEventHandler<ISession, IPlaybackInfoChangedEventArgs>;
using MediaPropertiesChangedHandler =
    ITypedEventHandler<ISession, IMediaPropertiesChangedEventArgs>;

// A table may be cut short after its last declared slot but not thinned out in the middle:
// get_Artist is slot 10, six inherited ones plus the four here.
struct ISessionMediaProperties : IInspectable {
    // The caller owns the string and frees it with WindowsDeleteString. Empty text is a null
    // HSTRING, which is a value and not a failure.
    virtual HRESULT STDMETHODCALLTYPE get_Title(HSTRING* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Subtitle(HSTRING* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_AlbumArtist(HSTRING* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Artist(HSTRING* value) = 0;
};

struct ISessionPlaybackInfo : IInspectable {
    // Typed as IInspectable since any interface pointer fills the slot equally; it keeps
    // get_PlaybackStatus at slot 8.
    virtual HRESULT STDMETHODCALLTYPE get_Controls(IInspectable** value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_PlaybackStatus(SessionPlaybackStatus* value) = 0;
};

// The order is what makes a call reach the right method. Without the TryRecordAsync line, for
// example, TrySkipNextAsync would move from slot 17 to 16 and call the real TryRewindAsync.
struct ISession : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE get_SourceAppUserModelId(HSTRING* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE
    TryGetMediaPropertiesAsync(IAsyncOperation<ISessionMediaProperties*>** operation) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetTimelineProperties(IInspectable** value) = 0;
    // Answers directly, whereas the media properties need an async operation.
    virtual HRESULT STDMETHODCALLTYPE GetPlaybackInfo(ISessionPlaybackInfo** value) = 0;
    // The returned HRESULT covers only starting the command. Whether it was accepted is the
    // boolean that the finished operation yields.
    virtual HRESULT STDMETHODCALLTYPE TryPlayAsync(IAsyncOperation<boolean>** operation) = 0;
    virtual HRESULT STDMETHODCALLTYPE TryPauseAsync(IAsyncOperation<boolean>** operation) = 0;
    virtual HRESULT STDMETHODCALLTYPE TryStopAsync(IAsyncOperation<boolean>** operation) = 0;
    virtual HRESULT STDMETHODCALLTYPE TryRecordAsync(IAsyncOperation<boolean>** operation) = 0;
    virtual HRESULT STDMETHODCALLTYPE TryFastForwardAsync(IAsyncOperation<boolean>** operation) = 0;
    virtual HRESULT STDMETHODCALLTYPE TryRewindAsync(IAsyncOperation<boolean>** operation) = 0;
    virtual HRESULT STDMETHODCALLTYPE TrySkipNextAsync(IAsyncOperation<boolean>** operation) = 0;
    virtual HRESULT STDMETHODCALLTYPE
    TrySkipPreviousAsync(IAsyncOperation<boolean>** operation) = 0;
    virtual HRESULT STDMETHODCALLTYPE
    TryChangeChannelUpAsync(IAsyncOperation<boolean>** operation) = 0;
    virtual HRESULT STDMETHODCALLTYPE
    TryChangeChannelDownAsync(IAsyncOperation<boolean>** operation) = 0;
    virtual HRESULT STDMETHODCALLTYPE
    TryTogglePlayPauseAsync(IAsyncOperation<boolean>** operation) = 0;
    // The argument is Windows.Media.MediaPlaybackAutoRepeatMode, a 32-bit enum.
    virtual HRESULT STDMETHODCALLTYPE
    TryChangeAutoRepeatModeAsync(std::int32_t mode, IAsyncOperation<boolean>** operation) = 0;
    virtual HRESULT STDMETHODCALLTYPE
    TryChangePlaybackRateAsync(DOUBLE rate, IAsyncOperation<boolean>** operation) = 0;
    virtual HRESULT STDMETHODCALLTYPE
    TryChangeShuffleActiveAsync(boolean active, IAsyncOperation<boolean>** operation) = 0;
    virtual HRESULT STDMETHODCALLTYPE
    TryChangePlaybackPositionAsync(INT64 position, IAsyncOperation<boolean>** operation) = 0;
    virtual HRESULT STDMETHODCALLTYPE
    add_TimelinePropertiesChanged(IUnknown* handler, EventRegistrationToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE
    remove_TimelinePropertiesChanged(EventRegistrationToken token) = 0;
    // The session holds its own reference to the handler until the token written here is given to
    // the matching remove call.
    virtual HRESULT STDMETHODCALLTYPE add_PlaybackInfoChanged(PlaybackInfoChangedHandler* handler,
                                                              EventRegistrationToken* token) = 0;
    // An Invoke already under way on another thread may outlast this call, so what the handler
    // uses has to live as long as the handler itself.
    virtual HRESULT STDMETHODCALLTYPE remove_PlaybackInfoChanged(EventRegistrationToken token) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_MediaPropertiesChanged(
        MediaPropertiesChangedHandler* handler, EventRegistrationToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE
    remove_MediaPropertiesChanged(EventRegistrationToken token) = 0;
};

// IVectorView<GlobalSystemMediaTransportControlsSession>
struct ISessionVectorView : IInspectable {
    // Writes a reference that the caller must release. Valid indexes run from 0 to one less than
    // get_Size.
    virtual HRESULT STDMETHODCALLTYPE GetAt(UINT32 index, ISession** item) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Size(UINT32* size) = 0;
    virtual HRESULT STDMETHODCALLTYPE IndexOf(ISession* value, UINT32* index, boolean* found) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetMany(UINT32 start, UINT32 capacity, ISession** items,
                                              UINT32* actual) = 0;
};

struct ISessionManager : IInspectable {
    // May succeed and still write null, when there is no current session.
    virtual HRESULT STDMETHODCALLTYPE GetCurrentSession(ISession** session) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetSessions(ISessionVectorView** sessions) = 0;
    // The handler is a TypedEventHandler of CurrentSessionChangedEventArgs, which we never use.
    virtual HRESULT STDMETHODCALLTYPE add_CurrentSessionChanged(IUnknown* handler,
                                                                EventRegistrationToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE
    remove_CurrentSessionChanged(EventRegistrationToken token) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_SessionsChanged(SessionsChangedHandler* handler,
                                                          EventRegistrationToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_SessionsChanged(EventRegistrationToken token) = 0;
};

// Implemented by the class factory, so it can be called before any manager exists; the manager is
// what RequestAsync's operation yields.
struct ISessionManagerStatics : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE
    RequestAsync(IAsyncOperation<ISessionManager*>** operation) = 0;
};

// Which interface id belongs to which instantiation of the generic interfaces.
template <typename TResult> struct AsyncIids;
// The primary template has no definition, so a result type without an entry here fails to compile
// instead of using a wrong id. Keys are the pointer types used as TResult; the bare interface
// would not match.
template <> struct AsyncIids<ISessionManager*> {
    static constexpr const GUID& operation = IID_ASYNC_MANAGER;
    static constexpr const GUID& handler = IID_ASYNC_MANAGER_HANDLER;
};
template <> struct AsyncIids<ISessionMediaProperties*> {
    static constexpr const GUID& operation = IID_ASYNC_MEDIA_PROPERTIES;
    static constexpr const GUID& handler = IID_ASYNC_MEDIA_PROPERTIES_HANDLER;
};
// This is the one-byte `boolean` of the Windows headers; C++ bool and the four-byte BOOL are other
// types and find no entry.
template <> struct AsyncIids<boolean> {
    static constexpr const GUID& operation = IID_ASYNC_BOOLEAN;
    static constexpr const GUID& handler = IID_ASYNC_BOOLEAN_HANDLER;
};

// Which interface id belongs to which instantiation of TypedEventHandler.
template <typename Handler> struct EventIids;
// Keyed by the whole handler type, sender and arguments together.
template <> struct EventIids<SessionsChangedHandler> {
    static constexpr const GUID& handler = IID_SESSIONS_CHANGED_HANDLER;
};
template <> struct EventIids<PlaybackInfoChangedHandler> {
    static constexpr const GUID& handler = IID_PLAYBACK_INFO_CHANGED_HANDLER;
};
template <> struct EventIids<MediaPropertiesChangedHandler> {
    static constexpr const GUID& handler = IID_MEDIA_PROPERTIES_CHANGED_HANDLER;
};

} // namespace nowstrip::winrt_abi
