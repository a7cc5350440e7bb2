/*
 * Pushes the screens of the experiences flow and takes each one off when its work is done. start
 * reads the profile once and opens the list or the add form; the list's navigation events open the
 * add and edit screens, whose publishers lead back to didAddExperience and didFinishEdit. Those
 * two compare the current stack with initialViewControllers, recorded at construction, to tell
 * where the flow began. Subscriptions reach the coordinator through weak pointers and are kept in
 * cancellables.
 */
#include "app/profile/experiences/ExperienceCoordinator.h"

#include <algorithm>

#include "app/core/Coordinator.h"
#include "app/core/Forwarding.h"
#include "app/core/ScreenHosting.h"
#include "app/core/SignedInProfile.h"
#include "app/core/WindowKey.h"
#include "app/profile/experiences/AddExperience.h"
#include "app/profile/experiences/EditExperience.h"
#include "app/profile/experiences/ExperiencesList.h"
#include "platform/lumaform/HostingScreenController.h"

namespace kestrova {

// The base class gets a copy of the pointer before it is moved into the member.
// initialViewControllers then reads the member, not the emptied parameter, which works because
// navigationController is declared before it.
ExperienceCoordinator::ExperienceCoordinator(std::shared_ptr<ui::UINavigationController> navigation, std::shared_ptr<ui::UIWindow> appWindow)
    : PushedFlow(navigation), navigationController(std::move(navigation)), initialViewControllers(navigationController->viewControllers()),
      window(std::move(appWindow)) {}

std::shared_ptr<ExperienceCoordinator> ExperienceCoordinator::make(std::shared_ptr<ui::UINavigationController> navigationController,
                                                                   std::shared_ptr<ui::UIWindow> window) {
    auto coordinator = std::make_shared<ExperienceCoordinator>(std::move(navigationController), std::move(window));
    // Done here and not in the constructor, because it needs a shared pointer to the coordinator,
    // which exists only once construction is over.
    coordinator->becomeNavigationDelegate(coordinator);
    return coordinator;
}

void ExperienceCoordinator::start() {
    // Repeated after make so that the flow holds the delegate role when its first screen is
    // pushed, even if another object took it in between.
    becomeNavigationDelegate(std::static_pointer_cast<ExperienceCoordinator>(shared_from_this()));
    // The current profile, read once: later changes never push from here.
    const auto profile = signedInProfile();
    if (!profile) return;
    if (!profile->experiences.empty()) {
        place(*navigationController, makeListScreen(), ScreenHosting::push());
    } else {
        pushAddScreen();
    }
}

// Hosts the list without placing it: start pushes the controller, while didAddExperience slips it
// into the stack under another screen.
std::shared_ptr<ui::UIViewController> ExperienceCoordinator::makeListScreen() {
    auto model = std::make_shared<ExperiencesListViewModel>();
    std::weak_ptr<ExperienceCoordinator> weak = weakSelf<ExperienceCoordinator>();
    forward(model->navigation, weak,
            [](ExperienceCoordinator& self, const ExperiencesListViewModel::Navigation& navigation) {
                // Any navigation value other than Update opens the add form.
                if (const auto* update = std::get_if<ExperiencesListViewModel::Navigation::Update>(&navigation.value)) {
                    self.pushEditScreen(update->experience);
                } else {
                    self.pushAddScreen();
                }
            })
        .store(cancellables);
    return host(screenContainer<ExperiencesListViewContainer>(model), ScreenHosting::push().inWindow(window));
}

void ExperienceCoordinator::pushAddScreen() {
    auto model = std::make_shared<AddExperienceViewModel>();
    // The keyboard modifier of the form reads the window too, so the add screen gets it as well.
    auto controller = show(*navigationController, screenContainer<AddExperienceViewContainer>(model), ScreenHosting::push().inWindow(window));
    std::weak_ptr<ExperienceCoordinator> weak = weakSelf<ExperienceCoordinator>();
    // Held weakly, because the subscription is stored in the coordinator and would otherwise keep
    // the screen's controller alive after it has left the stack.
    std::weak_ptr<ui::UIViewController> screen = controller;
    forward(model->didAddExperience, weak, [screen](ExperienceCoordinator& self) { self.didAddExperience(screen); })
        .store(cancellables);
}

void ExperienceCoordinator::pushEditScreen(const Experience& experience) {
    auto model = std::make_shared<EditExperienceViewModel>(experience);
    // Runs before the screen is shown, so a write still on its way is already reflected in the
    // form when it appears.
    model->followWriteOnItsWay();
    auto controller = show(*navigationController, screenContainer<EditExperienceViewContainer>(model), ScreenHosting::push().inWindow(window));
    std::weak_ptr<ExperienceCoordinator> weak = weakSelf<ExperienceCoordinator>();
    std::weak_ptr<ui::UIViewController> screen = controller;
    forward(model->didFinishEdit, weak,
            [screen](ExperienceCoordinator& self, const UserProfile& profile) { self.didFinishEdit(profile, screen); })
        .store(cancellables);
}

void ExperienceCoordinator::remove(const std::shared_ptr<ui::UIViewController>& screen) { removePushed(*navigationController, screen); }

void ExperienceCoordinator::didAddExperience(const std::weak_ptr<ui::UIViewController>& addScreen) {
    auto screen = addScreen.lock();
    if (!screen) return;
    auto stack = navigationController->viewControllers();
    const auto found = std::find(stack.begin(), stack.end(), screen);
    if (found == stack.end()) return;
    // The add screen was the flow's first: the list goes under it, unseen, before it leaves.
    if (static_cast<std::size_t>(found - stack.begin()) == initialViewControllers.size()) {
        // If the flow found two screens, the add screen stands at index 2: [a, b, add] becomes [a,
        // b, list, add], and the removal below leaves [a, b, list]. Without the list, the removal
        // would bring the stack back to the initial screens and end the flow. An add screen opened
        // from the list stands at index 3 and is only removed.
        stack.insert(found, makeListScreen());
        navigationController->setViewControllers(std::move(stack), false);
    }
    remove(screen);
}

void ExperienceCoordinator::didFinishEdit(const UserProfile& profile, const std::weak_ptr<ui::UIViewController>& editScreen) {
    auto screen = editScreen.lock();
    if (!screen) return;
    if (profile.experiences.empty()) {
        // The last one went: back to the screens the flow found, which ends it.
        const auto stack = navigationController->viewControllers();
        // When the edit screen is no longer on the stack, the student has gone elsewhere, and
        // resetting the stack would take away the screens she is on now.
        if (std::find(stack.begin(), stack.end(), screen) == stack.end()) return;
        navigationController->setViewControllers(initialViewControllers, true);
        return;
    }
    remove(screen);
}

void ExperienceCoordinator::flowDidEnd() { reportFlowEnd(); }

}  // namespace kestrova
