/*
 * Runs a sheet whose navigation controller belongs to the flow, while the owner's controller
 * serves only to present it. The screen's model sends two signals, one to add an experience and
 * one to close, and each is forwarded to a method here. The end is reported after the close
 * button's dismissal, after a swipe, or straight away if the sheet could not be presented.
 */
#include "app/shortlist/ShortlistEnabledCoordinator.h"

#include "app/core/Forwarding.h"
#include "app/core/Presentation.h"
#include "app/core/ScreenHosting.h"
#include "app/shortlist/ShortlistEnabledView.h"
#include "app/shortlist/ShortlistEnabledViewModel.h"
#include "platform/lumaform/HostingScreenController.h"

namespace kestrova {

ShortlistEnabledCoordinator::ShortlistEnabledCoordinator(std::shared_ptr<ui::UINavigationController> navigation,
                                                         std::shared_ptr<ui::UIWindow> appWindow)
    : navigationController(std::move(navigation)), window(std::move(appWindow)) {}

std::shared_ptr<ShortlistEnabledCoordinator> ShortlistEnabledCoordinator::make(std::shared_ptr<ui::UINavigationController> navigationController,
                                                                               std::shared_ptr<ui::UIWindow> window) {
    auto coordinator = std::make_shared<ShortlistEnabledCoordinator>(std::move(navigationController), std::move(window));
    // Set here and not in the constructor, because the delegate needs the shared pointer that
    // exists only once make_shared has returned. A coordinator built without make() would not hear
    // of a swipe down.
    if (auto presentation = coordinator->flowNavigationController->presentationController()) presentation->delegate = coordinator;
    return coordinator;
}

void ShortlistEnabledCoordinator::start() {
    auto model = std::make_shared<ShortlistEnabledViewModel>();
    auto weak = weakSelf<ShortlistEnabledCoordinator>();
    // Both subscriptions are in place before the sheet is presented, so the first tap already
    // finds its receiver.
    forward(model->experienceCardViewModel.get()->redirectToAddExperience, weak, &ShortlistEnabledCoordinator::showAddExperience)
        .store(cancellables);
    forward(model->didClose, weak, &ShortlistEnabledCoordinator::close).store(cancellables);
    auto screen = host(screenContainer<ShortlistEnabledViewContainer>(model), ScreenHosting::push().inWindow(window));
    // Set without animation, so the screen is in the sheet before the presentation itself
    // animates.
    flowNavigationController->setViewControllers({screen}, false);
    // Over whatever is up when the opt-in's answer lands (the browser the student opened meanwhile).
    if (!presentOnTop(*navigationController, flowNavigationController, typeName())) reportFlowEnd();
}

void ShortlistEnabledCoordinator::showAddExperience() {
    // Inside the sheet, over the screen: the owner's stack stays as it is.
    auto flow = ExperienceCoordinator::make(flowNavigationController, window);
    // The child is dropped when it reports its end; the weak capture keeps its handler from owning
    // the parent.
    startChild(flow, [weak = weakSelf<ShortlistEnabledCoordinator>()](ExperienceCoordinator& ended) {
        if (auto self = weak.lock()) self->removeChild(ended);
    });
}

void ShortlistEnabledCoordinator::close() {
    auto weak = weakSelf<ShortlistEnabledCoordinator>();
    // This sheet alone: what it was shown over stays.
    dismissPresentation(*flowNavigationController, true, [weak] {
        if (auto self = weak.lock()) self->reportFlowEnd();
    });
}

// The swipe has already taken the sheet away, so there is nothing left to dismiss.
void ShortlistEnabledCoordinator::presentationControllerDidDismiss(ui::UIPresentationController&) { reportFlowEnd(); }

std::shared_ptr<ShortlistEnabledCoordinator> makeShortlistEnabledFlow(std::shared_ptr<ui::UINavigationController> navigationController,
                                                                      std::shared_ptr<ui::UIWindow> window,
                                                                      ShortlistEnabledCoordinatorDelegate didFinish) {
    auto flow = ShortlistEnabledCoordinator::make(std::move(navigationController), std::move(window));
    // Attached before the flow is handed out, so an end reported from within start() still reaches
    // the owner.
    Coordinator::whenFlowEnds(*flow, std::move(didFinish));
    return flow;
}

}  // namespace kestrova
