/*
 * Keeps the walkthrough's page, button title and tracking in step. Page changes go through
 * setCurrentStep, while finishing only stores a key that others observe.
 */
#include "app/jobdetails/WalkthroughViewModel.h"

#include "Analytics/AnalyticsType.h"
#include "Analytics/TrackingEvent.h"
#include "app/core/AppEnvironment.h"
#include "app/core/Localized.h"
#include "clients/KeyValueStorage/KeyValueStorage.h"

namespace kestrova {

WalkthroughViewModel::WalkthroughViewModel() : buttonTitle(*this, localized("next_step_button_title")) {}

void WalkthroughViewModel::setCurrentStep(int step) {
    // Set before trackScreen, which reads the step to choose the screen name.
    currentStep = step;
    buttonTitle = localized(step != 0 ? "walkthrough_finish_button" : "next_step_button_title");
    trackScreen();
}

void WalkthroughViewModel::nextStep() {
    // Tested before the step can change below, so one tap on the first page moves on without also
    // finishing.
    if (currentStep.get() == 1) {
        if (const auto& storage = AppEnvironment::current().userDefaults) {
            storage->setBool(true, KeyValueStorage::Key::jobDetailsWalkthroughDisplayed);
        }
    }
    if (currentStep.get() != 0) return;
    setCurrentStep(1);
}

void WalkthroughViewModel::trackScreen() const {
    if (const auto& analytics = AppEnvironment::current().analytics) {
        analytics->track(
            TrackingEvent::screenViewed(currentStep.get() == 0 ? "walkthrough_screen1" : "walkthrough_screen2", std::nullopt, std::nullopt));
    }
}

}  // namespace kestrova
