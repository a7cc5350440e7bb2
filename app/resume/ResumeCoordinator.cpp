#include "app/resume/ResumeCoordinator.h"

#include <algorithm>

#include "app/core/AppEnvironment.h"
#include "app/core/Forwarding.h"
#include "app/core/SessionManager.h"
#include "app/resume/CvdropView.h"
#include "app/resume/CvdropViewModel.h"
#include "app/resume/UpdateResumeView.h"
#include "app/resume/UpdateResumeViewModel.h"
#include "platform/lumaform/HostingScreenController.h"

namespace kestrova {

namespace {

class ClosureDelegate : public ResumeCoordinatorDelegate {
public:
    explicit ClosureDelegate(std::function<void(Coordinator&)> didFinish) : didFinish_(std::move(didFinish)) {}
    void resumeCoordinatorDidFinish(ResumeCoordinator& coordinator) override {
        if (didFinish_) didFinish_(coordinator);
    }

private:
    std::function<void(Coordinator&)> didFinish_;
};

}  // namespace

ResumeCoordinator::ResumeCoordinator(Flow chosenFlow, std::shared_ptr<ui::UINavigationController> navigation)
    : PushedFlow(navigation), flow(chosenFlow), navigationController(std::move(navigation)),
      initialViewControllers(navigationController->viewControllers()) {}

std::shared_ptr<ResumeCoordinator> ResumeCoordinator::make(Flow flow, std::shared_ptr<ui::UINavigationController> navigationController) {
    return std::make_shared<ResumeCoordinator>(flow, std::move(navigationController));
}

std::shared_ptr<ui::UIViewController> ResumeCoordinator::makeUploadScreen(bool observeFinish) {
    auto model = CvdropViewModel::make();
    auto screen = host(views::Node(CvdropViewContainer{}).environmentObject(model));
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
            stack.erase(found, stack.end());
            self.navigationController->setViewControllers(stack, true);
        }).store(cancellables);
    }
    return screen;
}

void ResumeCoordinator::start() {
    becomeNavigationDelegate(std::static_pointer_cast<ResumeCoordinator>(shared_from_this()));
    if (flow == Flow::onboardingShortlist) {
        navigationController->pushViewController(makeUploadScreen(true), true);
        return;
    }
    const auto& sessionManager = AppEnvironment::current().sessionManager;
    std::weak_ptr<ResumeCoordinator> weak = weakSelf<ResumeCoordinator>();
    const auto resumes = sessionManager->publisher.compactMap([](const Session& session) { return session.state.profile(); })
                             .removeDuplicates()
                             .map([](const UserProfile& profile) { return profile.resume; })
                             .removeDuplicates();
    forward(resumes, weak, [](ResumeCoordinator& self, const std::optional<Resume>& resume) { self.show(resume); })
        .store(cancellables);
}

void ResumeCoordinator::show(const std::optional<Resume>& resume) {
    if (hasEnded()) return;
    std::shared_ptr<ui::UIViewController> screen;
    redirectToCvdrop_ = reactive::AnyCancellable();
    if (!resume) {
        screen = makeUploadScreen(false);
    } else {
        auto model = UpdateResumeViewModel::make(*resume);
        std::weak_ptr<ResumeCoordinator> weak = weakSelf<ResumeCoordinator>();
        redirectToCvdrop_ = forward(model->redirectToCvdrop, weak, [](ResumeCoordinator& self) {
            self.navigationController->pushViewController(self.makeUploadScreen(false), true);
        });
        screen = host(views::Node(UpdateResumeViewContainer{}).environmentObject(model));
    }
    const bool animated = navigationController->viewControllers().size() == initialViewControllers.size();
    auto stack = initialViewControllers;
    stack.push_back(std::move(screen));
    navigationController->setViewControllers(stack, animated);
}

void ResumeCoordinator::flowDidEnd() {
    auto keep = shared_from_this();
    redirectToCvdrop_ = reactive::AnyCancellable();
    cancellables.clear();
    if (auto parent = delegate.lock()) parent->resumeCoordinatorDidFinish(*this);
}

std::shared_ptr<ResumeCoordinator> makeResumeFlow(ResumeCoordinator::Flow flow,
                                                  std::shared_ptr<ui::UINavigationController> navigationController,
                                                  std::function<void(Coordinator&)> didFinish) {
    auto coordinator = ResumeCoordinator::make(flow, std::move(navigationController));
    auto delegate = std::make_shared<ClosureDelegate>(std::move(didFinish));
    coordinator->delegate = delegate;
    coordinator->retainedDelegate = delegate;
    return coordinator;
}

}  // namespace kestrova
