/*
 * Holds the current session and passes its changes on. A send compares the new session with the
 * one in force, ends the request epoch at a logout or when a signed-in student's session gives way
 * to anything but her own profile change, then publishes. The share extension's record takes a
 * longer path: removed and decoded on a background queue, matched to the signed-in student on the
 * main queue, then followed by a profile read from the server.
 */
#include "app/core/SessionManager.h"

#include <stdexcept>

#include "NetworkKit/SessionEpoch.h"
#include "UserProfileService/ProfileHandOver.h"
#include "app/core/AppEnvironment.h"
#include "app/core/SignedInProfile.h"
#include "monitoring/Monitoring.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/logging/Labelled.h"

namespace kestrova {

void SessionSubject::send(Session session) const {
    dispatch::requireMainThread("SessionManager::sessionSubject.send");
    // Read before the base send replaces it. From notDetermined to a signed-in profile the epoch
    // goes on; from notDetermined to loggedOut it ends.
    const Session before = value();
    if (!keepsItsStudent(before, session)) {
        ownerChanges_->fetch_add(1);
        // The launch's first answer takes nobody's place: a refresh it started is the student's.
        if (before.state.profile() || session.state.kind() == Session::State::Kind::loggedOut) {
            SessionEpoch::shared()->end();
        }
    }
    // Last, so that subscribers hear the new session only once the old epoch has ended.
    CurrentValueSubject::send(std::move(session));
}

SessionManager::SessionManager(KeychainClient tokenKeychainAccessor)
    : sessionSubject(Session{Session::State::notDetermined(), Session::Event::initialisation}),
      tokenKeychainAccessor(std::move(tokenKeychainAccessor)),
      sharedUserDefaults(foundation::UserDefaults::suite(kSharedSuiteName)),
      handOverQueue(dispatch::DispatchQueue::global(dispatch::QoS::utility)) {
    // Set in the body because publisher is declared before sessionSubject, which does not exist
    // yet when publisher is initialised.
    publisher = sessionSubject.eraseToAnyPublisher();
}

void SessionManager::didLogout() {
    // Sent before the clear: it ends the epoch, so a token refresh still running cannot store a
    // token after the clear.
    sessionSubject.send(Session{Session::State::loggedOut(), Session::Event::logout});
    const auto cleared = tokenKeychainAccessor.clearToken();
    if (cleared.isSuccess()) return;
    const auto& monitoring = AppEnvironment::current().monitoring;
    if (!monitoring->logger.isEnabled(logging::Level::error)) return;
    logging::labelled(monitoring->logger, "SessionManager").error("Clear token failed", {{"error", cleared.error().what()}});
}

void SessionManager::updateProfileFromSharedDefaults() {
    std::weak_ptr<SessionManager> weak = weak_from_this();
    handOverQueue.async([weak] {
        auto self = weak.lock();
        if (!self || !self->sharedUserDefaults) return;
        const auto stored = self->sharedUserDefaults->takeObject(kUserProfileKey);
        const auto* data = stored ? stored->get<foundation::Data>() : nullptr;
        if (!data) return;
        auto record = ProfileHandOver::decode(*data);
        if (!record) return;  // unreadable: the record is gone, nothing is said
        self.reset();
        dispatch::DispatchQueue::main().async([weak, record = std::move(*record)] {
            auto manager = weak.lock();
            if (!manager) return;
            // Read here, not on the background queue: sessions change on the main queue only, so
            // none can slip in between this check and the read-back.
            const Session current = manager->sessionSubject.value();
            const auto& signedIn = current.state.profile();
            if (!signedIn || signedIn->userId != record.profile.userId) return;
            readProfileBack();
        });
    });
}

void SessionManager::startReadingHandOvers() {
    dispatch::requireMainThread("SessionManager::startReadingHandOvers");
    // Watched before the read: a record written in between is read by one or the other.
    if (!handOverObservation) {
        std::weak_ptr<SessionManager> weak = weak_from_this();
        // The handler holds the manager weakly, since the manager owns the observation.
        handOverObservation = foundation::SharedNotificationCenter::observe(
            kProfileHandOverNotification, dispatch::DispatchQueue::main(), [weak] {
                if (auto manager = weak.lock()) manager->updateProfileFromSharedDefaults();
            });
    }
    updateProfileFromSharedDefaults();
}

// A read already queued still runs to its end.
void SessionManager::stopReadingHandOvers() {
    dispatch::requireMainThread("SessionManager::stopReadingHandOvers");
    handOverObservation.reset();
}

UserProfile SessionManager::currentUserProfile() const {
    auto session = sessionSubject.value();
    if (!session.state.profile()) throw std::logic_error("User Profile not available");
    return *session.state.profile();
}

}  // namespace kestrova
