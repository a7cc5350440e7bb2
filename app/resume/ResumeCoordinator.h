#pragma once
// The resume flow on its starter's navigation controller. From the profile it shows the upload
// screen while the profile has no resume and the update screen while it has one, replacing the
// screen whenever the stored resume changes; from the shortlist onboarding it pushes the upload
// screen once and pops it after a successful upload. It ends once the stack is back at (or below)
// the depth it found.
//
//     auto flow = ResumeCoordinator::make(ResumeCoordinator::Flow::profile, navigationController);
//     parent->startChild(flow, [weak](ResumeCoordinator& ended) { ...remove it... });
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "UserProfileService/UserProfile.h"
#include "app/core/Coordinator.h"
#include "app/core/PushedFlow.h"
#include "platform/reactive/Cancellable.h"
#include "platform/ui/UINavigationController.h"

namespace kestrova {

class ResumeCoordinator;

// What the starter does when the flow ends (Coordinator::reportFlowEnd).
using ResumeCoordinatorDelegate = FlowEnd<ResumeCoordinator>;

class ResumeCoordinator : public Coordinator, public PushedFlow {
public:
    enum class Flow { profile, onboardingShortlist };

    static std::shared_ptr<ResumeCoordinator> make(Flow flow, std::shared_ptr<ui::UINavigationController> navigationController);
    ResumeCoordinator(Flow flow, std::shared_ptr<ui::UINavigationController> navigationController);

    const Flow flow;
    const std::shared_ptr<ui::UINavigationController> navigationController;
    const std::vector<std::shared_ptr<ui::UIViewController>> initialViewControllers;

    void start() override;
    std::string typeName() const override { return "ResumeCoordinator"; }

    // For tests only.
    std::size_t subscriptionCountForTesting() const { return cancellables.size(); }

protected:
    void flowDidEnd() override;

private:
    void showResume(const std::optional<Resume>& resume);
    std::shared_ptr<ui::UIViewController> makeUploadScreen(bool observeFinish);

    // The replace button of the update screen on show, replaced with that screen.
    reactive::AnyCancellable redirectToCvdrop_;

    // Last, so that the subscriptions end before the members their closures read (reactive::SubscriptionBag).
    reactive::SubscriptionBag cancellables;
};

std::shared_ptr<ResumeCoordinator> makeResumeFlow(ResumeCoordinator::Flow flow,
                                                  std::shared_ptr<ui::UINavigationController> navigationController,
                                                  ResumeCoordinatorDelegate didFinish);

}  // namespace kestrova
