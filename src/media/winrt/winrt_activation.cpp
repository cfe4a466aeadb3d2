/*
 * Fetches the session manager's class factory by its runtime class name, giving a null reference
 * when a step fails.
 */
#include "winrt_activation.h"

namespace nowstrip {

using namespace winrt_abi;

ComRef<ISessionManagerStatics> manager_statics() {
    ComRef<ISessionManagerStatics> statics;
    HSTRING_HEADER header;
    HSTRING class_name = nullptr;
    // The string borrows MANAGER_CLASS and `header`, so it needs no freeing but must not outlive
    // them.
    if (FAILED(WindowsCreateStringReference(MANAGER_CLASS, ARRAYSIZE(MANAGER_CLASS) - 1, &header,
                                            &class_name)))
        return statics;
    if (FAILED(RoGetActivationFactory(class_name, IID_MANAGER_STATICS,
                                      reinterpret_cast<void**>(statics.put()))))
        statics.reset();
    return statics;
}

} // namespace nowstrip
