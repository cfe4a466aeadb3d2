#pragma once

#include <windows.h>

namespace nowstrip {

// Keeps the Windows Runtime initialised on the constructing thread for as long as it lives. Asks
// for the multithreaded apartment; a thread that is already single-threaded (a Qt GUI thread is)
// is used as it is. Every platform object we hold keeps one of these, so the runtime stays up on
// its thread until the last object is gone. Must be destroyed on the thread that made it.
class WinrtApartment {
public:
    WinrtApartment();
    ~WinrtApartment();
    WinrtApartment(const WinrtApartment&) = delete;
    WinrtApartment& operator=(const WinrtApartment&) = delete;

    // False when the runtime could not be initialised at all on this thread.
    bool ready() const {
        return result == S_OK || result == S_FALSE || result == RPC_E_CHANGED_MODE;
    }

private:
    HRESULT result;
};

} // namespace nowstrip
