#pragma once

#include "com_ref.h"
#include "winrt_abi.h"

#include <objbase.h>

#include <mutex>
#include <vector>

namespace nowstrip::fake {

// The handlers of one event of a fake object, called as the runtime calls them: on the thread
// that raises the event. With `marshal` it is as strict as COM about apartments: a handler is
// kept in the global interface table and taken out on the raising thread, so one that cannot be
// marshalled freely is reached there only through a proxy.
template <typename Handler> class FakeEvent {
public:
    explicit FakeEvent(bool marshal_handlers)
        : marshal(marshal_handlers) {}
    ~FakeEvent() {
        for (auto& entry : handlers)
            forget(entry);
    }
    FakeEvent(const FakeEvent&) = delete;
    FakeEvent& operator=(const FakeEvent&) = delete;

    HRESULT add(Handler* handler, EventRegistrationToken* token) {
        if (!handler || !token)
            return E_POINTER;
        Entry entry;
        if (marshal) {
            const auto table = interface_table();
            if (!table || FAILED(table->RegisterInterfaceInGlobal(
                              handler, winrt_abi::EventIids<Handler>::handler, &entry.cookie)))
                return E_FAIL;
        } else {
            handler->AddRef();
            entry.direct = ComRef<Handler>(handler);
        }
        std::lock_guard lock(mutex);
        entry.token = ++last_token;
        token->value = entry.token;
        handlers.push_back(std::move(entry));
        return S_OK;
    }

    HRESULT remove(EventRegistrationToken token) {
        Entry removed;
        {
            std::lock_guard lock(mutex);
            for (auto it = handlers.begin(); it != handlers.end(); ++it) {
                if (it->token == token.value) {
                    removed = std::move(*it);
                    handlers.erase(it);
                    break;
                }
            }
        }
        forget(removed);
        return S_OK;
    }

    // Calls every handler now subscribed, outside the lock, as the runtime does.
    template <typename Sender, typename Args> void raise(Sender* sender, Args* args) {
        std::vector<ComRef<Handler>> to_call;
        {
            std::lock_guard lock(mutex);
            for (const auto& entry : handlers) {
                if (!marshal) {
                    to_call.push_back(entry.direct);
                    continue;
                }
                Handler* taken = nullptr;
                const auto table = interface_table();
                if (table && SUCCEEDED(table->GetInterfaceFromGlobal(
                                 entry.cookie, winrt_abi::EventIids<Handler>::handler,
                                 reinterpret_cast<void**>(&taken))))
                    to_call.emplace_back(taken);
            }
        }
        for (const auto& handler : to_call)
            handler->Invoke(sender, args);
    }

private:
    struct Entry {
        INT64 token = 0;
        ComRef<Handler> direct;
        DWORD cookie = 0;
    };

    static ComRef<IGlobalInterfaceTable> interface_table() {
        ComRef<IGlobalInterfaceTable> table;
        CoCreateInstance(CLSID_StdGlobalInterfaceTable, nullptr, CLSCTX_INPROC_SERVER,
                         IID_IGlobalInterfaceTable, reinterpret_cast<void**>(table.put()));
        return table;
    }
    void forget(Entry& entry) {
        if (entry.cookie) {
            if (const auto table = interface_table())
                table->RevokeInterfaceFromGlobal(entry.cookie);
            entry.cookie = 0;
        }
        entry.direct.reset();
    }

    const bool marshal;
    std::mutex mutex;
    std::vector<Entry> handlers;
    INT64 last_token = 0;
};

} // namespace nowstrip::fake
