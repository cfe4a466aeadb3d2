// The X11 grab: a passive grab of the key on the root window, once for each state of the lock
// keys (Caps Lock, Num Lock, Scroll Lock), since the server compares the whole modifier state.
#include "global_shortcut.h"

#ifdef NOWSTRIP_X11
#include "x11_connection.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace nowstrip {

namespace {

// The X protocol's Access error: another client already holds this key with these modifiers.
constexpr uint8_t BAD_ACCESS = 10;
constexpr xcb_keysym_t NUM_LOCK = 0xff7f;
constexpr xcb_keysym_t SCROLL_LOCK = 0xff14;

struct KeyName {
    int key;
    xcb_keysym_t sym;
};

// The keys beyond Latin-1 and the function keys that a shortcut may reasonably use.
constexpr KeyName NAMED_KEYS[] = {
    {Qt::Key_Escape, 0xff1b},
    {Qt::Key_Tab, 0xff09},
    {Qt::Key_Backspace, 0xff08},
    {Qt::Key_Return, 0xff0d},
    {Qt::Key_Enter, 0xff8d},
    {Qt::Key_Insert, 0xff63},
    {Qt::Key_Delete, 0xffff},
    {Qt::Key_Pause, 0xff13},
    {Qt::Key_Print, 0xff61},
    {Qt::Key_Home, 0xff50},
    {Qt::Key_End, 0xff57},
    {Qt::Key_Left, 0xff51},
    {Qt::Key_Up, 0xff52},
    {Qt::Key_Right, 0xff53},
    {Qt::Key_Down, 0xff54},
    {Qt::Key_PageUp, 0xff55},
    {Qt::Key_PageDown, 0xff56},
    {Qt::Key_Menu, 0xff67},
    {Qt::Key_ScrollLock, SCROLL_LOCK},
    {Qt::Key_VolumeDown, 0x1008ff11},
    {Qt::Key_VolumeMute, 0x1008ff12},
    {Qt::Key_VolumeUp, 0x1008ff13},
    {Qt::Key_MediaPlay, 0x1008ff14},
    {Qt::Key_MediaStop, 0x1008ff15},
    {Qt::Key_MediaPrevious, 0x1008ff16},
    {Qt::Key_MediaNext, 0x1008ff17},
    {Qt::Key_MediaPause, 0x1008ff31},
    {Qt::Key_MediaTogglePlayPause, 0x1008ff14},
};

// Gives 0 when the key has no keysym here, which grab_key reports as unusable. Function keys run
// on without gaps from F1 at 0xffbe, so F5 is 0xffbe + 4 = 0xffc2.
xcb_keysym_t keysym_of(Qt::Key key) {
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return 0xffbe + static_cast<xcb_keysym_t>(key - Qt::Key_F1);
    // Latin-1 keysyms are the characters themselves; the toolkit names letters in upper case.
    if (key >= 0x20 && key <= 0xff)
        return static_cast<xcb_keysym_t>(key);
    for (const KeyName& name : NAMED_KEYS)
        if (name.key == key)
            return name.sym;
    return 0;
}

// Every key code that makes `sym`, in any of its levels; a letter's small form too.
std::vector<xcb_keycode_t> keycodes_of(xcb_connection_t* connection, xcb_keysym_t sym) {
    const xcb_setup_t* setup = xcb_get_setup(connection);
    // Capital and small ASCII letters lie 32 apart: 'A' is 0x41, 'a' is 0x61. Either one found on
    // a key counts.
    const xcb_keysym_t small = (sym >= 'A' && sym <= 'Z') ? sym + 32 : sym;
    std::vector<xcb_keycode_t> found;
    // Key codes lie between 8 and 255, so the count is at most 248 and fits the byte that the
    // request takes.
    const auto count = static_cast<uint8_t>(setup->max_keycode - setup->min_keycode + 1);
    // Waits for the server's answer. The reply is allocated by xcb and must be freed here; a
    // failed request gives null, and the caller sees an empty list.
    auto* mapping = xcb_get_keyboard_mapping_reply(
        connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, count), nullptr);
    if (!mapping)
        return found;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(mapping);
    const int per_code = mapping->keysyms_per_keycode;
    for (int code = 0; code < count; ++code)
        for (int level = 0; level < per_code; ++level) {
            // The table is flat, one row of `per_code` keysyms for each key code. With 7 to a row
            // and a lowest code of 8, key code 38 is row 30 and starts at index 210.
            const xcb_keysym_t here = syms[code * per_code + level];
            if (here == sym || here == small) {
                found.push_back(static_cast<xcb_keycode_t>(setup->min_keycode + code));
                // One match is enough: a letter key usually holds both forms and would otherwise
                // be listed twice.
                break;
            }
        }
    std::free(mapping);
    return found;
}

