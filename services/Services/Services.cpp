#include "services/Services/Services.h"

#include "platform/foundation/Locale.h"

namespace kestrova {

Services Services::make(const Network& network, const Monitoring& monitoring, const FileClient& fileClient,
                        const KeychainClient& keychain) {
    // A braced list is evaluated in field order, so the clients start one after the other.
    return Services{JobService::live(network, monitoring, fileClient),
                    GooglePlaceService::live(network, foundation::Locale::autoupdatingCurrent(), monitoring),
                    UserProfileService::live(network, monitoring, fileClient, keychain),
                    OrganizationsService::live(network, monitoring),
                    EventService::live(network, monitoring),
                    AccountService::live(network, monitoring, keychain),
                    ConfigService::live(network)};
}

}  // namespace kestrova
