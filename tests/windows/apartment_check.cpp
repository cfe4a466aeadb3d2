// Uses the backend as the overlay does: the main thread is single-threaded first (as Qt makes the
// GUI thread) and sends a command, while a second thread polls in the multithreaded apartment.
// Prints what each thread saw; exit code 0 only when both got through.

#include "platform_media_service.h"
#include "session_selection.h"

#include <objbase.h>

#include <cstdio>
#include <optional>
#include <string>
#include <thread>

using namespace nowstrip;

namespace {

// The selected session's title, as one tick of the poller reads it.
std::optional<std::string> poll_once(MediaService& service) {
    auto manager = service.request_manager();
    auto session = manager ? select_session(*manager) : nullptr;
    if (!session)
        return std::nullopt;
    const auto properties = session->media_properties();
    if (properties.status != CallStatus::ok)
        return std::nullopt;
    return properties.value.title;
}

} // namespace

int main() {
    const HRESULT sta = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (FAILED(sta)) {
        std::printf("could not enter a single-threaded apartment\n");
        return 1;
    }
    bool passed = false;
    {
        auto service = make_platform_media_service();
        if (!service->available()) {
            std::printf("service unavailable\n");
            return 2;
        }

        std::optional<std::string> polled;
        std::thread poller([&] { polled = poll_once(*service); });

        auto manager = service->request_manager();
        auto session = manager ? select_session(*manager) : nullptr;
        const bool sent = session && session->send(Command::play) == CallStatus::ok;
        poller.join();

        std::printf("gui thread\t%s\n", sent ? "sent play" : "failed");
        std::printf("poller thread\t%s\n", polled ? polled->c_str() : "failed");
        passed = sent && polled;
    }
    CoUninitialize();
    return passed ? 0 : 4;
}
