#pragma once
// The shortlist onboarding flow: it pushes the screen that lists what a shortlist needs, runs the
// flow of a missing item as a child on the same stack (the resume, the languages, the criteria),
// presents the shortlist-enabled flow after a first opt-in, and tells its parent when it is over
// with whether the profile now holds everything a shortlist needs. Before telling, it brings the
// stack back to where it started, so the student is not left on a screen without a way back; a
// pop to (or below) that stack ends it too.
//
//     auto flow = OnBoardingShortlistCoordinator::make(navigationController, window, source);
//     parent->startChild(flow, [weak](OnBoardingShortlistCoordinator& ended) { ...ended.isProfileComplete()... });
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "NavigationRouter/NavigationAction.h"
#include "app/core/Coordinator.h"
#include "app/core/PushedFlow.h"
#include "app/profile/ProfileInformationCategory.h"
#include "app/shortlist/OnBoardingShortlistViewModel.h"
#include "app/shortlist/ShortlistEnabledCoordinator.h"
#include "platform/reactive/Cancellable.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIWindow.h"

namespace kestrova {

class OnBoardingShortlistCoordinator;

// What the starter does when the flow ends (Coordinator::reportFlowEnd); it reads the outcome
// from the flow (`isProfileComplete`).
using OnBoardingShortlistCoordinatorDelegate = FlowEnd<OnBoardingShortlistCoordinator>;

// The flows of the missing items, which belong to other features: the composition root installs
// them. Each is made with its end, not started; a missing one opens nothing.
struct OnBoardingShortlistChildFlows {
    using FlowEnd = std::function<void(Coordinator&)>;
    using Navigation = std::shared_ptr<ui::UINavigationController>;
    // The resume upload pushed once, popped after an upload.
    std::function<std::shared_ptr<Coordinator>(Navigation, FlowEnd)> resume;
    // The spoken languages, in their onboarding form.
    std::function<std::shared_ptr<Coordinator>(Navigation, FlowEnd)> languages;
    // The criteria in their opt-in form (no subscription step), back where they started at the end.
    std::function<std::shared_ptr<Coordinator>(Navigation, std::shared_ptr<ui::UIWindow>, FlowEnd)> searchCriteria;
};
void installOnBoardingShortlistChildFlows(OnBoardingShortlistChildFlows flows);
const OnBoardingShortlistChildFlows& installedOnBoardingShortlistChildFlows();

class OnBoardingShortlistCoordinator : public Coordinator, public PushedFlow {
public:
    // Records the stack and becomes the navigation controller's delegate.
    static std::shared_ptr<OnBoardingShortlistCoordinator> make(std::shared_ptr<ui::UINavigationController> navigationController,
                                                                std::shared_ptr<ui::UIWindow> window, SearchCriteriaCompletionSource source);

    const std::shared_ptr<ui::UINavigationController> navigationController;
    const std::shared_ptr<ui::UIWindow> window;
    const SearchCriteriaCompletionSource source;
    const std::vector<std::shared_ptr<ui::UIViewController>> initialViewControllers;

    // Pushes the onboarding screen, animated.
    void start() override;
    std::string typeName() const override { return "OnBoardingShortlistCoordinator"; }

    // Read when the flow ends, once: the profile holds a resume, a spoken language and complete
    // criteria (and its school does not lock shortlists).
    bool isProfileComplete() const { return isProfileComplete_; }

    OnBoardingShortlistCoordinator(std::shared_ptr<ui::UINavigationController> navigationController, std::shared_ptr<ui::UIWindow> window,
                                   SearchCriteriaCompletionSource source);

protected:
    void flowDidEnd() override;

private:
    void handle(const OnBoardingShortlistViewModel::Navigation& navigation);
    void didSelect(ProfileInformationCategory category);
    // A flow made through an installed seam, its end given already.
    void startInstalled(const std::shared_ptr<Coordinator>& child);
    // A resume or languages child ended: the screen stays, its lists follow the session.
    void childDidFinish(Coordinator& child);
    // The onboarding is over: back to the stack it found, then the parent is told.
    void leave();

    bool isProfileComplete_ = false;

    // Last, so that the subscriptions end before the members their closures read (reactive::SubscriptionBag).
    reactive::SubscriptionBag cancellables;
};

// The flow with its end given, for a starter that reads no flow of this folder (the criteria's
// seam): `didFinish` is handed the outcome. Not started yet.
std::shared_ptr<OnBoardingShortlistCoordinator> makeOnBoardingShortlistFlow(
    std::shared_ptr<ui::UINavigationController> navigationController, std::shared_ptr<ui::UIWindow> window,
    SearchCriteriaCompletionSource source, std::function<void(Coordinator&, bool isProfileComplete)> didFinish);

}  // namespace kestrova
