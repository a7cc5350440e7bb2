#pragma once
// The app's seven service clients in one value, all built over one network client; the
// application environment builds it once and every screen reaches a service through it. Each
// field can be read and replaced; the container keeps no state of its own.
#include "AccountService/AccountService.h"
#include "EventService/EventService.h"
#include "JobService/JobService.h"
#include "NetworkKit/ConfigService.h"
#include "NetworkKit/Network.h"
#include "UserProfileService/UserProfileService.h"
#include "clients/FileClient/FileClient.h"
#include "clients/KeychainClient/KeychainClient.h"
#include "monitoring/Monitoring.h"
#include "services/GooglePlaceService/GooglePlaceService.h"
#include "services/OrganizationsService/OrganizationsService.h"

namespace kestrova {

struct Services {
    JobService jobs;
    GooglePlaceService googlePlace;
    UserProfileService userProfile;
    OrganizationsService organizations;
    EventService event;
    AccountService account;
    ConfigService config;

    // Sends nothing itself. The profile and account clients share the keychain client.
    static Services make(const Network& network, const Monitoring& monitoring, const FileClient& fileClient,
                         const KeychainClient& keychain);
};

}  // namespace kestrova