// The modifier bit that a lock key sets, or none where no modifier holds it.
uint16_t modifier_of(xcb_connection_t* connection, xcb_keysym_t lock) {
    const std::vector<xcb_keycode_t> codes = keycodes_of(connection, lock);
    uint16_t mask = 0;
    auto* mapping =
        xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection), nullptr);
    if (!mapping)
        return 0;
    const xcb_keycode_t* keys = xcb_get_modifier_mapping_keycodes(mapping);
    const int per_modifier = mapping->keycodes_per_modifier;
    // Rows come in the order of the mask bits: Shift, Lock, Control, Mod1 to Mod5. A Num Lock key
    // in row 4 (Mod2) gives 1 << 4 = 0x10. Unused slots hold 0, which is never a key code and so
    // matches nothing.
    for (int modifier = 0; modifier < 8; ++modifier)
        for (int i = 0; i < per_modifier; ++i)
            if (std::find(codes.begin(), codes.end(), keys[modifier * per_modifier + i]) !=
                codes.end())
                mask |= static_cast<uint16_t>(1U << modifier);
    std::free(mapping);
    return mask;
}

// Alt and Meta are taken as Mod1 and Mod4, their usual places; only the lock keys are looked up in
// the server's mapping.
uint16_t modifiers_of(Qt::KeyboardModifiers modifiers) {
    uint16_t mask = 0;
    if (modifiers & Qt::ShiftModifier)
        mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers & Qt::AltModifier)
        mask |= XCB_MOD_MASK_1;
    if (modifiers & Qt::MetaModifier)
        mask |= XCB_MOD_MASK_4;
    return mask;
}

// Holds one key in all its lock variants, from a successful grab() until destruction. The
// connection is borrowed and must outlive this object.
class X11KeyGrab : public KeyGrab, public QAbstractNativeEventFilter {
public:
    X11KeyGrab(xcb_connection_t* x, xcb_window_t root_window, xcb_keycode_t key, uint16_t modifiers,
               uint16_t lock_masks, std::function<void()> on_press)
        : connection(x)
        , root(root_window)
        , keycode(key)
        , wanted(modifiers)
        , locks(lock_masks)
        , pressed(std::move(on_press)) {}
    ~X11KeyGrab() override {
        QCoreApplication::instance()->removeNativeEventFilter(this);
        // Only the variants that were granted are released, so this also undoes a grab that
        // succeeded in part.
        for (const uint16_t modifiers : grabbed)
            xcb_ungrab_key(connection, keycode, root, modifiers);
        // Requests wait in xcb's buffer; without the flush the key could stay grabbed until
        // something else is sent.
        xcb_flush(connection);
    }

