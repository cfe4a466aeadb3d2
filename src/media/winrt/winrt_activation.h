#pragma once

#include "com_ref.h"
#include "winrt_abi.h"

namespace nowstrip {

// The session manager's class factory, or null when the class cannot be activated. The runtime
// must be initialised on the calling thread.
ComRef<winrt_abi::ISessionManagerStatics> manager_statics();

} // namespace nowstrip
