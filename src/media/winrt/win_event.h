#pragma once

#include <windows.h>

namespace nowstrip {

// A Win32 event, closed with its owner. Waits on it can be combined with other handles and
// bounded, which is what every wait of this backend needs.
class WinEvent {
public:
    explicit WinEvent(bool manual_reset)
        : event(CreateEventW(nullptr, manual_reset, FALSE, nullptr)) {}
    ~WinEvent() {
        if (event)
            CloseHandle(event);
    }
    WinEvent(const WinEvent&) = delete;
    WinEvent& operator=(const WinEvent&) = delete;

    explicit operator bool() const { return event != nullptr; }
    HANDLE handle() const { return event; }
    void set() const { SetEvent(event); }
    bool is_set() const { return WaitForSingleObject(event, 0) == WAIT_OBJECT_0; }

private:
    HANDLE event;
};

} // namespace nowstrip
