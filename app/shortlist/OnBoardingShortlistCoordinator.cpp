/*
 * Runs the shortlist onboarding on a navigation stack that it borrows and later restores. It
 * remembers the stack, pushes its screen, and answers the screen's model by starting a child flow
 * for a missing item or the shortlist-enabled flow. Its own ways to the end, a finished child or
 * leave, come together in endFlow; flowDidEnd then works out whether the profile is complete and
 * reports to the starter. The child flows come from one table shared by the whole process, which
 * has to be installed before an item is tapped.
 */
#include "app/shortlist/OnBoardingShortlistCoordinator.h"

#include "app/core/Forwarding.h"
#include "app/core/ScreenHosting.h"
#include "app/core/SignedInProfile.h"
#include "app/core/WiringFault.h"
#include "app/shortlist/OnBoardingShortlistView.h"
#include "app/shortlist/ShortlistOptinSupport.h"
#include "platform/lumaform/HostingScreenController.h"

namespace kestrova {

namespace {

// A static inside the function is built at first use, so it exists whenever the installer runs.
// Until then its factories are empty, which didSelect allows for.
OnBoardingShortlistChildFlows& childFlows() {
    static OnBoardingShortlistChildFlows installed;
    return installed;
}

}  // namespace

// Replaces the whole set: a factory left empty in the new one is empty from then on, even if the
// old one had it.
void installOnBoardingShortlistChildFlows(OnBoardingShortlistChildFlows flows) { childFlows() = std::move(flows); }
const OnBoardingShortlistChildFlows& installedOnBoardingShortlistChildFlows() { return childFlows(); }

// The base takes a copy of the pointer before the member takes it by move. The starting stack is
// read through the member, as the parameter is empty by then, so navigationController must stay
// declared before initialViewControllers.
OnBoardingShortlistCoordinator::OnBoardingShortlistCoordinator(std::shared_ptr<ui::UINavigationController> navigation,
                                                               std::shared_ptr<ui::UIWindow> appWindow, SearchCriteriaCompletionSource givenSource)
    : PushedFlow(navigation),
      navigationController(std::move(navigation)),
      window(std::move(appWindow)),
      source(givenSource),
      initialViewControllers(navigationController->viewControllers()) {}

std::shared_ptr<OnBoardingShortlistCoordinator> OnBoardingShortlistCoordinator::make(
    std::shared_ptr<ui::UINavigationController> navigationController, std::shared_ptr<ui::UIWindow> window,
    SearchCriteriaCompletionSource source) {
    auto coordinator = std::make_shared<OnBoardingShortlistCoordinator>(std::move(navigationController), std::move(window), source);
    // Done here and not in the constructor because it needs the shared pointer, which exists once
    // construction is over. It also comes before start, so the flow is already listening when its
    // screen is pushed.
    coordinator->becomeNavigationDelegate(coordinator);
    return coordinator;
}

void OnBoardingShortlistCoordinator::start() {
    auto model = OnBoardingShortlistViewModel::make(source);
    auto weak = weakSelf<OnBoardingShortlistCoordinator>();
    // Both subscriptions stand before the screen is shown, so its first tap is heard.
    forward(model->navigation, weak, &OnBoardingShortlistCoordinator::handle).store(cancellables);
    forward(model->didSelectMissingInformation, weak, &OnBoardingShortlistCoordinator::didSelect).store(cancellables);
    show(*navigationController, screenContainer<OnBoardingShortlistViewContainer>(model), ScreenHosting::push().inWindow(window));
}

void OnBoardingShortlistCoordinator::handle(const OnBoardingShortlistViewModel::Navigation& navigation) {
    if (std::holds_alternative<OnBoardingShortlistViewModel::Navigation::Finish>(navigation.value)) {
        leave();
        return;
    }
    // Whatever is not a Finish leads here. The end callback holds this flow weakly, because the
    // child belongs to it and a strong capture would tie the two together for good. Once the child
    // is let go, the onboarding is over too.
    startChild(ShortlistEnabledCoordinator::make(navigationController, window),
               [weak = weakSelf<OnBoardingShortlistCoordinator>()](ShortlistEnabledCoordinator& ended) {
                   auto self = weak.lock();
                   if (!self) return;
                   self->removeChild(ended);
                   self->leave();
               });
}

void OnBoardingShortlistCoordinator::didSelect(ProfileInformationCategory category) {
    const auto& flows = installedOnBoardingShortlistChildFlows();
    auto weak = weakSelf<OnBoardingShortlistCoordinator>();
    switch (category) {
        case ProfileInformationCategory::resume:
            // Calling an empty std::function throws, so each factory is tested first and a missing
            // one becomes a null child, which startInstalled handles.
            startInstalled(flows.resume ? flows.resume(navigationController,
                                                   [weak](Coordinator& child) {
                                                       if (auto self = weak.lock()) self->childDidFinish(child);
                                                   })
                                    : nullptr);
            return;
        case ProfileInformationCategory::language:
            startInstalled(flows.languages ? flows.languages(navigationController,
                                                         [weak](Coordinator& child) {
                                                             if (auto self = weak.lock()) self->childDidFinish(child);
                                                         })
                                       : nullptr);
            return;
        case ProfileInformationCategory::searchCriteria:
            // The onboarding ends with the criteria flow.
            startInstalled(flows.searchCriteria ? flows.searchCriteria(navigationController, window,
                                                                   [weak](Coordinator& child) {
                                                                       auto self = weak.lock();
                                                                       if (!self) return;
                                                                       self->removeChild(child);
                                                                       // The delegate must be back before leave runs: leave
                                                                       // resets the stack and counts on this flow hearing
                                                                       // that the stack has changed.
                                                                       self->takeNavigationDelegateBack();
                                                                       self->leave();
                                                                   })
                                            : nullptr);
            return;
        case ProfileInformationCategory::experiences:
            // Experiences are not among the things a shortlist needs, so there is no flow to open.
            return;
    }
}

void OnBoardingShortlistCoordinator::startInstalled(const std::shared_ptr<Coordinator>& child) {
    // With no flow to run, the fault is logged and the onboarding screen stays as it was, ready
    // for another item.
    if (!child) {
        logWiringFault("profile information flow");
        return;
    }
    // Added before it starts, so that a child that ends during its own start is already in the
    // list its end callback removes it from.
    addChild(child);
    child->start();
}

// Suppose the stack held 2 screens at the start and the onboarding is the third. A child that pops
// its own screens leaves 3, more than 2, so the onboarding goes on. A pop to the root leaves 1,
// and the flow ends.
void OnBoardingShortlistCoordinator::childDidFinish(Coordinator& child) {
    removeChild(child);
    takeNavigationDelegateBack();
    // A child that ended with the stack already back where this flow started (a pop to the
    // root meanwhile) ends this flow as well.
    if (navigationController->viewControllers().size() <= initialViewControllersCount()) endFlow();
}

void OnBoardingShortlistCoordinator::leave() {
    // Several paths lead here, and a pop may have ended the flow already; the starter must not be
    // told twice.
    if (hasEnded()) return;
    // The stack is already back or shorter, so there is nothing to restore and no change to wait
    // for. Setting the old stack now would bring back screens that were popped.
    if (navigationController->viewControllers().size() <= initialViewControllersCount()) {
        endFlow();
        return;
    }
    // The end is heard when the stack is back (PushedFlow), then the parent is told.
    navigationController->setViewControllers(initialViewControllers, true);
    // A stack changed without a transition (nothing shown meanwhile) ends it here.
    if (!hasEnded() && navigationController->viewControllers().size() <= initialViewControllersCount()) endFlow();
}

void OnBoardingShortlistCoordinator::flowDidEnd() {
    // Read now, once: without a profile in the session (a logout meanwhile) nothing is complete.
    // The parent opts a complete profile in; at a school that locks shortlists that could only be
    // refused again, so such a profile does not count as ready.
    const auto profile = signedInProfile();
    // The order matters: completeness is false without a profile, so the second test, which
    // dereferences it, is not reached then.
    isProfileComplete_ = shortlist_detail::isCompleteForShortlist(profile) && !shortlist_detail::schoolLocksShortlists(*profile);
    // Comes after the outcome is stored, because the starter's callback reads isProfileComplete
    // while this call runs.
    reportFlowEnd();
}

std::shared_ptr<OnBoardingShortlistCoordinator> makeOnBoardingShortlistFlow(
    std::shared_ptr<ui::UINavigationController> navigationController, std::shared_ptr<ui::UIWindow> window,
    SearchCriteriaCompletionSource source, std::function<void(Coordinator&, bool isProfileComplete)> didFinish) {
    auto flow = OnBoardingShortlistCoordinator::make(std::move(navigationController), std::move(window), source);
    if (didFinish) {
        // The callback is handed the flow as an argument instead of capturing it, so the flow does
        // not hold itself alive. The outcome is read when the flow ends; read here, it would still
        // be the initial false. With an empty didFinish the flow simply runs with nobody told.
        Coordinator::whenFlowEnds(*flow, [didFinish = std::move(didFinish)](OnBoardingShortlistCoordinator& ended) {
            didFinish(ended, ended.isProfileComplete());
        });
    }
    return flow;
}

}  // namespace kestrova
