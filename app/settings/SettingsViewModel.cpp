#include "app/settings/SettingsViewModel.h"

#include <atomic>
#include <limits>
#include <memory>

#include "AccountService/AccountService.h"
#include "Analytics/Analytics.h"
#include "Analytics/TrackingEvent.h"
#include "UserProfileService/UserProfileService.h"
#include "app/auth/WebSiteLinks.h"
#include "app/core/AppEnvironment.h"
#include "app/core/EndedByItsRead.h"
#include "app/core/KeptRequest.h"
#include "app/core/Localized.h"
#include "app/core/WritesOnTheirWay.h"
#include "app/ui/AlertPresenter.h"
#include "app/ui/AsyncContentView.h"
#include "app/ui/ErrorBanner.h"
#include "app/ui/SupportAddress.h"
#include "clients/Localization/Localization.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/lumaform/Design.h"
#include "platform/lumaform/Modifiers.h"
#include "platform/reactive/Fail.h"
#include "platform/views/Primitives.h"
#include "services/Services/Services.h"

namespace kestrova {

namespace {

foundation::URL pageURL(const char* path) {
    const auto text = webSitePage(path);
    if (auto url = foundation::URL::fromString(text)) return *url;
    return *foundation::URL::fromString("https://www.kestrova.com/");
}

}  // namespace

std::shared_ptr<SettingsViewModel> SettingsViewModel::make() {
    auto model = std::make_shared<SettingsViewModel>(Token{});
    std::weak_ptr<SettingsViewModel> weak = model;
    model->rubricSubject_
        .filter([](const SettingsRubric& rubric) { return rubric.kind() == SettingsRubric::Kind::deleteAccount; })
        .sink([weak](const SettingsRubric&) {
            auto self = weak.lock();
            if (!self) return;
            self->alertViewModel.set(AlertViewModel{
                localized("delete_account_confirmation_pop_up_title"), localized("delete_account_confirmation_pop_up_body"),
                AlertButtonViewModel::cancel(localized("button_cancel_title")),
                AlertButtonViewModel::destructive(localized("delete_account_confirmation_pop_up_delete_button_title"), [weak] {
                    if (auto model = weak.lock()) model->deleteAccount();
                })});
        })
        .store(model->cancellables_);
    return model;
}

SettingsViewModel::SettingsViewModel(Token)
    : isLoading(*this, false),
      alertViewModel(*this, std::nullopt),
      alertBannerViewModel(*this, std::nullopt),
      title(localized("settings_view_title")),
      logoutButtonTitle(localized("settings_log_out_button_title")),
      navigation(rubricSubject_
                     .filter([](const SettingsRubric& rubric) { return rubric.kind() != SettingsRubric::Kind::deleteAccount; })
                     .eraseToAnyPublisher()) {
    for (auto rubric : {SettingsRubric::termsOfUse(pageURL("/about/terms-for-members")),
                        SettingsRubric::confidentialityPolicy(pageURL("/about/privacy-policy")), SettingsRubric::privacy(),
                        SettingsRubric::contactUs(supportEmailAddress()), SettingsRubric::deleteAccount()}) {
        rubricItems.emplace_back(std::move(rubric), rubricSubject_);
    }
}

void SettingsViewModel::deleteAccount() {
    if (isLoading.get()) return;
    alertBannerViewModel.set(std::nullopt);
    isLoading.set(true);
    const auto& env = AppEnvironment::current();
    env.analytics->track(TrackingEvent::deleteAccount());
    if (!env.services->account.deleteProfile) environmentFieldMissing("services.account.deleteProfile");
    auto request = env.services->account.deleteProfile();
    std::weak_ptr<SettingsViewModel> weak = weak_from_this();
    // What becomes of the deletion, answered or read back: done, she leaves as after any deletion;
    // refused, she is told (by this screen, else by the registry where she is); neither known, the registry tells her so and she stays.
    auto ended = [weak](bool refused, bool known) {
        if (auto self = weak.lock()) {
            self->isLoading.set(false);
            if (refused) self->alertBannerViewModel.set(technicalErrorBanner());
        }
        // Her account is gone: her session ends at once, as when any call finds the account gone.
        if (!refused && known) foundation::NotificationCenter::defaultCenter().post("logout", nullptr, {{"account_deleted", true}});
    };
    // A lost answer is read back from the account: a profile read that finds no account means the
    // deletion was done, one that finds her profile that it was not.
    auto& writes = WritesOnTheirWay::shared();
    const auto entry = writes.made(
        WriteKind::accountDeletion, currentSession(),
        WritesOnTheirWay::Telling::byScreen("refused_account_deletion_message", "SettingsViewModel", "Account deletion", weak),
        nullptr, [](std::function<void(WritesOnTheirWay::ReadShows)> shows) {
        using ReadShows = WritesOnTheirWay::ReadShows;
        const auto& services = AppEnvironment::current().services;
        if (!services->userProfile.getProfile) environmentFieldMissing("services.userProfile.getProfile");
        auto gone = std::make_shared<std::atomic<bool>>(false);
        keepUntilDone<UserProfile, UserProfileServiceError>(
            services->userProfile.getProfile().mapError([gone](const UserProfileServiceError& error) {
                gone->store(error.isNotFound());
                return error;
            }),
            nullptr,
            [shows, gone](bool failed) {
                if (!failed) return shows(ReadShows::notDone);
                shows(gone->load() ? ReadShows::done : ReadShows::unknown);
            },
            KeptAs::read());
    });
    // Kept to its end: a deletion the server may already have done must still log the student out.
    // Sent again after a lost answer, under the session of an account the first try deleted, it is
    // answered "not found" (a 401 there would be a session to refresh, and it is gone): that repeat
    // settles it as done. A first try answered so is refused like any other answer.
    // No try answered: ended once its read settled it, as done or still unknown (never refused).
    auto end = endedByItsRead(entry, [ended](KeptEnd end) { ended(end.failed && !end.outcomeUnknown, !end.outcomeUnknown); });
    keepUntilDone<reactive::Unit, AccountServiceError>(request, nullptr, std::move(end.onEnd), std::move(end.as).deletion());
}

void SettingsViewModel::logout() const { foundation::NotificationCenter::defaultCenter().post("logout"); }

void SettingsViewModel::trackScreenViewed() const {
    const auto& analytics = AppEnvironment::current().analytics;
    analytics->track(TrackingEvent::screenViewed("settings", std::nullopt, std::nullopt));
}

}  // namespace kestrova
