#pragma once
// What the criteria flow takes from the shortlist subsystem: the job-alert and shortlist
// subscription step that follows the start date, and the two shortlist flows that step can open.
// The composition root installs them before the first flow starts; found empty, the wiring fault
// is logged and the flow ends where the subscription step would have been shown, as if the
// student had finished it.
#include <functional>
#include <memory>
#include <optional>

#include "NavigationRouter/NavigationAction.h"
#include "app/core/Coordinator.h"
#include "app/core/ShortlistStepNavigation.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/Unit.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIWindow.h"
#include "platform/views/Node.h"

namespace kestrova {

struct ShortlistFlows {
    // Where the subscription step sends the student.
    using Navigation = ShortlistStepNavigation;

    struct SubscriptionStep {
        // The step's screen container with its model (the model lives with it); the criteria
        // flow hosts it as it hosts its own steps.
        views::Node screen;
        reactive::AnyPublisher<Navigation, reactive::Never> navigation;
    };

    // The step, built from the current profile; it listens to the given opt-in publisher.
    std::function<SubscriptionStep(reactive::AnyPublisher<reactive::Unit, reactive::Never> optinShortlistPublisher)>
        makeSubscriptionStep;
    // A shortlist-enabled flow, not started; it calls `didFinish` with itself when it is over.
    std::function<std::shared_ptr<Coordinator>(std::shared_ptr<ui::UINavigationController>, std::shared_ptr<ui::UIWindow>,
                                               std::function<void(Coordinator&)> didFinish)>
        makeShortlistEnabled;
    // A shortlist onboarding flow, not started; it calls `didFinish` with itself and whether the
    // profile now holds all a shortlist needs when it is over.
    std::function<std::shared_ptr<Coordinator>(std::shared_ptr<ui::UINavigationController>, std::shared_ptr<ui::UIWindow>,
                                               SearchCriteriaCompletionSource,
                                               std::function<void(Coordinator&, bool isProfileComplete)> didFinish)>
        makeOnBoardingShortlist;
};

// Installed by the composition root (and by tests); replaces any earlier one.
void installShortlistFlows(ShortlistFlows flows);
const ShortlistFlows& installedShortlistFlows();

}  // namespace kestrova
