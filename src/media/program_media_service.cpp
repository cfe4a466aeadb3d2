/*
 * Makes the platform's media service on the first call and shares it afterwards.
 */
#include "program_media_service.h"

#include "platform_media_service.h"

namespace nowstrip {

std::shared_ptr<MediaService> program_media_service() {
    static const std::shared_ptr<MediaService> service = make_platform_media_service();
    return service;
}

} // namespace nowstrip
