/*
 * Runs the profile area on a navigation controller it shares with the rest of the app. The page's
 * requests arrive in handle and the router's in navigate, which passes some of them on to handle;
 * both open child flows made by the installed hub. navigationStack is the shared state: start adds
 * the page to it without showing it, push and showProfile write it to the controller, and
 * childDidFinish and navigationControllerDidShow read it back. A finished child returns through
 * childDidFinish, which also checks whether the area itself has been left.
 */
#include "app/profile/ProfileCoordinator.h"

#include <algorithm>

#include "UserProfileService/UserProfileService.h"
#include "app/core/AppEnvironment.h"
#include "app/core/Forwarding.h"
#include "app/core/ScreenHosting.h"
#include "app/core/ShellLog.h"
#include "app/core/SignedInProfile.h"
#include "app/core/WiringFault.h"
#include "app/profile/ProfileHub.h"
#include "app/profile/ProfileView.h"
#include "platform/lumaform/HostingScreenController.h"
#include "services/Services/Services.h"

namespace kestrova {

using RouterKind = ::kestrova::NavigationAction::Kind;

namespace {

// Without a logger for the label the message is dropped.
void logError(const std::string& message, logging::Metadata metadata = {}) {
    if (auto logger = shell_detail::labelledLogger("ProfileCoordinator")) logger->error(message, std::move(metadata));
}

}  // namespace

// The base takes a copy of the pointer before the member moves it away. The bar state and the
// stack are then read through the member, so navigationController must stay declared ahead of
// both, and the pointer must not be null.
ProfileCoordinator::ProfileCoordinator(std::shared_ptr<ui::UINavigationController> navigation, std::shared_ptr<ui::UIWindow> appWindow)
    : PushedFlow(navigation), navigationController(std::move(navigation)), window(std::move(appWindow)),
      isNavigationBarHidden(navigationController->isNavigationBarHidden()), navigationStack(navigationController->viewControllers()) {}

std::shared_ptr<ProfileCoordinator> ProfileCoordinator::make(std::shared_ptr<ui::UINavigationController> navigationController,
                                                             std::shared_ptr<ui::UIWindow> window) {
    // start calls shared_from_this, so the object has to be owned by a shared_ptr from the
    // beginning.
    return std::make_shared<ProfileCoordinator>(std::move(navigationController), std::move(window));
}

void ProfileCoordinator::start() {
    becomeNavigationDelegate(std::static_pointer_cast<ProfileCoordinator>(shared_from_this()));
    auto model = std::make_shared<ProfileViewModel>(optinShortlistPublisher.eraseToAnyPublisher());
    // The subscriptions live in this object's own bag; a strong pointer in their closures would
    // keep the coordinator alive for good.
    std::weak_ptr<ProfileCoordinator> weak = weakSelf<ProfileCoordinator>();
    forward(model->navigation, weak, &ProfileCoordinator::handle).store(cancellables);
    if (const auto shortlist = model->shortlistOptionViewModel) {
        shortlist->presentExplanation
            .sink([weak, shortlist = std::weak_ptr<ProfileHub::ShortlistCard>(shortlist)](reactive::Unit) {
                auto self = weak.lock();
                auto card = shortlist.lock();
                if (self && card && card->explanationScreen) self->push(host(card->explanationScreen()));
            })
            .store(cancellables);
    }
    profileScreen_ = host(screenContainer<ProfileViewContainer>(model));
    // Changes the remembered stack only: with [home] found at construction it is now [home,
    // profile], while the controller still shows [home] until showProfile or push.
    navigationStack.push_back(profileScreen_);
}

// Replaces the controller's whole stack with the remembered one plus the new screen, so
// navigationStack must be up to date here. If the page was not shown yet, it comes in underneath.
void ProfileCoordinator::push(const std::shared_ptr<ui::UIViewController>& controller) {
    navigationStack.push_back(controller);
    navigationController->setViewControllers(navigationStack, true);
}

void ProfileCoordinator::showProfile() { navigationController->setViewControllers(navigationStack, true); }

void ProfileCoordinator::startInstalled(const std::shared_ptr<Coordinator>& child, const char* flowName) {
    // Null stands both for an empty hub field and for a factory that returned nothing.
    if (!child) return logWiringFault(std::string(flowName) + " flow");
    // Added before it starts, so a child that ends during start is already registered when
    // childDidFinish removes it.
    addChild(child);
    child->start();
}

void ProfileCoordinator::handle(const NavigationAction& action) {
    const auto& hub = profileHub();
    std::weak_ptr<ProfileCoordinator> weak = weakSelf<ProfileCoordinator>();
    // Each child is given its end when it is made; the profile takes the navigation delegate back
    // unless the row of the child says otherwise.
    auto ended = [weak](bool takeNavigationDelegate) {
        return [weak, takeNavigationDelegate](Coordinator& child) {
            if (auto self = weak.lock()) self->childDidFinish(child, takeNavigationDelegate);
        };
    };
    const auto& value = action.value;
    // Each hub function is tested before the call, since calling an empty std::function throws;
    // the nullptr passed instead makes startInstalled log the fault.
    if (const auto* criteria = std::get_if<NavigationAction::SearchCriteria>(&value)) {
        startInstalled(hub.searchCriteriaFlow ? hub.searchCriteriaFlow(navigationController, window, criteria->source, ended(true)) : nullptr,
                       "Search criteria");
    } else if (std::holds_alternative<NavigationAction::UpdateResume>(value)) {
        startInstalled(hub.resumeFlow ? hub.resumeFlow(navigationController, ended(true)) : nullptr, "Resume");
    } else if (std::holds_alternative<NavigationAction::UpdateLanguage>(value)) {
        startInstalled(hub.languagesFlow ? hub.languagesFlow(navigationController, ended(true)) : nullptr, "Languages");
    } else if (std::holds_alternative<NavigationAction::PresentOptions>(value)) {
        // The settings flow becomes the navigation delegate itself when it starts, and gives
        // it back when it ends.
        startInstalled(hub.optionsFlow ? hub.optionsFlow(navigationController, ended(true)) : nullptr, "Settings");
    } else if (std::holds_alternative<NavigationAction::EditProfile>(value)) {
        showEditProfile();
    } else if (std::holds_alternative<NavigationAction::UpdateExperiences>(value) ||
               std::holds_alternative<NavigationAction::AddExperience>(value)) {
        startExperiencesFlow();
    } else if (std::holds_alternative<NavigationAction::OnboardingShortlist>(value)) {
        auto onboarding = hub.onboardingShortlistFlow
                              ? hub.onboardingShortlistFlow(navigationController, window,
                                                            [weak](Coordinator& child, bool isProfileComplete) {
                                                                // The locked pointer holds the coordinator through
                                                                // both calls below, as childDidFinish may end the
                                                                // area and lead the parent to remove it.
                                                                auto self = weak.lock();
                                                                if (!self) return;
                                                                self->childDidFinish(child, true);
                                                                if (isProfileComplete) self->optinShortlistPublisher.send(reactive::Unit{});
                                                            })
                              : nullptr;
        startInstalled(onboarding, "Shortlist onboarding");
    } else if (std::holds_alternative<NavigationAction::ShortlistEnabled>(value)) {
        // With false the navigation delegate is left as the child leaves it.
        startInstalled(hub.shortlistEnabledFlow ? hub.shortlistEnabledFlow(navigationController, window, ended(false)) : nullptr,
                       "Shortlist enabled");
    }
}

void ProfileCoordinator::navigate(const ::kestrova::NavigationAction& action) {
    switch (action.kind()) {
        case RouterKind::searchCriteria:
            // An action without a source counts as coming from the profile.
            handle(NavigationAction::searchCriteria(action.searchCriteriaSource().value_or(SearchCriteriaCompletionSource::profile)));
            return;
        case RouterKind::innoTests:
            // A test action that is not to be displayed from the profile leaves the switch and is
            // logged as not handled.
            if (action.displayFromProfile()) {
                // The stack is set first, so the test flow starts with the profile page already on
                // the controller.
                showProfile();
                const auto& hub = profileHub();
                std::weak_ptr<ProfileCoordinator> weak = weakSelf<ProfileCoordinator>();
                // Copied, because the end closure outlives the action. The action must carry a
                // test whenever displayFromProfile() is true.
                const InnoTest test = *action.innoTest();
                auto flow = hub.innoTestsFlow ? hub.innoTestsFlow(navigationController, test,
                                                                  [weak, test](Coordinator& child) {
                                                                      auto self = weak.lock();
                                                                      if (!self) return;
                                                                      readInnoTestResultsAfterTest(test);
                                                                      self->childDidFinish(child, false);
                                                                  })
                                              : nullptr;
                startInstalled(flow, "Online tests");
                return;
            }
            break;
        case RouterKind::resume:
            // Does not call showProfile, so the resume flow can run while the page is absent from
            // the controller.
            handle(NavigationAction::updateResume());
            return;
        case RouterKind::profile:
            showProfile();
            return;
        case RouterKind::addExperience:
            handle(NavigationAction::addExperience());
            return;
        default:
            break;
    }
    logError("try to navigate to no handled action", {{"action", action.description()}});
}

// Common end of the child flows, the experiences included. The stack is read back before endIfLeft
// runs: after [home, profile, resume] is popped to [home, profile], the next push builds on the
// shorter list.
void ProfileCoordinator::childDidFinish(Coordinator& child, bool takeNavigationDelegate) {
    // This may release the last reference to the child, so it is not used below.
    removeChild(child);
    // The child moved the stack while it was the navigation delegate: what is shown now is the
    // area's stack again (while the page is on it; without the page the area ends below).
    const auto stack = navigationController->viewControllers();
    if (profileScreen_ && std::find(stack.begin(), stack.end(), profileScreen_) != stack.end()) navigationStack = stack;
    // Taken back, never made anew: the child is no delegate to return to once the area ends.
    if (takeNavigationDelegate) takeNavigationDelegateBack();
    endIfLeft();
}

void ProfileCoordinator::endIfLeft() {
    // Keeps the end from being reported a second time when a child finishes after the area has
    // ended.
    if (hasEnded()) return;
    const auto stack = navigationController->viewControllers();
    // With an initial count of 1, a stack of two or more screens means something of the area is
    // still open.
    if (stack.size() > initialViewControllersCount()) return;
    // Only once the page was shown and is gone: an area opened for a child flow alone (the resume
    // from a link) ends here too, as the stack is back where it was.
    if (profileScreen_ && std::find(stack.begin(), stack.end(), profileScreen_) != stack.end()) return;
    navigationStack = stack;
    endFlow();
}

void ProfileCoordinator::navigationControllerDidShow(ui::UINavigationController& navigation,
                                                     const std::shared_ptr<ui::UIViewController>& viewController, bool animated) {
    // Catches moves made outside push, such as the back button: without it, going back from [home,
    // profile, edit] would leave the edit form in the list and the next push would bring it back.
    // Done before the base call, so whatever that sets off sees the current stack.
    navigationStack = navigation.viewControllers();
    PushedFlow::navigationControllerDidShow(navigation, viewController, animated);
}

void ProfileCoordinator::flowDidEnd() {
    // Restores the bar as it was when the coordinator was made. The report comes last because the
    // parent may drop this object in response.
    navigationController->setNavigationBarHidden(isNavigationBarHidden, false);
    reportFlowEnd();
}

}  // namespace kestrova
