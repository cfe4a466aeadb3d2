#pragma once

#include "media_service.h"

#include <memory>

namespace nowstrip {

// The program's one media-session service, made on the first call. main calls this before the
// application object exists, so that availability is settled at start.
std::shared_ptr<MediaService> program_media_service();

} // namespace nowstrip
