#include "app/resume/ResumeSupport.h"

#include <cstdint>
#include <map>
#include <memory>

#include "app/core/AppEnvironment.h"
#include "app/core/Localized.h"
#include "app/core/SessionManager.h"
#include "clients/Localization/Localization.h"

namespace kestrova::resume_detail {

lumaform::AlertBannerViewModel errorBanner(const char* key) {
    return lumaform::AlertBannerViewModel(localized(key), lumaform::AlertBannerType::error);
}

std::optional<UserProfile> signedInProfile() {
    const auto& sessionManager = AppEnvironment::current().sessionManager;
    return sessionManager->sessionSubject.value().state.profile();
}

void publishProfile(const UserProfile& profile) {
    const auto& sessionManager = AppEnvironment::current().sessionManager;
    sessionManager->sessionSubject.send(Session{Session::State::updated(profile), Session::Event::profileUpdated});
}

}  // namespace kestrova::resume_detail
