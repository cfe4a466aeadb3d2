// Another program's window, black, that a test turns full screen by lines on its standard
// input, as a video player would:
//   front   takes the foreground
//   full    borderless over the whole monitor it is on, in the foreground
//   close   closes the window and ends (as does the end of the input)
// Prints "shown" once it is on screen and, after each line, what it did and where the window is
// then: "full 0 0 1280 1024 foreground".
//   nowstrip_full_window <x> <y> <width> <height>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr UINT COMMAND = WM_APP + 1;
enum class Command : WPARAM { front, full, close };

void say(HWND window, const char* done) {
    RECT now{};
    GetWindowRect(window, &now);
    std::printf("%s %ld %ld %ld %ld %s\n", done, now.left, now.top, now.right - now.left,
                now.bottom - now.top,
                GetForegroundWindow() == window ? "foreground" : "background");
    std::fflush(stdout);
}

LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case COMMAND:
        switch (static_cast<Command>(wparam)) {
        case Command::front:
            SetForegroundWindow(window);
            say(window, "front");
            break;
        case Command::full: {
            MONITORINFO monitor{};
            monitor.cbSize = sizeof(monitor);
            GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
            SetForegroundWindow(window);
            const RECT& all = monitor.rcMonitor;
            SetWindowPos(window, HWND_TOP, all.left, all.top, all.right - all.left,
                         all.bottom - all.top, SWP_SHOWWINDOW);
            say(window, "full");
            break;
        }
        case Command::close:
            std::puts("closed");
            std::fflush(stdout);
            DestroyWindow(window);
            break;
        }
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(window, message, wparam, lparam);
    }
}

// Reads the commands on a thread of its own: the window's thread keeps its message loop.
DWORD WINAPI read_commands(void* parameter) {
    const auto window = static_cast<HWND>(parameter);
    char line[64];
    while (std::fgets(line, sizeof(line), stdin)) {
        line[std::strcspn(line, "\r\n")] = '\0';
        Command command;
        if (std::strcmp(line, "front") == 0)
            command = Command::front;
        else if (std::strcmp(line, "full") == 0)
            command = Command::full;
        else if (std::strcmp(line, "close") == 0)
            break;
        else {
            std::printf("unknown %s\n", line);
            std::fflush(stdout);
            continue;
        }
        SendMessageW(window, COMMAND, static_cast<WPARAM>(command), 0);
    }
    SendMessageW(window, COMMAND, static_cast<WPARAM>(Command::close), 0);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fputs("usage: nowstrip_full_window <x> <y> <width> <height>\n", stderr);
        return 2;
    }
    WNDCLASSW type{};
    type.lpfnWndProc = window_proc;
    type.hInstance = GetModuleHandleW(nullptr);
    type.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    type.lpszClassName = L"nowstrip_full_window";
    RegisterClassW(&type);
    // Borderless from the start, as a player's video window: full screen is then only its size.
    const HWND window =
        CreateWindowExW(0, type.lpszClassName, L"full window", WS_POPUP | WS_VISIBLE,
                        std::atoi(argv[1]), std::atoi(argv[2]), std::atoi(argv[3]),
                        std::atoi(argv[4]), nullptr, nullptr, type.hInstance, nullptr);
    if (!window)
        return 1;
    say(window, "shown");
    const HANDLE reader = CreateThread(nullptr, 0, read_commands, window, 0, nullptr);
    if (!reader)
        return 1;
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    // The reader may still wait for a line; ending the process ends it.
    return 0;
}
