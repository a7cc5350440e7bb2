#pragma once
// Config service: app version check, geo-IP country code and push token registration.
#include <functional>
#include <optional>
#include <string>

#include "NetworkKit/ConfigRecords.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/Never.h"
#include "platform/reactive/Result.h"
#include "platform/reactive/Unit.h"

namespace kestrova {

struct Network;

struct ConfigService {
    using VersionStatus = ConfigResponse::VersionStatus;

    // The country code of the last Config answer; never sends a request.
    std::function<std::optional<std::string>()> getCountryIsoCode;
    // Never fails: any failure reads as up to date, leaving the stored country code alone.
    std::function<reactive::AnyPublisher<VersionStatus, reactive::Never>(const ConfigForm&)> config;
    std::function<reactive::AnyPublisher<reactive::Unit, SavePushTokenError>(const SavePushTokenForm&)> savePushToken;

    // Values arrive on the network's response queue.
    static ConfigService live(const Network& network);
    // Publishes the given results at once, whatever the argument.
    static ConfigService mock(std::optional<std::string> countryIsoCode, VersionStatus config,
                              reactive::Result<reactive::Unit, SavePushTokenError> savePushToken);
};

}  // namespace kestrova
