/*
 * Runs the search criteria flow on a navigation controller: contract types, job categories,
 * locations, beginning date and, depending on the profile, a shortlist subscription step. Each
 * step's model publishes when it is done, and the coordinator, held weakly by those subscriptions,
 * shows the next screen. Steps hand no results to each other; they start from the latest criteria
 * when they open. Onboarding ends the flow directly and leaves the stack alone, while the other
 * navigation types first restore the stack recorded at construction.
 */
#include "app/criteria/SearchCriteriaCoordinator.h"

#include <optional>

#include "UserProfileService/UserProfile.h"
#include "app/criteria/BeginningDateView.h"
#include "app/criteria/ContractTypesView.h"
#include "app/criteria/CriteriaSupport.h"
#include "app/criteria/EditLocationView.h"
#include "app/criteria/JobCategoryView.h"
#include "app/criteria/LocationsView.h"
#include "app/core/AppEnvironment.h"
#include "app/core/Forwarding.h"
#include "app/core/ScreenHosting.h"
#include "app/core/SessionManager.h"
#include "app/core/WiringFault.h"
#include "app/ui/NavigationStepView.h"
#include "platform/lumaform/HostingScreenController.h"
#include "platform/views/Node.h"

namespace kestrova {

namespace {

constexpr int kStepCount = 4;

// The four steps carry the step bar, set again on each appearance.
ScreenHosting step(int number, ScreenHosting placement = ScreenHosting::push()) {
    // The number is captured by value because the closure outlives this call. Step 3 gives the bar
    // {3, 4}.
    return placement.configured([number](lumaform::HostingScreenController& controller) {
        controller.navigationItem().titleView = NavigationStepView::make({number, kStepCount});
    });
}

}  // namespace

// Records the controllers on the stack before any step is pushed; `leave` returns to exactly
// these. Onboarding records none, as it never restores the stack. The list is read through the
// member because the parameter has already been moved from.
SearchCriteriaCoordinator::SearchCriteriaCoordinator(std::shared_ptr<ui::UINavigationController> navigation,
                                                     std::shared_ptr<ui::UIWindow> appWindow, NavigationType type,
                                                     SearchCriteriaCompletionSource givenSource)
    : PushedFlow(navigation),
      navigationType(type),
      navigationController(std::move(navigation)),
      initialViewControllers(type == NavigationType::onboarding ? std::vector<std::shared_ptr<ui::UIViewController>>{}
                                                                : navigationController->viewControllers()),
      window(appWindow),
      source(givenSource) {}

std::shared_ptr<SearchCriteriaCoordinator> SearchCriteriaCoordinator::make(std::shared_ptr<ui::UINavigationController> navigationController,
                                                                           std::shared_ptr<ui::UIWindow> window,
                                                                           NavigationType navigationType,
                                                                           SearchCriteriaCompletionSource source) {
    auto coordinator = std::make_shared<SearchCriteriaCoordinator>(std::move(navigationController), std::move(window), navigationType, source);
    // Done here and not in the constructor, since it needs the shared pointer that exists only
    // once make_shared has returned.
    coordinator->becomeNavigationDelegate(coordinator);
    return coordinator;
}

// Shows the first step. In onboarding it becomes the root of the stack, in the other types it is
// pushed on top of the screens already there.
void SearchCriteriaCoordinator::start() {
    auto model = ContractTypesViewModel::make(store, criteria_detail::latestSearchCriteria(), source);
    forward(model->didFinish, weakSelf<SearchCriteriaCoordinator>(), &SearchCriteriaCoordinator::showJobCategoryStep).store(cancellables);
    show(*navigationController, screenContainer<ContractTypesViewContainer>(model),
         step(1, navigationType == NavigationType::onboarding ? ScreenHosting::stackRoot() : ScreenHosting::push()));
}

// The criteria are read when the step opens, so choices saved in the step before are included.
// Subscribing comes before showing, so a finish cannot be missed.
void SearchCriteriaCoordinator::showJobCategoryStep() {
    auto model = JobCategoryViewModel::make(store, criteria_detail::latestSearchCriteria(), source);
    forward(model->didFinish, weakSelf<SearchCriteriaCoordinator>(), &SearchCriteriaCoordinator::showLocationsStep).store(cancellables);
    show(*navigationController, screenContainer<JobCategoryViewContainer>(model), step(2));
}

// Has two ways on: finishing leads to the beginning date, a selected row to the edit screen, which
// returns here when popped.
void SearchCriteriaCoordinator::showLocationsStep() {
    auto model = LocationsViewModel::make(source);
    const auto weak = weakSelf<SearchCriteriaCoordinator>();
    forward(model->didFinish, weak, &SearchCriteriaCoordinator::showBeginningDateStep).store(cancellables);
    forward(model->didSelectLocation, weak, &SearchCriteriaCoordinator::showEditLocation).store(cancellables);
    show(*navigationController, screenContainer<LocationsViewContainer>(model), step(3));
}

void SearchCriteriaCoordinator::showEditLocation(const GooglePlaceLocation& location) {
    auto model = EditLocationViewModel::make(location, criteria_detail::latestSearchCriteria());
    // Hosted apart from being placed, because the subscription below must know the controller in
    // order to recognise it on the stack.
    auto controller = host(screenContainer<EditLocationViewContainer>(model));
    std::weak_ptr<SearchCriteriaCoordinator> weak = weakSelf<SearchCriteriaCoordinator>();
    // Weak, because the subscription lives in this coordinator's `cancellables` and would
    // otherwise keep the popped screen alive until the flow goes.
    std::weak_ptr<ui::UIViewController> screen = controller;
    model->didFinish
        .sink([weak, screen](reactive::Unit) {
            auto self = weak.lock();
            auto shown = screen.lock();
            if (!self || !shown) return;
            // Only this screen goes, and only while it is on top.
            auto stack = self->navigationController->viewControllers();
            // A second finish, or one that arrives after the user went back, finds another
            // controller on top and pops nothing.
            if (!stack.empty() && stack.back() == shown) self->navigationController->popViewController(true);
        })
        .store(cancellables);
    place(*navigationController, controller, ScreenHosting::push());
}

void SearchCriteriaCoordinator::showBeginningDateStep() {
    auto model = BeginningDateViewModel::make(criteria_detail::latestSearchCriteria(), source);
    std::weak_ptr<SearchCriteriaCoordinator> weak = weakSelf<SearchCriteriaCoordinator>();
    // The latest signed-in profile, each confirmation decided on the profile of its moment.
    auto latestProfile = std::make_shared<std::optional<UserProfile>>();
    const auto& sessionManager = AppEnvironment::current().sessionManager;
    // Ends the subscriptions of an earlier visit to this step. After going back and forward again,
    // a confirmation is therefore handled once, by the newest pair.
    beginningDateStep_.clear();
    // This subscription writes the shared optional that the next one reads. It comes first, so a
    // profile delivered on subscribing is already stored when a date is confirmed.
    sessionManager->publisher.compactMap([](const Session& session) { return session.state.profile(); })
        .removeDuplicates()
        .sink([latestProfile](const UserProfile& profile) { *latestProfile = profile; })
        .store(beginningDateStep_);
    forward(model->didUpdateDate, weak, [latestProfile](SearchCriteriaCoordinator& self) {
        if (*latestProfile) {
            self.beginningDateDidFinish(**latestProfile);
        } else {
            self.leave();  // signed out meanwhile: nothing more to ask
        }
    }).store(beginningDateStep_);
    show(*navigationController, screenContainer<BeginningDateViewContainer>(model), step(4));
}

// Decides whether the subscription step is still worth showing. A profile with both the newsletter
// and the shortlist opt-in leaves at once. With one of them missing, the optinShortlist type still
// leaves, and the other types go on to the subscription step.
void SearchCriteriaCoordinator::beginningDateDidFinish(const UserProfile& profile) {
    if (profile.isSubscribedJobNewsletter && profile.isShortlistOptin) {
        leave();
    } else if (navigationType == NavigationType::optinShortlist) {
        leave();
    } else {
        showJobAlertShortlistSubscriptionStep();
    }
}

void SearchCriteriaCoordinator::showJobAlertShortlistSubscriptionStep() {
    const auto& flows = installedShortlistFlows();
    if (!flows.makeSubscriptionStep) {
        // The student is not left on the last step: the flow ends as if nothing more were asked.
        logWiringFault("shortlist subscription step");
        handle(ShortlistFlows::Navigation::finish());
        return;
    }
    auto step = flows.makeSubscriptionStep(optinShortlistPublisher.eraseToAnyPublisher());
    // Subscribed before the screen is moved out and shown, so its navigation reaches `handle` from
    // the start. The local `step` hides the helper of that name: this screen brings its own
    // hosting and does not get the four-step bar from here.
    forward(step.navigation, weakSelf<SearchCriteriaCoordinator>(), &SearchCriteriaCoordinator::handle).store(cancellables);
    show(*navigationController, std::move(step.screen));
}

// Routes the outcome of the subscription step: two alternatives start a child flow on the same
// navigation controller, and whatever remains leaves the flow.
void SearchCriteriaCoordinator::handle(const ShortlistFlows::Navigation& navigation) {
    const auto& flows = installedShortlistFlows();
    std::weak_ptr<SearchCriteriaCoordinator> weak = weakSelf<SearchCriteriaCoordinator>();
    if (std::holds_alternative<ShortlistFlows::Navigation::ShortlistEnabled>(navigation.value)) {
        if (!flows.makeShortlistEnabled) return logWiringFault("shortlist-enabled flow");
        // The callback holds this coordinator weakly, because the coordinator keeps the child and
        // a strong capture could tie the two together. When the child finishes it is removed and
        // the navigation delegate role, which a child flow may have taken, comes back here.
        auto child = flows.makeShortlistEnabled(navigationController, window.lock(), [weak](Coordinator& finished) {
            auto self = weak.lock();
            if (!self) return;
            self->removeChild(finished);
            self->takeNavigationDelegateBack();
        });
        addChild(child);
        child->start();
        return;
    }
    if (std::holds_alternative<ShortlistFlows::Navigation::ShortlistOnboarding>(navigation.value)) {
        if (!flows.makeOnBoardingShortlist) {
            logWiringFault("shortlist onboarding flow");
            leave();
            return;
        }
        // The bool is ignored: either result ends this flow as well. The delegate is taken back
        // before `leave`, because `leave` may reset the stack and this coordinator has to hear of
        // the change.
        auto child = flows.makeOnBoardingShortlist(navigationController, window.lock(), source, [weak](Coordinator& finished, bool) {
            auto self = weak.lock();
            if (!self) return;
            self->removeChild(finished);
            self->takeNavigationDelegateBack();
            self->leave();
        });
        addChild(child);
        child->start();
        return;
    }
    leave();
}

// Several paths lead here, so a flow that has already ended is left untouched and its end is not
// reported twice.
void SearchCriteriaCoordinator::leave() {
    if (hasEnded()) return;
    if (navigationType == NavigationType::onboarding) {
        // The stack stays as it is, for the parent to replace.
        endFlow();
        return;
    }
    // The parent hears of the end when the stack is back to where the flow started.
    navigationController->setViewControllers(initialViewControllers, true);
}

// For the other navigation types the base class follows the stack and can notice that the flow's
// screens are gone, whether through `leave` or the user going back.
void SearchCriteriaCoordinator::navigationControllerDidShow(ui::UINavigationController& navigation,
                                                            const std::shared_ptr<ui::UIViewController>& viewController,
                                                            bool animated) {
    // Onboarding replaced the whole stack: only the end of its steps ends it.
    if (navigationType == NavigationType::onboarding) return;
    PushedFlow::navigationControllerDidShow(navigation, viewController, animated);
}

// Passes the end on to whoever is listening for it; the stack needs no further work at this point.
void SearchCriteriaCoordinator::flowDidEnd() {
    reportFlowEnd();
}

}  // namespace kestrova
