#pragma once
// One job details flow on the tab's navigation stack: it pushes the job details screen, opens
// what the screen's apply buttons ask for (the employer's page in the in-app browser, or one of
// the apply screens), replaces a finished apply screen by the congratulation screen, and ends when
// the job details screen has left the stack.
//
//     auto flow = JobDetailsCoordinator::make(navigationController, data, saveManager);
//     startChild(flow, [weak](JobDetailsCoordinator& ended) { ...remove it... });
#include <memory>
#include <optional>
#include <vector>

#include "app/core/Coordinator.h"
#include "app/core/JobDetailsData.h"
#include "app/core/PushedFlow.h"
#include "app/jobdetails/JobDetailsCoordinatorDelegate.h"
#include "platform/reactive/Cancellable.h"
#include "platform/ui/UINavigationController.h"

namespace kestrova {

class JobAdSaveManager;
struct JobApplyType;
struct ApplicationData;

class JobDetailsCoordinator : public Coordinator, public PushedFlow {
public:
    // Records the stack as it is now and becomes the navigation controller's delegate, keeping the
    // delegate it replaces to give it back when the flow ends.
    static std::shared_ptr<JobDetailsCoordinator> make(std::shared_ptr<ui::UINavigationController> navigationController,
                                                       JobDetailsData jobDetailsData,
                                                       std::shared_ptr<JobAdSaveManager> jobAdSaveManager);

    const std::shared_ptr<ui::UINavigationController> navigationController;
    const std::vector<std::shared_ptr<ui::UIViewController>> initialViewControllers;
    const JobDetailsData jobDetailsData;
    const std::shared_ptr<JobAdSaveManager> jobAdSaveManager;

    // Builds the screen's model for the record (applied, archived or any other job ad) and pushes
    // the job details screen, animated.
    void start() override;
    std::string typeName() const override { return "JobDetailsCoordinator"; }

    // The pushed job details screen, while the flow holds it.
    std::shared_ptr<ui::UIViewController> jobDetailsController() const { return jobDetailsController_.lock(); }

    JobDetailsCoordinator(std::shared_ptr<ui::UINavigationController> navigationController, JobDetailsData jobDetailsData,
                          std::shared_ptr<JobAdSaveManager> jobAdSaveManager);

protected:
    // The job details screen has left the stack (PushedFlow): the visit counts for store review,
    // and the parent removes the flow.
    void flowDidEnd() override;

private:
    void handle(const JobApplyType& applyType);
    // An application to the ad is on its way (logged): the apply tap does nothing.
    bool applicationOnItsWay(const ApplicationData& applicationData) const;
    // Replaces the finished apply screen (by identity) by the congratulation screen.
    void showCongratulation(bool isSimplifiedApplication, const std::weak_ptr<ui::UIViewController>& applyScreen);
    // Pushes the apply screen made for the model; its didFinish shows the congratulation.
    template <class Model, class MakeScreen>
    void openApplyScreen(std::shared_ptr<Model> model, MakeScreen makeScreen, bool isSimplifiedApplication);

    std::weak_ptr<ui::UIViewController> jobDetailsController_;
    bool shown_ = false;
    // Noted when the company's address is asked of the server: the page opens only if nothing
    // navigated away before the answer.
    std::optional<WaitMark> externalApplyMark_;

    // Last, so that the subscriptions end before the members their closures read (reactive::SubscriptionBag).
    reactive::SubscriptionBag cancellables;
};

}  // namespace kestrova
