#include "app/core/SignedInProfile.h"

#include "app/core/AppEnvironment.h"
#include "app/core/SessionManager.h"

namespace kestrova {

std::optional<UserProfile> signedInProfile() {
    return AppEnvironment::current().sessionManager->sessionSubject.value().state.profile();
}

reactive::AnyPublisher<UserProfile, reactive::Never> signedInProfiles() {
    return AppEnvironment::current()
        .sessionManager->publisher.compactMap([](const Session& session) { return session.state.profile(); })
        .removeDuplicates();
}

void publishProfile(const UserProfile& profile) {
    AppEnvironment::current().sessionManager->sessionSubject.send(Session{Session::State::updated(profile), Session::Event::profileUpdated});
}

}  // namespace kestrova
