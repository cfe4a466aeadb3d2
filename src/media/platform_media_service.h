#pragma once

#include "media_service.h"

#include <memory>

namespace nowstrip {

// The media-session service of the platform this program was built for (MPRIS on the D-Bus
// session bus on Linux, the system media transport controls on Windows). Whether it is available
// is settled here, once.
std::unique_ptr<MediaService> make_platform_media_service();

} // namespace nowstrip
