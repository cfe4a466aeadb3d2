#include "winrt_apartment.h"

#include <roapi.h>

namespace nowstrip {

WinrtApartment::WinrtApartment()
    : result(RoInitialize(RO_INIT_MULTITHREADED)) {}

WinrtApartment::~WinrtApartment() {
    // RPC_E_CHANGED_MODE did not take a reference on the apartment, so there is nothing to give
    // back for it.
    if (result == S_OK || result == S_FALSE)
        RoUninitialize();
}

} // namespace nowstrip
