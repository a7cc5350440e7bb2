#pragma once
// The job details walkthrough: two pages (saving a job, sharing it) and a button that moves to
// the second page and, there, finishes by storing `jobDetailsWalkthroughDisplayed`. The screen
// that shows it removes it when the storage announces that key.
#include <memory>
#include <string>

#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/Published.h"

namespace kestrova {

class WalkthroughViewModel final : public reactive::ObservableObject {
public:
    // Page 0 with "next_step_button_title"; tracks nothing yet.
    WalkthroughViewModel();

    // The page on screen, 0 (saving) or 1 (sharing). Every assignment, the pager's included and
    // one that keeps the value, goes through setCurrentStep: the button's title follows and the
    // page's screen view is tracked.
    reactive::Published<int> currentStep{*this, 0};
    reactive::Published<std::string> buttonTitle;

    void setCurrentStep(int step);
    // The bottom button: on page 0, to page 1; on page 1, stores the completion flag (again on
    // a second tap before the screen removes the panel).
    void nextStep();
    // "walkthrough_screen1" or "walkthrough_screen2" for the page on screen.
    void trackScreen() const;
};

}  // namespace kestrova
