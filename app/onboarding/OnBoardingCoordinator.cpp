/*
 * Runs the onboarding as two steps on the shared navigation stack. The goal screen's finish signal
 * starts the criteria flow as a child, and the end of that child ends the whole onboarding. Both
 * hand-overs hold this coordinator weakly, so neither keeps it alive.
 */
#include "app/onboarding/OnBoardingCoordinator.h"

#include "NavigationRouter/NavigationAction.h"
#include "app/core/Forwarding.h"
#include "app/core/ScreenHosting.h"
#include "app/onboarding/SegmentationChoiceView.h"
#include "app/onboarding/SegmentationChoiceViewModel.h"
#include "platform/lumaform/HostingScreenController.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIWindow.h"

namespace kestrova {

OnBoardingCoordinator::OnBoardingCoordinator(std::shared_ptr<ui::UINavigationController> navigation,
                                             std::shared_ptr<ui::UIWindow> appWindow)
    : navigationController(std::move(navigation)), window(appWindow) {}

void OnBoardingCoordinator::start() { showSegmentationChoice(); }

void OnBoardingCoordinator::showSegmentationChoice() {
    auto model = SegmentationChoiceViewModel::make(std::nullopt, SegmentationChoiceViewModel::Source::onboarding);
    // Subscribed before the screen is shown, so a finish signal cannot come before there is a
    // listener.
    forward(model->didFinish, weakSelf<OnBoardingCoordinator>(), &OnBoardingCoordinator::startSearchCriteria).store(cancellables);
    show(*navigationController, screenContainer<SegmentationChoiceViewContainer>(model), ScreenHosting::stackRoot());
}

void OnBoardingCoordinator::startSearchCriteria() {
    // A second save of the goal (a confirm that got through meanwhile) starts no second flow.
    if (firstChild<SearchCriteriaCoordinator>()) return;
    // The window is held weakly, so the pointer passed on is null once the window is gone.
    auto criteria = SearchCriteriaCoordinator::make(navigationController, window.lock(),
                                                    SearchCriteriaCoordinator::NavigationType::onboarding,
                                                    SearchCriteriaCompletionSource::onboarding);
    startChild(criteria, [weak = weakSelf<OnBoardingCoordinator>()](SearchCriteriaCoordinator& ended) {
        if (auto self = weak.lock()) self->searchCriteriaCoordinatorDidFinish(ended);
    });
}

void OnBoardingCoordinator::searchCriteriaCoordinatorDidFinish(SearchCriteriaCoordinator& coordinator) {
    // The child goes first, since the parent may release this coordinator while handling the
    // report. The reference may dangle after the removal and is not used again.
    removeChild(coordinator);
    reportFlowEnd();
}

}  // namespace kestrova
