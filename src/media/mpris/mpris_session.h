#pragma once

#include "media_service.h"

#include <QString>
#include <QVariant>

#include <memory>

namespace nowstrip {

class MprisBus;

// One player on the session bus, reached through its well-known name.
class MprisSession : public MediaSession {
public:
    MprisSession(std::shared_ptr<const MprisBus> bus, QString bus_name);

    Reply<std::string> app_id() override;
    Reply<int> playback_status() override;
    Reply<MediaProperties> media_properties() override;
    CallStatus send(Command command) override;

private:
    // The property's value; absent when the player does not have it or gives it the wrong type.
    Reply<QVariant> player_property(const QString& property) const;

    std::shared_ptr<const MprisBus> bus;
    QString bus_name;
};

} // namespace nowstrip
