/*
 * Keeps the navigation stack at the controllers found on construction plus the flow's own screens.
 * In the profile flow the session is narrowed down to the resume, and each changed value makes
 * showResume rebuild the stack; in the onboarding flow a single upload screen is pushed and taken
 * off by its own finish signal. Ending the flow drops the subscriptions before the starter is
 * told.
 */
#include "app/resume/ResumeCoordinator.h"

#include <algorithm>

#include "app/core/AppEnvironment.h"
#include "app/core/Forwarding.h"
#include "app/core/ScreenHosting.h"
#include "app/core/SessionManager.h"
#include "app/resume/CvdropView.h"
#include "app/resume/CvdropViewModel.h"
#include "app/resume/UpdateResumeView.h"
#include "app/resume/UpdateResumeViewModel.h"
#include "platform/lumaform/HostingScreenController.h"

namespace kestrova {

// The parameter is copied for PushedFlow before it is moved, and the starting stack is read from
// the member, not from the emptied parameter. This relies on navigationController being declared
// before initialViewControllers, and on a non-null controller.
ResumeCoordinator::ResumeCoordinator(Flow chosenFlow, std::shared_ptr<ui::UINavigationController> navigation)
    : PushedFlow(navigation), flow(chosenFlow), navigationController(std::move(navigation)),
      initialViewControllers(navigationController->viewControllers()) {}

std::shared_ptr<ResumeCoordinator> ResumeCoordinator::make(Flow flow, std::shared_ptr<ui::UINavigationController> navigationController) {
    return std::make_shared<ResumeCoordinator>(flow, std::move(navigationController));
}

// observeFinish is true for onboarding only; in the profile flow the changed resume replaces the
// screen through showResume, so a pop as well would compete with it.
std::shared_ptr<ui::UIViewController> ResumeCoordinator::makeUploadScreen(bool observeFinish) {
    auto model = CvdropViewModel::make();
    auto screen = host(screenContainer<CvdropViewContainer>(model));
    if (observeFinish) {
        std::weak_ptr<ResumeCoordinator> weak = weakSelf<ResumeCoordinator>();
        std::weak_ptr<ui::UIViewController> weakScreen = screen;
        forward(model->didFinish, weak, [weakScreen](ResumeCoordinator& self) {
            auto shown = weakScreen.lock();
            if (!shown) return;
            // The upload screen itself leaves, never whatever happens to be on top.
            auto stack = self.navigationController->viewControllers();
            const auto found = std::find(stack.begin(), stack.end(), shown);
            if (found == stack.end()) return;
            // Erases to the end, so screens above the upload screen go too: [A, upload, B] becomes
            // [A].
            stack.erase(found, stack.end());
            self.navigationController->setViewControllers(stack, true);
        }).store(cancellables);
    }
    return screen;
}

void ResumeCoordinator::start() {
    becomeNavigationDelegate(std::static_pointer_cast<ResumeCoordinator>(shared_from_this()));
    if (flow == Flow::onboardingShortlist) {
        place(*navigationController, makeUploadScreen(true), ScreenHosting::push());
        return;
    }
    const auto& sessionManager = AppEnvironment::current().sessionManager;
    std::weak_ptr<ResumeCoordinator> weak = weakSelf<ResumeCoordinator>();
    // Sessions without a profile are dropped, so they don't count as a missing resume. The second
    // removeDuplicates matters after the map: a profile whose other fields changed must not
    // rebuild the screen.
    const auto resumes = sessionManager->publisher.compactMap([](const Session& session) { return session.state.profile(); })
                             .removeDuplicates()
                             .map([](const UserProfile& profile) { return profile.resume; })
                             .removeDuplicates();
    forward(resumes, weak, [](ResumeCoordinator& self, const std::optional<Resume>& resume) { self.showResume(resume); })
        .store(cancellables);
}

void ResumeCoordinator::showResume(const std::optional<Resume>& resume) {
    // A value arriving after the end would put a screen back on a stack the flow has already left.
    if (hasEnded()) return;
    std::shared_ptr<ui::UIViewController> screen;
    redirectToCvdrop_ = reactive::AnyCancellable();
    if (!resume) {
        screen = makeUploadScreen(false);
    } else {
        auto model = UpdateResumeViewModel::make(*resume);
        std::weak_ptr<ResumeCoordinator> weak = weakSelf<ResumeCoordinator>();
        redirectToCvdrop_ = forward(model->redirectToCvdrop, weak, [](ResumeCoordinator& self) {
            place(*self.navigationController, self.makeUploadScreen(false), ScreenHosting::push());
        });
        screen = host(screenContainer<UpdateResumeViewContainer>(model));
    }
    // With two initial controllers, the first screen finds a stack of two and slides in; a
    // replacement finds three or more and swaps without animation.
    const bool animated = navigationController->viewControllers().size() == initialViewControllers.size();
    // Rebuilding from the initial stack also removes an upload screen pushed over the update
    // screen.
    auto stack = initialViewControllers;
    stack.push_back(std::move(screen));
    navigationController->setViewControllers(stack, animated);
}

void ResumeCoordinator::flowDidEnd() {
    redirectToCvdrop_ = reactive::AnyCancellable();
    cancellables.clear();
    reportFlowEnd();
}

std::shared_ptr<ResumeCoordinator> makeResumeFlow(ResumeCoordinator::Flow flow,
                                                  std::shared_ptr<ui::UINavigationController> navigationController,
                                                  ResumeCoordinatorDelegate didFinish) {
    auto coordinator = ResumeCoordinator::make(flow, std::move(navigationController));
    Coordinator::whenFlowEnds(*coordinator, std::move(didFinish));
    return coordinator;
}

}  // namespace kestrova
