#include "app/core/SignedInProfile.h"

#include "app/core/AppEnvironment.h"
#include "app/core/KeptRequest.h"
#include "app/core/SessionManager.h"
#include "monitoring/Monitoring.h"
#include "platform/logging/Labelled.h"
#include "services/Services/Services.h"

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
    return SessionOwner{profile ? std::optional(profile->userId) : std::nullopt, subject.ownerChanges(),
                        subject.profileOrder().tick()};
}

namespace {

// Nobody was signed in when it was sent, or the session changed hands since: the answer belongs to
// a session that is over, and would sign in a profile without its token or show one student's
// profile to another.
bool belongsToSession(const UserProfile& profile, const SessionOwner& sender) {
    if (sender.userId && sessionOwner().sameHand(sender)) return true;
    const auto& logger = AppEnvironment::current().monitoring->logger;
    if (logger.isEnabled(logging::Level::notice)) {
        logging::labelled(logger, "SignedInProfile")
            .notice("Answered profile dropped: the session changed since its request was sent",
                    {{"userId", profile.userId.uuidString()}});
    }
    return false;
}

void send(const UserProfile& profile) {
    AppEnvironment::current().sessionManager->sessionSubject.send(
        Session{Session::State::updated(profile), Session::Event::profileUpdated});
}

}  // namespace

bool publishProfile(const UserProfile& profile, const SessionOwner& sender) {
    if (!belongsToSession(profile, sender)) return false;
    auto& order = AppEnvironment::current().sessionManager->sessionSubject.profileOrder();
    if (sender.sentAt < order.readBackArrivedAt) {
        readProfileBack();
        return true;
    }
    send(profile);
    order.answerArrivedAt = order.tick();
    return true;
}

void readProfileBack() {
    const auto& env = AppEnvironment::current();
    if (!env.services->userProfile.getProfile) environmentFieldMissing("services.userProfile.getProfile");
    const SessionOwner sender = sessionOwner();
    if (!sender.userId) return;
    env.sessionManager->sessionSubject.profileOrder().readBackSentAt = sender.sentAt;
    keepUntilDone(
        env.services->userProfile.getProfile(),
        [sender](const UserProfile& profile) {
            if (!belongsToSession(profile, sender)) return;
            auto& order = AppEnvironment::current().sessionManager->sessionSubject.profileOrder();
            if (order.readBackSentAt != sender.sentAt) return;  // a later read-back is on its way
            if (sender.sentAt < order.answerArrivedAt) return readProfileBack();
            send(profile);
            order.readBackArrivedAt = order.tick();
        },
        {});
}

}  // namespace kestrova
