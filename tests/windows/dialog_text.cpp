// Reads dialogs as a screen reader would: the texts of their controls, one a line. The text on
// screen is small enough that a reader of the screenshot mistakes some letters.
//   nowstrip_dialog_text <title> [seconds] [ok]
// Prints every dialog whose title starts with <title> (a message box as well as the window it
// belongs to) once one shows, within [seconds] (default 30); exit 1 when none does. With "ok" it
// answers OK on such a message box instead, as a keyboard or a click would (Wine's message box
// under a bare X server takes neither from a test's fake input).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

struct Search {
    std::wstring title;
    bool answer_ok = false;
    int found = 0;
};

BOOL CALLBACK find_page(HWND child, LPARAM param) {
    wchar_t name[256] = {};
    GetClassNameW(child, name, 256);
    if (std::wstring(name) != L"#32770")
        return TRUE;
    *reinterpret_cast<bool*>(param) = true;
    return FALSE;
}

// A wizard's window holds its page as a dialog of its own; a message box holds none.
bool is_message_box(HWND window) {
    bool has_page = false;
    EnumChildWindows(window, find_page, reinterpret_cast<LPARAM>(&has_page));
    return !has_page;
}

BOOL CALLBACK print_text(HWND control, LPARAM) {
    wchar_t text[1024] = {};
    GetWindowTextW(control, text, 1024);
    char utf8[4096] = {};
    WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof utf8, nullptr, nullptr);
    if (utf8[0] != '\0')
        std::printf("%s\n", utf8);
    return TRUE;
}

BOOL CALLBACK print_dialog(HWND window, LPARAM param) {
    auto& search = *reinterpret_cast<Search*>(param);
    wchar_t name[256] = {};
    wchar_t title[256] = {};
    GetClassNameW(window, name, 256);
    GetWindowTextW(window, title, 256);
    // #32770: the class of every dialog, message boxes included.
    if (std::wstring(name) != L"#32770" || std::wstring(title).rfind(search.title, 0) != 0)
        return TRUE;
    if (search.answer_ok) {
        if (!is_message_box(window))
            return TRUE;
        ++search.found;
        PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        return TRUE;
    }
    ++search.found;
    std::printf("--\n");
    EnumChildWindows(window, print_text, 0);
    return TRUE;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        std::fputs("usage: nowstrip_dialog_text <title> [seconds] [ok]\n", stderr);
        return 2;
    }
    const int seconds = argc > 2 ? std::wcstol(argv[2], nullptr, 10) : 30;
    constexpr int PAUSE_MS = 100;
    for (int waited = 0; waited < seconds * 1000; waited += PAUSE_MS) {
        Search search{argv[1], argc > 3 && std::wstring(argv[3]) == L"ok"};
        EnumWindows(print_dialog, reinterpret_cast<LPARAM>(&search));
        std::fflush(stdout);
        if (search.found > 0)
            return 0;
        Sleep(PAUSE_MS);
    }
    return 1;
}
