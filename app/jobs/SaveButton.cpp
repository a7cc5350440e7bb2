#include "app/jobs/SaveButton.h"

#include "app/core/AccessibilityIdentifier.h"
#include "app/core/AppEnvironment.h"
#include "app/core/Localized.h"
#include "app/jobs/JobAdSaveManager.h"
#include "clients/Localization/Localization.h"
#include "platform/lumaform/Modifiers.h"
#include "platform/views/Primitives.h"

namespace kestrova {

namespace {

std::string accessibilityText(bool isSaved) {
    return localized(isSaved ? "accessibility_unsave_job_button"
                                                                    : "accessibility_save_job_button");
}

}  // namespace

SaveJobButtonViewModel::SaveJobButtonViewModel(JobAdModel job, std::shared_ptr<JobAdSaveManager> jobAdSaveManager)
    : job(std::move(job)), jobAdSaveManager(std::move(jobAdSaveManager)) {
    // The ad as the opening screen had it may predate the student's last action on it (a save on
    // its way, or answered since the list was loaded): the manager knows where her actions end.
    accessibilityValue = accessibilityText(isSaved());
}

bool SaveJobButtonViewModel::isSaved() const {
    return jobAdSaveManager->savedState(job.id).value_or(job.isSaved);
}

std::shared_ptr<SaveJobButtonViewModel> SaveJobButtonViewModel::make(JobAdModel job,
                                                                     std::shared_ptr<JobAdSaveManager> jobAdSaveManager) {
    auto model = std::shared_ptr<SaveJobButtonViewModel>(new SaveJobButtonViewModel(std::move(job), std::move(jobAdSaveManager)));
    std::weak_ptr<SaveJobButtonViewModel> weak = model;
    const auto jobId = model->job.id;
    model->jobAdSaveManager->actionResult
        .filter([jobId](const JobAdSaveManager::ActionResult& result) { return result.jobAd.id == jobId; })
        .sink([weak](const JobAdSaveManager::ActionResult& result) {
            auto self = weak.lock();
            if (!self) return;
            self->job.isSaved = result.isSaved();
            self->accessibilityValue = accessibilityText(self->isSaved());
            self->isUserInteractionDisabled.set(false);
        })
        .store(model->cancellables);
    // Whatever moves the ad's view (a lost try, its window's end, the read that settled it) is
    // drawn again: the switch shows the manager's view of the ad.
    model->jobAdSaveManager->viewChanged.filter([jobId](const foundation::UUID& changed) { return changed == jobId; })
        .sink([weak](const foundation::UUID&) {
            auto self = weak.lock();
            if (!self) return;
            self->accessibilityValue = accessibilityText(self->isSaved());
            self->objectWillChange.send(reactive::Unit{});
        })
        .store(model->cancellables);
    model->didTapSaveSubject.eraseToAnyPublisher()
        .sink([weak](bool value) {
            if (auto self = weak.lock()) self->didTapSave(value);
        })
        .store(model->cancellables);
    return model;
}

void SaveJobButtonViewModel::setIsSaved(bool value) {
    job.isSaved = value;
    didTapSaveSubject.send(value);
}

void SaveJobButtonViewModel::didTapSave(bool value) {
    isUserInteractionDisabled.set(true);
    const auto context = TrackingEvent::JobScreenContext::of(TrackingEvent::JobScreenContext::Case::jobAd);
    const auto action = value ? JobAdSaveManager::Action::save(context) : JobAdSaveManager::Action::unsave(context);
    // Kept by the manager, not by this model: a screen closed before the answer still lets the
    // save or unsave reach the server and its failure reach every other screen.
    jobAdSaveManager->perform(action, job);
    job.isSaved = value;
    // The manager has sent this action's optimistic result before returning. When the shared
    // stream dropped it as a repeat of the previous result, nothing re-enabled the toggle: the
    // action's own answer is in all the same, so the toggle is enabled here rather than left
    // disabled until some later result for the job ad.
    if (isUserInteractionDisabled.get()) {
        accessibilityValue = accessibilityText(isSaved());
        isUserInteractionDisabled.set(false);
    }
}

views::Node SaveJobButton::body() const {
    auto model = viewModel.get();
    // A tap turns the state this rendering shows, whatever the manager has heard since.
    const bool shown = model->isSaved();
    views::Binding<bool> isSaved([shown] { return shown; }, [model](bool value) { model->setIsSaved(value); });
    return views::Toggle(views::Node(), isSaved)
        .accessibilityLabel(localized("accessibility_save_job_button"))
        .apply(lumaform::SaveJobNavigationToggleStyle())
        .disabled(model->isUserInteractionDisabled.get())
        .accessibilityIdentifier(
            AccessibilityIdentifier::saveJobButtonIdentifier(AccessibilityIdentifier::SaveJobButtonIdentifier::button)
                .identifier())
        .accessibilityValue(accessibilityText(shown))
        .accessibilityHidden(false);
}

}  // namespace kestrova
