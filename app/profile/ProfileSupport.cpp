#include "app/profile/ProfileSupport.h"

#include "app/core/AppEnvironment.h"
#include "app/core/SessionManager.h"
#include "clients/Localization/Localization.h"
#include "platform/reactive/Empty.h"

namespace kestrova::profile_detail {

namespace {

// The requests on their way, by number; touched on the main queue only.
std::map<std::uint64_t, reactive::AnyCancellable>& keptRequests() {
    static std::map<std::uint64_t, reactive::AnyCancellable> requests;
    return requests;
}

}  // namespace

std::string localize(const char* key, std::optional<std::int64_t> count, const std::map<std::string, std::string>& substitutions) {
    const auto& localization = AppEnvironment::current().localization;
    return localization ? localization->localize(key, count, substitutions) : std::string(key);
}

std::optional<UserProfile> signedInProfile() {
    const auto& sessionManager = AppEnvironment::current().sessionManager;
    if (!sessionManager) return std::nullopt;
    return sessionManager->sessionSubject.value().state.profile();
}

reactive::AnyPublisher<UserProfile, reactive::Never> signedInProfiles() {
    const auto& sessionManager = AppEnvironment::current().sessionManager;
    if (!sessionManager) return reactive::Empty<UserProfile>();
    return sessionManager->publisher.compactMap([](const Session& session) { return session.state.profile(); }).removeDuplicates();
}

void publishProfile(const UserProfile& profile) {
    const auto& sessionManager = AppEnvironment::current().sessionManager;
    if (!sessionManager) return;
    sessionManager->sessionSubject.send(Session{Session::State::updated(profile), Session::Event::profileUpdated});
}

lumaform::AlertBannerViewModel technicalErrorBanner() {
    return lumaform::AlertBannerViewModel(localize("technical_error_message"), lumaform::AlertBannerType::error);
}

std::uint64_t keepRequest(reactive::AnyCancellable cancellable) {
    static std::uint64_t nextId = 0;
    const auto id = nextId++;
    keptRequests().emplace(id, std::move(cancellable));
    return id;
}

void releaseRequest(std::uint64_t id) { keptRequests().erase(id); }

void releaseRequestLater(std::uint64_t id) {
    // Released once the handler that asks for it has returned, never inside it.
    mainScheduler().schedule([id] { releaseRequest(id); });
}

dispatch::AnyScheduler mainScheduler() { return AppEnvironment::current().scheduler; }

}  // namespace kestrova::profile_detail
