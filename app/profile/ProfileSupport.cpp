#include "app/profile/ProfileSupport.h"

#include "app/core/AppEnvironment.h"
#include "app/core/Localized.h"
#include "app/core/SessionManager.h"
#include "clients/Localization/Localization.h"
#include "platform/reactive/Empty.h"

namespace kestrova::profile_detail {

std::optional<UserProfile> signedInProfile() {
    const auto& sessionManager = AppEnvironment::current().sessionManager;
    return sessionManager->sessionSubject.value().state.profile();
}

reactive::AnyPublisher<UserProfile, reactive::Never> signedInProfiles() {
    const auto& sessionManager = AppEnvironment::current().sessionManager;
    return sessionManager->publisher.compactMap([](const Session& session) { return session.state.profile(); }).removeDuplicates();
}

void publishProfile(const UserProfile& profile) {
    const auto& sessionManager = AppEnvironment::current().sessionManager;
    sessionManager->sessionSubject.send(Session{Session::State::updated(profile), Session::Event::profileUpdated});
}

lumaform::AlertBannerViewModel technicalErrorBanner() {
    return lumaform::AlertBannerViewModel(localized("technical_error_message"), lumaform::AlertBannerType::error);
}

dispatch::AnyScheduler mainScheduler() { return AppEnvironment::current().scheduler; }

}  // namespace kestrova::profile_detail
