// The profile coordinator's routes to the profile's own editing: the edit form with the journey
// choice its goal card opens, and the experiences flow.
#include <algorithm>

#include "app/core/ScreenHosting.h"
#include "app/core/WiringFault.h"
#include "app/profile/EditProfileView.h"
#include "app/profile/ProfileCoordinator.h"
#include "app/profile/ProfileHub.h"
#include "platform/lumaform/HostingScreenController.h"

namespace kestrova {

void ProfileCoordinator::showEditProfile() {
    // Without a current profile in the service (a logout meanwhile) the form is not opened.
    auto model = EditProfileViewModel::make();
    if (!model) return;
    std::weak_ptr<ProfileCoordinator> weak = weakSelf<ProfileCoordinator>();
    goalCardRedirect_ = reactive::AnyCancellable();
    if (const auto& goal = model->editSegmentationCardViewModel) {
        goalCardRedirect_ = goal->redirect.sink([weak](const std::optional<UniversalJourneyStatus>& status) {
            auto self = weak.lock();
            const auto& makeChoice = profileHub().goalChoice;
            if (!self) return;
            if (!makeChoice) return logWiringFault("goal choice");
            auto choice = makeChoice(status);
            if (!choice || !choice->screen.content) return;
            auto screen = host(choice->screen.content());
            std::weak_ptr<ui::UIViewController> shown = screen;
            self->goalChoiceFinish_ = choice->didFinish.sink([weak, shown, keep = choice](reactive::Unit) {
                auto coordinator = weak.lock();
                auto controller = shown.lock();
                if (!coordinator || !controller) return;
                // Its own screen only, wherever it stands.
                auto stack = coordinator->navigationController->viewControllers();
                if (!stack.empty() && stack.back() == controller) {
                    coordinator->navigationController->popViewController(true);
                } else if (auto found = std::find(stack.begin(), stack.end(), controller); found != stack.end()) {
                    stack.erase(found);
                    coordinator->navigationController->setViewControllers(std::move(stack), false);
                }
            });
            self->push(screen);
        });
    }
    push(host(screenContainer<EditProfileViewContainer>(model), ScreenHosting::push().inWindow(window)));
}

void ProfileCoordinator::startExperiencesFlow() {
    startChild(ExperienceCoordinator::make(navigationController, window),
               [weak = weakSelf<ProfileCoordinator>()](ExperienceCoordinator& ended) {
                   if (auto self = weak.lock()) self->childDidFinish(ended, true);
               });
}

}  // namespace kestrova