    GlobalShortcut::Outcome grab() {
        std::vector<uint16_t> variants;
        // Every subset of the lock bits.
        for (uint16_t subset = locks;; subset = static_cast<uint16_t>((subset - 1) & locks)) {
            // Subtracting 1 and masking steps down through the subsets. With Caps Lock 0x02 and
            // Num Lock 0x10, `locks` is 0x12 and the steps are 0x12, 0x10, 0x02, 0. The test for 0
            // must come before the next step, since 0 - 1 masked is `locks` again and the loop
            // would never end.
            variants.push_back(static_cast<uint16_t>(wanted | subset));
            if (subset == 0)
                break;
        }
        std::vector<xcb_void_cookie_t> cookies;
        // All requests go out before the first answer is awaited, which saves a round trip for
        // each variant. Async modes keep keyboard and pointer events flowing while the key is
        // down.
        for (const uint16_t modifiers : variants)
            cookies.push_back(xcb_grab_key_checked(connection, 1, root, modifiers, keycode,
                                                   XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        auto outcome = GlobalShortcut::Outcome::taken;
        // Goes on after a refusal, so that each granted variant is recorded for release. One
        // refusal is enough to fail the whole grab; with several, the last one names the outcome.
        for (std::size_t i = 0; i < cookies.size(); ++i) {
            xcb_generic_error_t* error = xcb_request_check(connection, cookies[i]);
            if (!error) {
                grabbed.push_back(variants[i]);
                continue;
            }
            outcome = error->error_code == BAD_ACCESS ? GlobalShortcut::Outcome::held_elsewhere
                                                      : GlobalShortcut::Outcome::unusable;
            std::free(error);
        }
        if (outcome == GlobalShortcut::Outcome::taken)
            QCoreApplication::instance()->installNativeEventFilter(this);
        return outcome;
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The top bit only marks an event sent by another client, so it is masked off to leave the
        // event's type.
        const uint8_t kind = event->response_type & 0x7f;
        if (kind != XCB_KEY_PRESS && kind != XCB_KEY_RELEASE)
            return false;
        const auto* key = static_cast<const xcb_key_press_event_t*>(message);
        if (key->event != root || key->detail != keycode)
            return false;
        // The modifiers may be let go first: a release ends the press whatever they are.
        if (kind == XCB_KEY_RELEASE) {
            // The release is swallowed only if its press was; otherwise it goes on to the toolkit.
            const bool ours = held;
            held = false;
            return ours;
        }
        constexpr uint16_t ALL_MODIFIERS = 0xff;
        // Mouse buttons sit above the low eight bits and are dropped, as are the locks. For Ctrl
        // with Num Lock on, 0x14 without locks of 0x12 leaves 0x04, the Control bit that `wanted`
        // holds.
        if ((key->state & ALL_MODIFIERS & ~locks) != wanted)
            return false;
        // A key held down repeats its press: one toggle per press.
        if (!held) {
            // Set before the callback, so a repeat that comes in while it runs still belongs to
            // this press.
            held = true;
            pressed();
        }
        return true;
    }

private:
    xcb_connection_t* connection;
    xcb_window_t root;
    xcb_keycode_t keycode;
    uint16_t wanted;
    // Lock bits to ignore. grab_key keeps them apart from `wanted`; a bit in both would be masked
    // out of the state and no press could match.
    uint16_t locks;
    std::function<void()> pressed;
    std::vector<uint16_t> grabbed;
    bool held = false;
};

} // namespace

std::unique_ptr<KeyGrab> grab_key(QKeyCombination keys, std::function<void()> pressed,
                                  GlobalShortcut::Outcome& outcome) {
    xcb_connection_t* connection = x_connection();
    if (!connection) {
        outcome = GlobalShortcut::Outcome::unavailable;
        return nullptr;
    }
    const xcb_keysym_t sym = keysym_of(keys.key());
    const std::vector<xcb_keycode_t> codes =
        sym ? keycodes_of(connection, sym) : std::vector<xcb_keycode_t>();
    if (codes.empty()) {
        outcome = GlobalShortcut::Outcome::unusable;
        return nullptr;
    }
    // Caps Lock has a fixed bit in the protocol; Num Lock and Scroll Lock sit wherever the
    // server's mapping puts them, or add 0 when unmapped.
    const uint16_t locks =
        static_cast<uint16_t>(XCB_MOD_MASK_LOCK | modifier_of(connection, NUM_LOCK) |
                              modifier_of(connection, SCROLL_LOCK));
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    // Takes the lowest key code that makes the keysym. A bit that the shortcut itself asks for is
    // removed from the locks, so it stays required.
    auto grab = std::make_unique<X11KeyGrab>(
        connection, root, codes.front(), modifiers_of(keys.keyboardModifiers()),
        static_cast<uint16_t>(locks & ~modifiers_of(keys.keyboardModifiers())), std::move(pressed));
    outcome = grab->grab();
    if (outcome != GlobalShortcut::Outcome::taken)
        return nullptr;
    return grab;
}

} // namespace nowstrip
#endif
