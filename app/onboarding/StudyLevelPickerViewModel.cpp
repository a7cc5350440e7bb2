/*
 * Loads the study levels for one country and school and turns them into rows for the picker. The
 * constructor builds a single pipeline from requestSubject to state, and each reload sends one
 * request through it. Failures become ordinary values on the way, so the pipeline outlives them
 * and a later reload still works.
 */
#include "app/onboarding/StudyLevelPickerViewModel.h"

#include "UserProfileService/UserProfileService.h"
#include "app/core/AppEnvironment.h"
#include "app/core/Localized.h"
#include "app/ui/ErrorBanner.h"
#include "platform/reactive/Just.h"
#include "platform/reactive/Result.h"
#include "services/Services/Services.h"

namespace kestrova {

using Rows = StudyLevelPickerViewModel::Rows;

StudyLevelPickerViewModel::Rows StudyLevelPickerViewModel::placeholders() {
    Rows rows;
    // A fresh random id per row keeps the eight placeholders distinct, though their names are the
    // same.
    for (int i = 0; i < 8; ++i) rows.push_back({StudyLevel{foundation::UUID::random(), "Fake data for loading", std::nullopt}, false});
    return rows;
}

// Starts in the loading state but requests nothing; the first request comes from reload. The sink
// captures this, and its subscription is kept in cancellables_, a member of the same object.
StudyLevelPickerViewModel::StudyLevelPickerViewModel(StudyCountry studyCountry, foundation::UUID schoolId,
                                                     std::optional<StudyLevel> selected)
    : state(*this, LoadingState<Rows>::loading(placeholders())),
      title(localized("study_level_picker_title")),
      cancelButtonTitle(localized("button_cancel_title")) {
    selectedStudyLevel = selectedStudyLevelSubject.eraseToAnyPublisher();
    using Outcome = reactive::Result<Rows, UserProfileServiceError>;
    const auto scheduler = AppEnvironment::current().scheduler;
    // Requests are never cancelled: overlapping answers land in the order they arrive.
    requestSubject.eraseToAnyPublisher()
        .flatMap([code = studyCountry.code, schoolId, selected](reactive::Unit) {
            // Looked up for each request, unlike the scheduler, which is taken once at
            // construction.
            const auto& services = AppEnvironment::current().services;
            // The error is caught on this inner publisher. Caught after flatMap instead, the first
            // failure would end the whole pipeline.
            return services->userProfile.listAvailableStudyLevels(code, schoolId)
                .map([selected](const std::vector<StudyLevel>& levels) {
                    Rows rows;
                    // Levels match by id alone, so a renamed level stays selected. With no prior
                    // selection, or one missing from the answer, no row is marked.
                    for (const auto& level : levels) rows.push_back({level, selected && selected->id == level.id});
                    return Outcome::success(std::move(rows));
                })
                .catchError([](const UserProfileServiceError& error) { return reactive::Just(Outcome::failure(error)); });
        })
        // The banner reads the environment's texts, so it is built on the main queue.
        .receiveOn(scheduler)
        .map([](const Outcome& outcome) {
            if (outcome.isSuccess()) return LoadingState<Rows>::content(outcome.value());
            return LoadingState<Rows>::error(technicalErrorBanner());
        })
        .sink([this](const LoadingState<Rows>& loaded) { state.set(loaded); })
        .store(cancellables_);
}

void StudyLevelPickerViewModel::reload() {
    // Set before the request goes out; the other way round, an answer arriving at once would be
    // overwritten by the placeholders.
    state.set(LoadingState<Rows>::loading(placeholders()));
    requestSubject.send(reactive::Unit{});
}

}  // namespace kestrova
