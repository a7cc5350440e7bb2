#include "app/resume/ResumeSupport.h"

#include <cstdint>
#include <map>
#include <memory>

#include "app/core/AppEnvironment.h"
#include "app/core/SessionManager.h"
#include "clients/Localization/Localization.h"

namespace kestrova::resume_detail {

std::string localize(const char* key) {
    const auto& localization = AppEnvironment::current().localization;
    return localization ? localization->localize(key, std::nullopt, {}) : std::string(key);
}

lumaform::AlertBannerViewModel errorBanner(const char* key) {
    return lumaform::AlertBannerViewModel(localize(key), lumaform::AlertBannerType::error);
}

std::optional<UserProfile> signedInProfile() {
    const auto& sessionManager = AppEnvironment::current().sessionManager;
    if (!sessionManager) return std::nullopt;
    return sessionManager->sessionSubject.value().state.profile();
}

void publishProfile(const UserProfile& profile) {
    const auto& sessionManager = AppEnvironment::current().sessionManager;
    if (!sessionManager) return;
    sessionManager->sessionSubject.send(Session{Session::State::updated(profile), Session::Event::profileUpdated});
}


}  // namespace kestrova::resume_detail
