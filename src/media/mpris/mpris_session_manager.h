#pragma once

#include "media_service.h"

#include <memory>

namespace nowstrip {

class MprisBus;

// The players on one private bus connection, listed oldest connection first.
class MprisSessionManager : public SessionManager {
public:
    explicit MprisSessionManager(std::shared_ptr<const MprisBus> bus);

    Reply<SessionList> sessions() override;

private:
    std::shared_ptr<const MprisBus> bus;
};

} // namespace nowstrip
