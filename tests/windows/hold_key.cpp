// Another program that holds a system hot key, as a screenshot tool or a launcher does.
//   nowstrip_hold_key <modifiers> <virtual key>      (MOD_* and VK_* values: 6 0x78 for
//   Ctrl+Shift+F9)
// Prints "held" once it holds the key (or "refused <error>" and ends with 1), then "pressed" at
// each press of it; ends after two minutes, so a failed test leaves nothing behind.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: nowstrip_hold_key <modifiers> <virtual key>\n", stderr);
        return 2;
    }
    const auto modifiers = static_cast<UINT>(std::strtoul(argv[1], nullptr, 0));
    const auto key = static_cast<UINT>(std::strtoul(argv[2], nullptr, 0));
    if (!RegisterHotKey(nullptr, 1, modifiers, key)) {
        std::printf("refused %lu\n", GetLastError());
        return 1;
    }
    std::puts("held");
    std::fflush(stdout);
    constexpr UINT LONGEST_MS = 120000;
    SetTimer(nullptr, 0, LONGEST_MS, nullptr);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (message.message == WM_TIMER)
            break;
        if (message.message == WM_HOTKEY) {
            std::puts("pressed");
            std::fflush(stdout);
        }
    }
    UnregisterHotKey(nullptr, 1);
    return 0;
}
