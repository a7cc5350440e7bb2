/*
 * Turns the session's profile into the screen's lists and carries the student's save through to an
 * opt-in. Profile changes pass through missingRequiredCategories() to update(), which publishes
 * the rows and sets isProfileCompleted; save() reads that flag and either ends the onboarding or
 * goes on through optIn() to handle(). isLoading spans that second path: save() raises it, and
 * handle() or a dropped request lowers it. Closures stored or handed out here hold the model
 * weakly, so it has to be owned by a shared_ptr before subscribe() runs.
 */
#include "app/shortlist/OnBoardingShortlistViewModel.h"

#include <algorithm>

#include "app/core/Localized.h"
#include "app/core/SignedInProfile.h"
#include "app/profile/StudentInfoView.h"
#include "app/ui/ErrorBanner.h"

namespace kestrova {

using shortlist_detail::TalentStatusResult;

// Filters the profile's missing categories down to the required ones and keeps the order of the
// missing list, not that of the required list. With a, b, c missing and c, a required, the result
// is a, c. Its size is the count shown in the subtitle, so an optional category let through would
// inflate that number.
std::vector<ProfileInformationCategory> OnBoardingShortlistViewModel::missingRequiredCategories(const UserProfile& profile) {
    const auto& required = requiredProfileInformationCategories();
    std::vector<ProfileInformationCategory> missing;
    for (auto category : missingProfileInformationCategories(profile)) {
        if (std::find(required.begin(), required.end(), category) != required.end()) missing.push_back(category);
    }
    return missing;
}

// Members are initialised in the order the header declares them, whatever the order here. Each
// subject is declared before the publisher made from it; swapping the two would call into a
// subject not yet constructed.
OnBoardingShortlistViewModel::OnBoardingShortlistViewModel(Token, SearchCriteriaCompletionSource givenSource)
    : missingRequiredInformations(*this, {}),
      completedRequiredInformations(*this, {}),
      missingInformationsSubtitle(*this, std::nullopt),
      shouldDisplaySaveButton(*this, false),
      saveButtonTitle(*this, localized("onboarding_shortlist_view_save_button_title")),
      isLoading(*this, false),
      errorBanner(*this, std::nullopt),
      alertViewModel(*this, std::nullopt),
      title(localized("onboarding_shortlist_view_title")),
      didSelectMissingInformation(didSelectMissingInformationsSubject.eraseToAnyPublisher()),
      navigation(navigationSubject.eraseToAnyPublisher()),
      source(givenSource) {}

std::shared_ptr<OnBoardingShortlistViewModel> OnBoardingShortlistViewModel::make(SearchCriteriaCompletionSource source) {
    auto model = std::make_shared<OnBoardingShortlistViewModel>(Token{}, source);
    // A separate step because weak_from_this() yields an empty pointer inside the constructor;
    // subscribed there, the sink could never lock the model.
    model->subscribe();
    return model;
}

void OnBoardingShortlistViewModel::subscribe() {
    std::weak_ptr<OnBoardingShortlistViewModel> weak = weak_from_this();
    // The lists follow the session: a child flow that fills something in moves its row.
    signedInProfiles()
        .removeDuplicates()
        .map(&OnBoardingShortlistViewModel::missingRequiredCategories)
        .sink([weak](const std::vector<ProfileInformationCategory>& missing) {
            if (auto self = weak.lock()) self->update(missing);
        })
        .store(cancellables);
}

// Splits the required categories into missing and completed rows, both in the order of the
// required list. With three required and one missing, it publishes one missing row, two completed
// rows, a subtitle for 1 and the visible button with its save title. With none missing, the
// subtitle goes and the title becomes the confirm one.
void OnBoardingShortlistViewModel::update(const std::vector<ProfileInformationCategory>& missing) {
    std::vector<ProfileInformationCategoryViewModel> missingRows;
    std::vector<ProfileInformationCategoryViewModel> completedRows;
    for (auto category : requiredProfileInformationCategories()) {
        if (std::find(missing.begin(), missing.end(), category) != missing.end()) {
            // Only missing rows are given the subject behind didSelectMissingInformation; a
            // completed row gets none.
            missingRows.emplace_back(category, true, didSelectMissingInformationsSubject);
        } else {
            completedRows.emplace_back(category, true, std::nullopt);
        }
    }
    // Read before the rows are moved into the published list below, after which the local vector's
    // content can no longer be relied on.
    const bool hasCompleted = !completedRows.empty();
    missingRequiredInformations.set(std::move(missingRows));
    if (missing.empty()) {
        missingInformationsSubtitle.set(std::nullopt);
    } else {
        missingInformationsSubtitle.set(StudentInfoView::missingInfoWarningMessage(static_cast<std::int64_t>(missing.size())));
    }
    isProfileCompleted = missing.empty();
    saveButtonTitle.set(localized(missing.empty() ? "confirm_button_title" : "onboarding_shortlist_view_save_button_title"));
    completedRequiredInformations.set(std::move(completedRows));
    // One completed category is enough to show the button, so save() can be reached with others
    // still missing; it then finishes without any request.
    shouldDisplaySaveButton.set(hasCompleted);
}

void OnBoardingShortlistViewModel::save() {
    if (isLoading.get()) return;  // one opt-in at a time
    if (!isProfileCompleted) {
        navigationSubject.send(Navigation::finish());
        return;
    }
    // Raised before subscribing, since the profile may arrive within the sink call itself. Set
    // afterwards, it could overwrite the false of a request that had already ended and leave
    // save() stuck at its guard.
    isLoading.set(true);
    errorBanner.set(std::nullopt);
    std::weak_ptr<OnBoardingShortlistViewModel> weak = weak_from_this();
    // The first profile of the session (at once while signed in); the request itself then runs
    // to its end whatever becomes of the screen.
    signedInProfiles()
        .first()
        .sink([weak](const UserProfile& profile) {
            if (auto self = weak.lock()) self->optIn(profile);
        })
        .store(cancellables);
}

void OnBoardingShortlistViewModel::optIn(const UserProfile& profile) {
    std::weak_ptr<OnBoardingShortlistViewModel> weak = weak_from_this();
    shortlist_detail::sendTalentStatus(SetTalentStatusForm{true, profile.studentProfileId},
                                       [weak](const TalentStatusResult& result, bool dropped) {
                                           auto self = weak.lock();
                                           if (!self) return;
                                           // A dropped request brings no result to act on, so
                                           // there is no banner and no navigation. The flag still
                                           // has to fall, or save() would return at once from then
                                           // on.
                                           if (dropped) {
                                               self->isLoading.set(false);
                                           } else {
                                               self->handle(result);
                                           }
                                       },
                                       "OnBoardingShortlistViewModel", weak);
}

void OnBoardingShortlistViewModel::handle(const TalentStatusResult& result) {
    if (result.isFailure()) {
        if (result.error().kind() == SetTalentStatusError::Kind::shortlistDisabled) {
            // The school forbids them: told why, and then the onboarding ends, however the alert
            // goes (taken down by a link, it was never answered). A try again could only meet the
            // same refusal, and the screen has no way back of its own.
            std::weak_ptr<OnBoardingShortlistViewModel> weak = weak_from_this();
            // The model owns the alert that holds this button, so a strong capture would be a
            // cycle that keeps both alive.
            auto finish = AlertButtonViewModel::defaultButton(localized("ok_button_title"), [weak] {
                if (auto self = weak.lock()) self->navigationSubject.send(Navigation::finish());
            });
            alertViewModel.set(AlertViewModel{localized("shortlist_locked_by_uni_error_title"),
                                              localized("shortlist_locked_by_uni_error_description"),
                                              finish.goesOnWhenTakenDown(), std::nullopt});
        } else {
            // A passing failure: the student stays, told so, and may try again.
            errorBanner.set(technicalErrorBanner());
        }
    } else if (result.value().isShortlistOptin && !shortlist_detail::congratulationWasShown()) {
        navigationSubject.send(Navigation::shortlistEnabled());
        shortlist_detail::reportShortlistable();
    } else {
        // Reached by a success that reports no opt-in, or by an opt-in after the congratulation
        // was already shown.
        navigationSubject.send(Navigation::finish());
    }
    // Runs after each branch, so the button is released under the alert and the banner too; after
    // a technical failure this is what lets save() start again.
    isLoading.set(false);
}

}  // namespace kestrova
