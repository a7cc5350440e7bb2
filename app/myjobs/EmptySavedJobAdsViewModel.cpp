/*
 * Chooses between the two variants of the empty saved list by watching the session's profile. Each
 * profile is reduced to whether its search criteria are missing, and `apply` turns that answer
 * into the message and the button title. The same `state` later picks the name under which the
 * screen view is tracked.
 */
#include "app/myjobs/EmptySavedJobAdsViewModel.h"

#include "Analytics/AnalyticsType.h"
#include "NavigationRouter/NavigationRouter.h"
#include "UserProfileService/ProfileCompletion.h"
#include "app/core/AppEnvironment.h"
#include "app/core/Localized.h"
#include "app/core/SessionManager.h"
#include "clients/Localization/Localization.h"

namespace kestrova {

namespace {

using EmptyState = EmptySavedJobAdsViewModel::State;

// Only the job-search criteria decide: a missing resume, language or shortlist opt-in does not.
EmptyState emptySavedVariant(const UserProfile& profile) {
    return ProfileCompletion(profile).isMissing(ProfileCompletion::MissingData::searchCriteria()) ? EmptyState::withoutSearchCritera
                                                                                               : EmptyState::withSearchCriteria;
}

}  // namespace

// The starting values match the default `state`, the variant with criteria: until a profile
// arrives there is no button.
EmptySavedJobAdsViewModel::EmptySavedJobAdsViewModel()
    : buttonTitle(*this, std::nullopt),
      message(*this, localized("saved_jobs_view_empty_description")),
      title(localized("saved_jobs_view_empty_title")) {
    // Sessions without a profile are dropped, so the last variant stays until another profile
    // comes. The first duplicate filter skips the criteria check for an unchanged profile; the
    // second lets only a changed variant through, so a profile edit that leaves the criteria's
    // completeness alone does not publish the texts again.
    const auto& sessionManager = AppEnvironment::current().sessionManager;
    // No scheduler hop: a profile already in the session sets the variant before this returns.
    // The subscription lives in this model and ends with it.
    sessionManager->publisher
        .compactMap([](const Session& session) { return session.state.profile(); })
        .removeDuplicates()
        .map([](const UserProfile& profile) { return emptySavedVariant(profile); })
        .removeDuplicates()
        .sink([this](EmptyState variant) { apply(variant); })
        .store(cancellables);
}

void EmptySavedJobAdsViewModel::apply(State variant) {
    // `state` is a plain field and announces nothing, so it is set before the published texts,
    // whose observers then find it up to date.
    state = variant;
    if (variant == State::withoutSearchCritera) {
        message.set(localized("saved_jobs_view_empty_without_criteria_description"));
        buttonTitle.set(localized("saved_jobs_view_empty_without_criteria_button_title"));
    } else {
        message.set(localized("saved_jobs_view_empty_description"));
        buttonTitle.set(std::nullopt);
    }
}

void EmptySavedJobAdsViewModel::trackScreenViewed() const {
    const auto& analytics = AppEnvironment::current().analytics;
    // With no profile seen yet, `state` still has its default and the view is reported under the
    // complete name.
    const char* name = state == State::withSearchCriteria ? "profile_complete_empty_saved" : "profile_incomplete_empty_saved";
    analytics->track(TrackingEvent::screenViewed(name, std::nullopt, std::nullopt));
}

void EmptySavedJobAdsViewModel::openSearchCriteria() const {
    const auto& env = AppEnvironment::current();
    // The click is tracked before the router is asked to leave this screen.
    env.analytics->track(TrackingEvent::emptySavedSearchCriteriaClick());
    env.router->navigate(NavigationAction::searchCriteria(SearchCriteriaCompletionSource::emptySaved));
}

}  // namespace kestrova
