#include "services/Services/Services.h"

#include "platform/foundation/Locale.h"

namespace kestrova {

Services Services::make(const Network& network, const Monitoring& monitoring, const FileClient& fileClient,
                        const KeychainClient& keychain) {
    // One after the other in field order: each live factory starts its client's own captured state.
    auto jobs = JobService::live(network, monitoring, fileClient);
    auto googlePlace = GooglePlaceService::live(network, foundation::Locale::autoupdatingCurrent(), monitoring);
    auto userProfile = UserProfileService::live(network, monitoring, fileClient, keychain);
    auto organizations = OrganizationsService::live(network, monitoring);
    auto event = EventService::live(network, monitoring);
    auto account = AccountService::live(network, monitoring, keychain);
    auto config = ConfigService::live(network);
    return Services{std::move(jobs),  std::move(googlePlace), std::move(userProfile), std::move(organizations),
                    std::move(event), std::move(account),     std::move(config)};
}

}  // namespace kestrova
