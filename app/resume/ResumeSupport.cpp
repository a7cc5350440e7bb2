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

namespace {

std::map<std::uint64_t, reactive::AnyCancellable>& keptRequests() {
    static std::map<std::uint64_t, reactive::AnyCancellable> requests;
    return requests;
}

}  // namespace

void keepUntilDone(reactive::AnyPublisher<UserProfile, UserProfileServiceError> request,
                   std::function<void(const UserProfile&)> onProfile, std::function<void(bool failed)> onEnd) {
    static std::uint64_t nextId = 0;
    const auto id = nextId++;
    auto ended = std::make_shared<bool>(false);
    const auto scheduler = AppEnvironment::current().scheduler;
    auto cancellable = request.receiveOn(scheduler).sink(
        [ended, id, scheduler, onEnd = std::move(onEnd)](const reactive::Completion<UserProfileServiceError>& completion) {
            *ended = true;
            if (onEnd) onEnd(completion.isFailure());
            scheduler.schedule([id] { keptRequests().erase(id); });
        },
        [onProfile = std::move(onProfile)](const UserProfile& profile) {
            if (onProfile) onProfile(profile);
        });
    if (!*ended) keptRequests().emplace(id, std::move(cancellable));
}

}  // namespace kestrova::resume_detail
