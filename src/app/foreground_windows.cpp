// The Windows watch: the foreground and location events of other programs' windows, out of
// context (delivered through this thread's message loop), and the monitor's rectangle; the
// shell's word for exclusive modes, which may not change any window's rectangle.
#include "fullscreen_watch.h"

#ifdef Q_OS_WIN
#include <QWidget>

#include <windows.h>

#include <shellapi.h>

namespace nowstrip {

namespace {

class WindowsForegroundEvents : public ForegroundEvents {
public:
    WindowsForegroundEvents(QWidget* watched_strip, std::function<void(bool)> report_to)
        : strip(watched_strip)
        , report(std::move(report_to)) {
        // The hooks' procedure has no context argument; one watch exists at a time.
        current = this;
        constexpr DWORD flags = WINEVENT_OUTOFCONTEXT | WINEVENT_SKIPOWNPROCESS;
        foreground_hook = SetWinEventHook(EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_FOREGROUND, nullptr,
                                          on_event, 0, 0, flags);
        location_hook = SetWinEventHook(EVENT_OBJECT_LOCATIONCHANGE, EVENT_OBJECT_LOCATIONCHANGE,
                                        nullptr, on_event, 0, 0, flags);
        minimise_hook = SetWinEventHook(EVENT_SYSTEM_MINIMIZESTART, EVENT_SYSTEM_MINIMIZEEND,
                                        nullptr, on_event, 0, 0, flags);
        check();
    }
    ~WindowsForegroundEvents() override {
        for (HWINEVENTHOOK hook : {foreground_hook, location_hook, minimise_hook})
            if (hook)
                UnhookWinEvent(hook);
        current = nullptr;
    }

private:
    static void CALLBACK on_event(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG, DWORD,
                                  DWORD) {
        if (!current)
            return;
        // The pointer moves, carets blink and child controls move all the time: only the
        // foreground window's own moves count.
        if (event == EVENT_OBJECT_LOCATIONCHANGE &&
            (object != OBJID_WINDOW || window != GetForegroundWindow()))
            return;
        current->check();
    }

    void check() { report(foreground_covers_screen()); }

    bool foreground_covers_screen() const {
        HWND foreground = GetForegroundWindow();
        if (!foreground || foreground == GetShellWindow() || foreground == GetDesktopWindow() ||
            IsIconic(foreground))
            return false;
        DWORD process = 0;
        GetWindowThreadProcessId(foreground, &process);
        if (process == GetCurrentProcessId())
            return false;
        // The desktop's icons stand in windows of these classes, as large as the screen.
        wchar_t name[32] = {};
        GetClassNameW(foreground, name, 32);
        if (lstrcmpW(name, L"WorkerW") == 0 || lstrcmpW(name, L"Progman") == 0)
            return false;
        HMONITOR own =
            MonitorFromWindow(reinterpret_cast<HWND>(strip->winId()), MONITOR_DEFAULTTONEAREST);
        if (MonitorFromWindow(foreground, MONITOR_DEFAULTTONEAREST) != own)
            return false;
        MONITORINFO monitor{};
        monitor.cbSize = sizeof(monitor);
        RECT window{};
        if (GetMonitorInfoW(own, &monitor) && GetWindowRect(foreground, &window) &&
            window.left <= monitor.rcMonitor.left && window.top <= monitor.rcMonitor.top &&
            window.right >= monitor.rcMonitor.right && window.bottom >= monitor.rcMonitor.bottom)
            return true;
        QUERY_USER_NOTIFICATION_STATE state{};
        return SUCCEEDED(SHQueryUserNotificationState(&state)) &&
               (state == QUNS_RUNNING_D3D_FULL_SCREEN || state == QUNS_PRESENTATION_MODE);
    }

    static inline WindowsForegroundEvents* current = nullptr;
    QWidget* strip;
    std::function<void(bool)> report;
    HWINEVENTHOOK foreground_hook = nullptr;
    HWINEVENTHOOK location_hook = nullptr;
    HWINEVENTHOOK minimise_hook = nullptr;
};

} // namespace

std::unique_ptr<ForegroundEvents> watch_foreground(QWidget* strip,
                                                   std::function<void(bool)> report) {
    return std::make_unique<WindowsForegroundEvents>(strip, std::move(report));
}

} // namespace nowstrip
#endif
