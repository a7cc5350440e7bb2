#include "app/core/SignedInProfile.h"

#include "app/core/AppEnvironment.h"
#include "app/core/SessionManager.h"
#include "monitoring/Monitoring.h"
#include "platform/logging/Labelled.h"

namespace kestrova {

std::optional<UserProfile> signedInProfile() {
    return AppEnvironment::current().sessionManager->sessionSubject.value().state.profile();
}

reactive::AnyPublisher<UserProfile, reactive::Never> signedInProfiles() {
    return AppEnvironment::current()
        .sessionManager->publisher.compactMap([](const Session& session) { return session.state.profile(); })
        .removeDuplicates();
}

SessionOwner sessionOwner() {
    const auto& subject = AppEnvironment::current().sessionManager->sessionSubject;
    const Session session = subject.value();
    const auto& profile = session.state.profile();
    return SessionOwner{profile ? std::optional(profile->userId) : std::nullopt, subject.ownerChanges()};
}

bool publishProfile(const UserProfile& profile, const SessionOwner& sender) {
    const auto& env = AppEnvironment::current();
    // Nobody was signed in when it was sent, or the session changed hands since: the answer
    // belongs to a session that is over, and would sign in a profile without its token or show
    // one student's profile to another.
    if (!sender.userId || sessionOwner() != sender) {
        const auto& logger = env.monitoring->logger;
        if (logger.isEnabled(logging::Level::notice)) {
            logging::labelled(logger, "SignedInProfile")
                .notice("Answered profile dropped: the session changed since its request was sent",
                        {{"userId", profile.userId.uuidString()}});
        }
        return false;
    }
    env.sessionManager->sessionSubject.send(Session{Session::State::updated(profile), Session::Event::profileUpdated});
    return true;
}

}  // namespace kestrova
