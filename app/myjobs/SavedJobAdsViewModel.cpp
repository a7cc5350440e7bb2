#include "app/myjobs/SavedJobAdsViewModel.h"

#include <algorithm>
#include <utility>

#include "JobService/JobService.h"
#include "app/core/AppEnvironment.h"
#include "app/core/Localized.h"
#include "app/jobs/JobAdCardViewModel.h"
#include "app/jobs/JobAdSaveManager.h"
#include "app/ui/ErrorBanner.h"
#include "clients/Localization/Localization.h"
#include "platform/views/Style.h"
#include "services/Services/Services.h"

namespace kestrova {

namespace {

using SaveKind = JobAdSaveManager::Action::Kind;

foundation::UUID cardJobId(const SavedJobAdsViewModel::Card& card) { return card->id(); }

}  // namespace

bool operator==(const SavedJobAdsViewModel::State& a, const SavedJobAdsViewModel::State& b) {
    if (a.kind() != b.kind()) return false;
    switch (a.kind()) {
        case SavedJobAdsViewModel::State::Kind::loading: {
            const auto& left = *a.placeholders();
            const auto& right = *b.placeholders();
            if (left.size() != right.size()) return false;
            for (std::size_t i = 0; i < left.size(); ++i) {
                if (cardJobId(left[i]) != cardJobId(right[i])) return false;
            }
            return true;
        }
        case SavedJobAdsViewModel::State::Kind::content:
            return **a.list() == **b.list();
        case SavedJobAdsViewModel::State::Kind::error:
            return *a.banner() == *b.banner();
        case SavedJobAdsViewModel::State::Kind::emptyJob:
            return **a.empty() == **b.empty();
    }
    return false;
}

SavedJobAdsViewModel::State SavedJobAdsViewModel::placeholders() {
    std::vector<Card> cards;
    for (std::size_t i = 0; i < placeholderCount; ++i) cards.push_back(JobAdCardViewModel::placeholder());
    return State::loading(std::move(cards));
}

SavedJobAdsViewModel::SavedJobAdsViewModel(std::shared_ptr<JobAdSaveManager> manager)
    : state(*this, placeholders()), jobadSaveManager(std::move(manager)) {
    presentJobDetails = presentDetailsSubject.map([](const JobAdModel& jobAd) {
        return JobDetailsData{jobAd, JobDetailsDisplayContext::saved};
    });
    if (!jobadSaveManager) return;
    // Results arrive on the sender's thread (the main one) and are applied at once, animated so
    // that a leaving row fades. The subscription ends with this model.
    jobadSaveManager->actionResult
        .sink([this](const JobAdSaveManager::ActionResult& result) {
            views::withAnimation(views::Animation::defaultAnimation(), [&] {
                const auto kind = result.action.kind();
                if (result.kind == JobAdSaveManager::ActionResult::Kind::failure) {
                    using Context = TrackingEvent::JobScreenContext;
                    const auto madeHere = result.action == JobAdSaveManager::Action::unsave(Context::of(Context::Case::saved));
                    if (kind != SaveKind::save) refused(result.jobAd.id, madeHere, result.isSaved());
                    return;
                }
                if (kind == SaveKind::save) {
                    shouldReload = true;
                } else {
                    didUnsave(result.jobAd.id);
                }
            });
        })
        .store(cancellables);
    // The unsaves made in this list are told here while it is up.
    jobadSaveManager
        ->tellsFailures([](const JobAdSaveManager::ActionResult& result) {
            using Context = TrackingEvent::JobScreenContext;
            return result.action == JobAdSaveManager::Action::unsave(Context::of(Context::Case::saved));
        })
        .store(cancellables);
    // A list asked for while a save was on its way may lack the job: once the server has taken the
    // save, the list it gives holds it, so a list already asked for is asked for again. Only once
    // the ad's last action has its answer: an unsave behind the save would still be on its way.
    jobadSaveManager->answered
        .filter([](const JobAdSaveManager::ActionResult& result) {
            return result.kind == JobAdSaveManager::ActionResult::Kind::success;
        })
        .sink([this](const JobAdSaveManager::ActionResult& result) {
            if (result.action.kind() != SaveKind::save) {
                // Its row left at the action already, unless the list was read while its outcome
                // was still unknown and the server still listed it: it leaves now.
                views::withAnimation(views::Animation::defaultAnimation(), [&] { didUnsave(result.jobAd.id); });
                return;
            }
            if (!firstPageAsked_) return;
            shouldReload = false;
            loadFirstPage();
        })
        .store(cancellables);
}

void SavedJobAdsViewModel::refused(const foundation::UUID& jobAdId, bool madeHere, bool stillSaved) {
    if (madeHere) {
        snackbarViewModel.set(SnackbarViewModel{SnackbarViewModel::SnackbarType::negativeInformation,
                                                localized("job_details_snackbar_unsave_failure_message")});
    }
    // An earlier action of the ad may have left it unsaved after all: then the row stays away.
    if (!stillSaved) {
        taken_.erase(jobAdId);
        return;
    }
    putBack(jobAdId);
    // The row it took away at once belongs to the list: the server's list shows it again, now
    // when a list was asked for (on screen or not), else on the first appearance.
    if (!firstPageAsked_) {
        shouldReload = true;
        return;
    }
    shouldReload = false;
    loadFirstPage();
}

void SavedJobAdsViewModel::putBack(const foundation::UUID& jobAdId) {
    const auto found = taken_.find(jobAdId);
    if (found == taken_.end()) return;
    const auto taken = std::move(found->second);
    taken_.erase(found);
    const auto* shown = state.get().list();
    if (!shown || *shown != taken.list.lock()) return;
    auto rows = (*shown)->content.get();
    if (rows.insert(taken.index, taken.item)) (*shown)->content.set(std::move(rows));
}

void SavedJobAdsViewModel::didUnsave(const foundation::UUID& jobAdId) {
    const auto* shown = state.get().list();
    if (!shown) return;
    const auto list = *shown;
    using Item = SavedJobAdsListViewModel::ContentItem;
    auto rest = list->content.get();
    for (std::size_t index = 0; index < rest.size(); ++index) {
        if (rest[index].jobAdId() == jobAdId) taken_.insert_or_assign(jobAdId, TakenRow{list, index, rest[index]});
    }
    if (rest.removeAll([&](const Item& item) { return item.jobAdId() == jobAdId; }) == 0) return;
    const bool jobsLeft = std::any_of(rest.begin(), rest.end(), [](const Item& item) { return item.job() != nullptr; });
    if (jobsLeft) {
        list->content.set(std::move(rest));
        return;
    }
    // The last listed job left. When the server has more (a loader row was there), the list is
    // not empty: load its first page rather than claim there is nothing saved.
    const bool moreOnServer = !rest.empty();
    if (moreOnServer) {
        shouldReload = false;
        state.set(placeholders());
        loadFirstPage();
        return;
    }
    state.set(State::emptyJob(std::make_shared<EmptySavedJobAdsViewModel>()));
}

void SavedJobAdsViewModel::reloadIfNeeded() {
    // Her saves and unsaves whose outcome was left unknown are read again: one the server has
    // carried out since reloads the list once read.
    if (jobadSaveManager) jobadSaveManager->readAgainAllUnknown();
    switch (state.get().kind()) {
        case State::Kind::content:
            if (!shouldReload) return;
            break;
        case State::Kind::loading:
        case State::Kind::error:
            state.set(placeholders());
            break;
        case State::Kind::emptyJob:
            break;
    }
    shouldReload = false;
    loadFirstPage();
}

void SavedJobAdsViewModel::loadFirstPage() {
    const auto& env = AppEnvironment::current();
    using Outcome = reactive::Result<SavedJobAds, JobServiceError>;
    firstPageAsked_ = true;
    // Replacing the request cancels the one in flight; it ends with this model.
    requestCancellable = env.services->jobs.listSavedJobs(std::nullopt)
                             .receiveOn(env.scheduler)
                             .map([](const SavedJobAds& page) { return Outcome::success(page); })
                             .catchError([](const JobServiceError& error) { return reactive::Just<Outcome>(Outcome::failure(error)); })
                             .sink([this](const Outcome& outcome) { apply(outcome); });
}

void SavedJobAdsViewModel::apply(const reactive::Result<SavedJobAds, JobServiceError>& result) {
    if (result.isFailure()) {
        state.set(State::error(errorBannerFor("load_job_offers_error_message")));
        return;
    }
    const auto& page = result.value();
    taken_.clear();
    auto list = std::make_shared<SavedJobAdsListViewModel>(jobadSaveManager, presentDetailsSubject);
    list->append(page);
    using Item = SavedJobAdsListViewModel::ContentItem;
    const auto rows = list->content.get();
    if (std::none_of(rows.begin(), rows.end(), [](const Item& item) { return item.job() != nullptr; })) {
        state.set(State::emptyJob(std::make_shared<EmptySavedJobAdsViewModel>()));
        return;
    }
    state.set(State::content(std::move(list)));
}

}  // namespace kestrova
