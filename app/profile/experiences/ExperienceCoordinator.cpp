#include "app/profile/experiences/ExperienceCoordinator.h"

#include <algorithm>

#include "app/core/Coordinator.h"
#include "app/core/Forwarding.h"
#include "app/core/SignedInProfile.h"
#include "app/core/WindowKey.h"
#include "app/profile/experiences/AddExperience.h"
#include "app/profile/experiences/EditExperience.h"
#include "app/profile/experiences/ExperiencesList.h"
#include "platform/lumaform/HostingScreenController.h"

namespace kestrova {

namespace {

std::shared_ptr<lumaform::HostingScreenController> hostExperienceScreen(views::Node root) {
    return Coordinator::host(std::move(root));
}

}  // namespace

ExperienceCoordinator::ExperienceCoordinator(std::shared_ptr<ui::UINavigationController> navigation, std::shared_ptr<ui::UIWindow> appWindow)
    : PushedFlow(navigation), navigationController(std::move(navigation)), initialViewControllers(navigationController->viewControllers()),
      window(std::move(appWindow)) {}

std::shared_ptr<ExperienceCoordinator> ExperienceCoordinator::make(std::shared_ptr<ui::UINavigationController> navigationController,
                                                                   std::shared_ptr<ui::UIWindow> window) {
    auto coordinator = std::make_shared<ExperienceCoordinator>(std::move(navigationController), std::move(window));
    coordinator->becomeNavigationDelegate(coordinator);
    return coordinator;
}

void ExperienceCoordinator::start() {
    becomeNavigationDelegate(std::static_pointer_cast<ExperienceCoordinator>(shared_from_this()));
    // The current profile, read once: later changes never push from here.
    const auto profile = signedInProfile();
    if (!profile) return;
    if (!profile->experiences.empty()) {
        navigationController->pushViewController(makeListScreen(), true);
    } else {
        pushAddScreen();
    }
}

std::shared_ptr<ui::UIViewController> ExperienceCoordinator::makeListScreen() {
    auto model = std::make_shared<ExperiencesListViewModel>();
    std::weak_ptr<ExperienceCoordinator> weak = weakSelf<ExperienceCoordinator>();
    forward(model->navigation, weak,
            [](ExperienceCoordinator& self, const ExperiencesListViewModel::Navigation& navigation) {
                if (const auto* experience = std::get_if<Experience>(&navigation)) {
                    self.pushEditScreen(*experience);
                } else {
                    self.pushAddScreen();
                }
            })
        .store(cancellables);
    views::Node root = views::Node(ExperiencesListViewContainer{}).environmentObject(model);
    // Weakly: the window holds the stack that holds this screen.
    const std::weak_ptr<ui::UIWindow> shownWindow = window;
    root = root.environment([shownWindow](views::EnvironmentValues& values) { setWindow(values, shownWindow.lock()); });
    return hostExperienceScreen(std::move(root));
}

void ExperienceCoordinator::pushAddScreen() {
    auto model = std::make_shared<AddExperienceViewModel>();
    // The keyboard modifier of the form reads the window too, so the add screen gets it as well.
    // Weakly: the window holds the stack that holds this screen.
    const std::weak_ptr<ui::UIWindow> shownWindow = window;
    auto controller = hostExperienceScreen(views::Node(AddExperienceViewContainer{})
                                               .environmentObject(model)
                                               .environment([shownWindow](views::EnvironmentValues& values) { setWindow(values, shownWindow.lock()); }));
    std::weak_ptr<ExperienceCoordinator> weak = weakSelf<ExperienceCoordinator>();
    std::weak_ptr<ui::UIViewController> screen = controller;
    forward(model->didAddExperience, weak, [screen](ExperienceCoordinator& self) { self.didAddExperience(screen); })
        .store(cancellables);
    navigationController->pushViewController(controller, true);
}

void ExperienceCoordinator::pushEditScreen(const Experience& experience) {
    auto model = std::make_shared<EditExperienceViewModel>(experience);
    // Weakly: the window holds the stack that holds this screen.
    const std::weak_ptr<ui::UIWindow> shownWindow = window;
    auto controller = hostExperienceScreen(views::Node(EditExperienceViewContainer{})
                                               .environment([shownWindow](views::EnvironmentValues& values) { setWindow(values, shownWindow.lock()); })
                                               .environmentObject(model));
    std::weak_ptr<ExperienceCoordinator> weak = weakSelf<ExperienceCoordinator>();
    std::weak_ptr<ui::UIViewController> screen = controller;
    forward(model->didFinishEdit, weak,
            [screen](ExperienceCoordinator& self, const UserProfile& profile) { self.didFinishEdit(profile, screen); })
        .store(cancellables);
    navigationController->pushViewController(controller, true);
}

void ExperienceCoordinator::remove(const std::shared_ptr<ui::UIViewController>& screen) {
    auto stack = navigationController->viewControllers();
    const auto found = std::find(stack.begin(), stack.end(), screen);
    if (found == stack.end()) return;
    if (found + 1 == stack.end()) {
        navigationController->popViewController(true);
        return;
    }
    stack.erase(found);
    navigationController->setViewControllers(std::move(stack), false);
}

void ExperienceCoordinator::didAddExperience(const std::weak_ptr<ui::UIViewController>& addScreen) {
    auto screen = addScreen.lock();
    if (!screen) return;
    auto stack = navigationController->viewControllers();
    const auto found = std::find(stack.begin(), stack.end(), screen);
    if (found == stack.end()) return;
    // The add screen was the flow's first: the list goes under it, unseen, before it leaves.
    if (static_cast<std::size_t>(found - stack.begin()) == initialViewControllers.size()) {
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
        if (std::find(stack.begin(), stack.end(), screen) == stack.end()) return;
        navigationController->setViewControllers(initialViewControllers, true);
        return;
    }
    remove(screen);
}

void ExperienceCoordinator::flowDidEnd() {
    auto keep = shared_from_this();
    if (auto parent = delegate.lock()) parent->experiencesCoordinatorDidFinish(*this);
}

}  // namespace kestrova
