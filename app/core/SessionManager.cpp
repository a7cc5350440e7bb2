#include "app/core/SessionManager.h"

#include <stdexcept>

#include "NetworkKit/Network.h"
#include "app/core/AppEnvironment.h"
#include "monitoring/Monitoring.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/logging/Labelled.h"

namespace kestrova {

SessionManager::SessionManager(KeychainClient tokenKeychainAccessor)
    : sessionSubject(Session{Session::State::notDetermined(), Session::Event::initialisation}),
      tokenKeychainAccessor(std::move(tokenKeychainAccessor)),
      sharedUserDefaults(foundation::UserDefaults::suite(kSharedSuiteName)),
      handOverQueue(dispatch::DispatchQueue::global(dispatch::QoS::utility)) {
    publisher = sessionSubject.eraseToAnyPublisher();
}

void SessionManager::didLogout() {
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
        const auto record = self->sharedUserDefaults->takeObject(kUserProfileKey);
        const auto* data = record ? record->get<foundation::Data>() : nullptr;
        if (!data) return;
        std::optional<UserProfile> profile;
        try {
            profile = Network::sharedDecoder().decode<UserProfile>(*data);  // snake_case keys, ISO-8601 dates
        } catch (const std::exception&) {
            return;  // unreadable: the record is gone, nothing is said
        }
        self.reset();
        dispatch::DispatchQueue::main().async([weak, profile = std::move(*profile)] {
            auto manager = weak.lock();
            if (!manager) return;
            const Session current = manager->sessionSubject.value();
            const auto& signedIn = current.state.profile();
            if (!signedIn || signedIn->userId != profile.userId) return;
            manager->sessionSubject.send(Session{Session::State::updated(profile), Session::Event::profileUpdated});
        });
    });
}

UserProfile SessionManager::currentUserProfile() const {
    auto session = sessionSubject.value();
    if (!session.state.profile()) throw std::logic_error("User Profile not available");
    return *session.state.profile();
}

}  // namespace kestrova
