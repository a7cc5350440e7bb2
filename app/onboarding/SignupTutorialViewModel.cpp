/*
 * Holds the tutorial's texts, its current page and the event that ends it. The pager reports page
 * changes through setCurrentPage, which stores the page and then tracks it; the views send on the
 * subject, and listeners subscribe to the erased publisher made from it.
 */
#include "app/onboarding/SignupTutorialViewModel.h"

#include <limits>

#include "Analytics/AnalyticsType.h"
#include "Analytics/TrackingEvent.h"
#include "app/core/AccessibilityIdentifier.h"
#include "app/core/AppEnvironment.h"
#include "app/core/Backport.h"
#include "app/core/Localized.h"
#include "platform/lumaform/Components.h"
#include "platform/lumaform/Design.h"
#include "platform/lumaform/Modifiers.h"
#include "platform/ui/UIPageControl.h"
#include "platform/views/Primitives.h"

namespace kestrova {

using namespace views;

namespace {

// Four entries, matching kLastPage = 3 as the index of the last. Adding or removing a page means
// changing that constant too.
std::vector<SignupTutorialViewModel::ExplanationViewModel> pages() {
    return {{localized("onboarding_pager_title_one"), localized("onboarding_pager_body_one"), "onboarding1"},
            {localized("onboarding_pager_title_two"), localized("onboarding_pager_body_two"), "onboarding2"},
            {localized("onboarding_pager_title_three"), localized("onboarding_pager_body_three"), "onboarding3"},
            {localized("onboarding_pager_title_four"), localized("onboarding_pager_body_four"), "onboarding4"}};
}

}  // namespace

SignupTutorialViewModel::SignupTutorialViewModel()
    : skipButtonTitle(localized("skip_navigation_button_title")),
      letsGoButtonTitle(localized("signup_tutorial_lets_go_button")),
      pageViewModels(pages()),
      currentPage(*this, 0) {
    // Done in the body because the subject is declared after this publisher, so it isn't
    // constructed yet while the publisher is being initialised.
    launchSignupCredentials = launchSignupCredentialsSubject.eraseToAnyPublisher();
}

void SignupTutorialViewModel::setCurrentPage(int page) {
    // Stored first, since trackCurrentPage reads the page back from currentPage.
    currentPage.set(page);
    trackCurrentPage();
}

void SignupTutorialViewModel::trackCurrentPage() const {
    // Pages count from 0 but tracked names from 1: page 0 gives "onboarding_1".
    AppEnvironment::current().analytics->track(
        TrackingEvent::screenViewed("onboarding_" + std::to_string(currentPage.get() + 1), std::nullopt, std::nullopt));
}

}  // namespace kestrova
