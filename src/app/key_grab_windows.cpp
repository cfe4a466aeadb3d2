// The Windows grab: a hot key of this thread, whose WM_HOTKEY comes through the event loop.
#include "global_shortcut.h"

#ifdef Q_OS_WIN
#include <QAbstractNativeEventFilter>
#include <QCoreApplication>

#include <windows.h>

namespace nowstrip {

namespace {

// Pairs a toolkit key with its Windows virtual-key code; virtual_key_of takes the first row that
// matches.
struct KeyName {
    int key;
    UINT code;
};

// Return and Enter share VK_RETURN, so a shortcut on either one answers to both keys. MediaPlay
// and MediaTogglePlayPause share a code in the same way.
constexpr KeyName NAMED_KEYS[] = {
    {Qt::Key_Escape, VK_ESCAPE},
    {Qt::Key_Tab, VK_TAB},
    {Qt::Key_Backspace, VK_BACK},
    {Qt::Key_Return, VK_RETURN},
    {Qt::Key_Enter, VK_RETURN},
    {Qt::Key_Insert, VK_INSERT},
    {Qt::Key_Delete, VK_DELETE},
    {Qt::Key_Pause, VK_PAUSE},
    {Qt::Key_Print, VK_SNAPSHOT},
    {Qt::Key_Home, VK_HOME},
    {Qt::Key_End, VK_END},
    {Qt::Key_Left, VK_LEFT},
    {Qt::Key_Up, VK_UP},
    {Qt::Key_Right, VK_RIGHT},
    {Qt::Key_Down, VK_DOWN},
    {Qt::Key_PageUp, VK_PRIOR},
    {Qt::Key_PageDown, VK_NEXT},
    {Qt::Key_Space, VK_SPACE},
    {Qt::Key_Menu, VK_APPS},
    {Qt::Key_ScrollLock, VK_SCROLL},
    {Qt::Key_VolumeDown, VK_VOLUME_DOWN},
    {Qt::Key_VolumeMute, VK_VOLUME_MUTE},
    {Qt::Key_VolumeUp, VK_VOLUME_UP},
    {Qt::Key_MediaPlay, VK_MEDIA_PLAY_PAUSE},
    {Qt::Key_MediaTogglePlayPause, VK_MEDIA_PLAY_PAUSE},
    {Qt::Key_MediaStop, VK_MEDIA_STOP},
    {Qt::Key_MediaPrevious, VK_MEDIA_PREV_TRACK},
    {Qt::Key_MediaNext, VK_MEDIA_NEXT_TRACK},
};

// Ranges and table are tried before the keyboard layout, so only the keys they leave out depend on
// the layout in use.
UINT virtual_key_of(Qt::Key key) {
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return VK_F1 + static_cast<UINT>(key - Qt::Key_F1);
    // Qt and Windows both number these by ASCII: Key_A is 0x41, which is also the virtual-key
    // code.
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return static_cast<UINT>(key);
    for (const KeyName& name : NAMED_KEYS)
        if (name.key == key)
            return name.code;
    // Punctuation, as this keyboard layout types it.
    if (key > 0x20 && key <= 0xff) {
        // The low byte is the virtual key, the high byte the shift state needed to type the
        // character. On a US layout '?' gives 0x01BF, of which 0xBF is kept; Shift counts only if
        // the shortcut names it. -1 means that no key types the character.
        const SHORT code = VkKeyScanW(static_cast<WCHAR>(key));
        if (code != -1)
            return LOBYTE(code);
    }
    return 0;
}

UINT modifiers_of(Qt::KeyboardModifiers modifiers) {
    // Held down, the key does not repeat its press.
    UINT mask = MOD_NOREPEAT;
    if (modifiers & Qt::ShiftModifier)
        mask |= MOD_SHIFT;
    if (modifiers & Qt::ControlModifier)
        mask |= MOD_CONTROL;
    if (modifiers & Qt::AltModifier)
        mask |= MOD_ALT;
    if (modifiers & Qt::MetaModifier)
        mask |= MOD_WIN;
    return mask;
}

// The hot key lasts as long as this object. Windows ties it to the thread that registered it, so
// grab and destruction belong on the same thread, one that runs the event loop.
class WindowsKeyGrab : public KeyGrab, public QAbstractNativeEventFilter {
public:
    explicit WindowsKeyGrab(std::function<void()> on_press)
        : pressed(std::move(on_press)) {}
    ~WindowsKeyGrab() override {
        QCoreApplication::instance()->removeNativeEventFilter(this);
        // A refused grab has left nothing to unregister.
        if (registered)
            UnregisterHotKey(nullptr, HOT_KEY_ID);
    }

    GlobalShortcut::Outcome grab(UINT modifiers, UINT key) {
        // The error code is read right after the call, before another call can overwrite it.
        if (!RegisterHotKey(nullptr, HOT_KEY_ID, modifiers, key))
            return GetLastError() == ERROR_HOTKEY_ALREADY_REGISTERED
                       ? GlobalShortcut::Outcome::held_elsewhere
                       : GlobalShortcut::Outcome::unusable;
        registered = true;
        QCoreApplication::instance()->installNativeEventFilter(this);
        return GlobalShortcut::Outcome::taken;
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "windows_generic_MSG")
            return false;
        const auto* msg = static_cast<const MSG*>(message);
        // A hot key registered without a window arrives with a null hwnd and its id in wParam.
        if (msg->hwnd || msg->message != WM_HOTKEY || msg->wParam != HOT_KEY_ID)
            return false;
        pressed();
        return true;
    }

private:
    // A thread's own hot keys are numbered below 0xC000.
    static constexpr int HOT_KEY_ID = 0x4e53;
    std::function<void()> pressed;
    bool registered = false;
};

} // namespace

std::unique_ptr<KeyGrab> grab_key(QKeyCombination keys, std::function<void()> pressed,
                                  GlobalShortcut::Outcome& outcome) {
    const UINT key = virtual_key_of(keys.key());
    if (key == 0) {
        outcome = GlobalShortcut::Outcome::unusable;
        return nullptr;
    }
    auto grab = std::make_unique<WindowsKeyGrab>(std::move(pressed));
    outcome = grab->grab(modifiers_of(keys.keyboardModifiers()), key);
    // Dropping the object here runs its destructor, so the caller gets either a working grab or
    // null with the reason in `outcome`.
    if (outcome != GlobalShortcut::Outcome::taken)
        return nullptr;
    return grab;
}

} // namespace nowstrip
#endif
