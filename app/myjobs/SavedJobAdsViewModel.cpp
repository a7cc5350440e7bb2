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
    // that a leaving row fades. The subscription ends with this model. The rows on show are the
    // server's, as the manager has each ad: whatever it says of an ad (her action at the tap, its
    // refusal, where its unknown outcome settled) is read again from it, never kept here.
    jobadSaveManager->actionResult
        .sink([this](const JobAdSaveManager::ActionResult& result) {
            views::withAnimation(views::Animation::defaultAnimation(), [&] {
                const auto kind = result.action.kind();
                if (result.kind == JobAdSaveManager::ActionResult::Kind::failure) {
                    using Context = TrackingEvent::JobScreenContext;
                    const auto madeHere = result.action == JobAdSaveManager::Action::unsave(Context::of(Context::Case::saved));
                    if (kind != SaveKind::save) refused(madeHere);
                    showAsTheManagerHasIt();
                    return;
                }
                // A save shows at once (hers, on its way); the server's list is read again later.
                if (kind == SaveKind::save) shouldReload = true;
                showAsTheManagerHasIt();
            });
        })
        .store(cancellables);
    // Whatever moves an ad's view (a try lost, a window ended, a read that settled it) shows the
    // rows again as the manager has them now.
    jobadSaveManager->viewChanged
        .sink([this](const foundation::UUID&) {
            views::withAnimation(views::Animation::defaultAnimation(), [&] { showAsTheManagerHasIt(); });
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
        .sink([this](const JobAdSaveManager::ActionResult& result) {
            if (result.kind == JobAdSaveManager::ActionResult::Kind::success && result.action.kind() == SaveKind::save) {
                if (!firstPageAsked_) return;
                shouldReload = false;
                loadFirstPage();
                return;
            }
            // Where the ad's actions ended: a row an accepted unsave left out stays out, one whose
            // unsave did not hold comes back.
            views::withAnimation(views::Animation::defaultAnimation(), [&] { showAsTheManagerHasIt(); });
        })
        .store(cancellables);
}

void SavedJobAdsViewModel::refused(bool madeHere) {
    if (madeHere) {
        snackbarViewModel.set(SnackbarViewModel{SnackbarViewModel::SnackbarType::negativeInformation,
                                                localized("job_details_snackbar_unsave_failure_message")});
    }
    // The server's rows show the ad again at once; its list is read again, now when a list was
    // asked for (on screen or not), else on the first appearance.
    if (!firstPageAsked_) {
        shouldReload = true;
        return;
    }
    shouldReload = false;
    loadFirstPage();
}

void SavedJobAdsViewModel::showAsTheManagerHasIt() {
    if (!listed_) return;
    const auto list = listed_;
    const bool jobsShown = list->showAsTheManagerHasThem();
    // Placeholders or an error stay until the server's next list.
    const auto kind = state.get().kind();
    if (kind != State::Kind::content && kind != State::Kind::emptyJob) return;
    if (jobsShown) {
        if (const auto* shown = state.get().list(); !shown || *shown != list) state.set(State::content(list));
        return;
    }
    if (kind == State::Kind::emptyJob) return;
    // The last listed job left. When the server has more (a loader row was there), the list is
    // not empty: load its first page rather than claim there is nothing saved.
    if (list->hasMoreOnServer()) {
        shouldReload = false;
        listed_ = nullptr;
        state.set(placeholders());
        loadFirstPage();
        return;
    }
    state.set(State::emptyJob(std::make_shared<EmptySavedJobAdsViewModel>()));
}

void SavedJobAdsViewModel::reloadIfNeeded() {
    // Her saves and unsaves whose outcome was left unknown are read again: one the server has
    // carried out since reloads the list once read. What the manager has of each ad now is shown.
    if (jobadSaveManager) jobadSaveManager->readAgainAllUnknown();
    showAsTheManagerHasIt();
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
    auto list = std::make_shared<SavedJobAdsListViewModel>(jobadSaveManager, presentDetailsSubject);
    list->append(page);
    listed_ = list;
    if (!list->showAsTheManagerHasThem()) {
        state.set(State::emptyJob(std::make_shared<EmptySavedJobAdsViewModel>()));
        return;
    }
    state.set(State::content(std::move(list)));
}

}  // namespace kestrova
