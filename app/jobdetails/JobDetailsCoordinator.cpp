/*
 * Runs one visit to a job's details, from the push of the screen to the report that the flow has
 * ended. The start chooses a view model, subscribes to its apply taps and shows the screen. Each
 * tap arrives in handle, which opens the employer's page or pushes an apply screen; when that
 * screen's model finishes, the congratulation takes its place in the stack. The subscriptions live
 * in cancellables and reach the coordinator through weak pointers, so they do not keep it alive.
 * Create the flow with make and then call start, as the constructor alone does not register the
 * navigation delegate.
 */
#include "app/jobdetails/JobDetailsCoordinator.h"

#include <utility>

#include "app/apply/ApplicationCongratulationViewModel.h"
#include "app/apply/ApplyComponentViewModel.h"
#include "app/apply/ApplyScreens.h"
#include "app/apply/FastApplyWithCoverLetterViewModel.h"
#include "app/apply/FastApplyWithTextViewModel.h"
#include "app/apply/TwoClicksApplyViewModel.h"
#include "app/core/AppEnvironment.h"
#include "app/core/Forwarding.h"
#include "app/core/Presentation.h"
#include "app/core/ScreenHosting.h"
#include "app/core/ShellLog.h"
#include "app/core/StoreReviewManager.h"
#include "app/jobdetails/JobDetailsView.h"
#include "app/jobdetails/JobDetailsViewModel.h"
#include "app/jobs/JobAdSaveManager.h"
#include "app/jobs/JobApplyType.h"
#include "app/ui/WebLinkPolicy.h"
#include "platform/lumaform/Design.h"
#include "platform/lumaform/HostingScreenController.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/ui/SystemControllers.h"
#include "platform/views/Node.h"

namespace kestrova {

namespace {

constexpr const char* kLogLabel = "JobDetailsCoordinator";

}  // namespace

// The base class gets a copy of the navigation pointer before the member takes it by move. The
// initial stack is then read through the member, not the emptied parameter, which relies on
// navigationController being declared ahead of initialViewControllers.
JobDetailsCoordinator::JobDetailsCoordinator(std::shared_ptr<ui::UINavigationController> navigation, JobDetailsData data,
                                             std::shared_ptr<JobAdSaveManager> saveManager)
    : PushedFlow(navigation),
      navigationController(std::move(navigation)),
      initialViewControllers(navigationController->viewControllers()),
      jobDetailsData(std::move(data)),
      jobAdSaveManager(std::move(saveManager)) {}

std::shared_ptr<JobDetailsCoordinator> JobDetailsCoordinator::make(
    std::shared_ptr<ui::UINavigationController> navigationController, JobDetailsData jobDetailsData,
    std::shared_ptr<JobAdSaveManager> jobAdSaveManager) {
    auto coordinator = std::make_shared<JobDetailsCoordinator>(std::move(navigationController), std::move(jobDetailsData),
                                                               std::move(jobAdSaveManager));
    // The delegate registration needs the shared pointer to the coordinator, which does not exist
    // yet while the constructor runs, so it is a separate step here.
    coordinator->becomeNavigationDelegate(coordinator);
    return coordinator;
}

void JobDetailsCoordinator::start() {
    const auto& job = jobDetailsData.jobAd;
    std::shared_ptr<JobDetailsViewModel> viewModel;
    // The display context is tested before the archived flag: an archived ad opened in the applied
    // context gets the applied model. The last branch passes the context on, as it still covers
    // several cases.
    if (jobDetailsData.displayContext == JobDetailsDisplayContext::applied) {
        viewModel = JobDetailsViewModel::makeApplied(job, jobAdSaveManager);
    } else if (job.isArchived) {
        viewModel = JobDetailsViewModel::makeArchived(job, jobAdSaveManager);
    } else {
        viewModel = JobDetailsViewModel::make(job, jobAdSaveManager, jobDetailsData.displayContext);
    }
    if (!viewModel) {
        // Only the signed-in app opens job details; without a student there is nothing to show.
        // The flow ends at once, as nothing was shown: no visit is counted.
        if (auto logger = shell_detail::labelledLogger(kLogLabel)) logger->error("Job details opened without a signed-in student");
        endFlow();
        return;
    }
    // A model may come without this publisher; then no apply tap reaches handle.
    if (viewModel->applyClikedPublisher) {
        forward(*viewModel->applyClikedPublisher, weakSelf<JobDetailsCoordinator>(), &JobDetailsCoordinator::handle).store(cancellables);
    }
    // The company's page opens once the server has resolved its address: the wait starts at the tap.
    for (const auto& component : {viewModel->topApplyComponentViewModel.get(), viewModel->bottomApplyComponentViewModel.get()}) {
        // Either apply component may be null, and there is then nothing to wait for.
        if (!component) continue;
        component->externalApplySubject
            .sink([weak = weakSelf<JobDetailsCoordinator>()](const foundation::URL&) {
                // A later tap overwrites the mark, so handle judges the most recent wait.
                if (auto self = weak.lock()) self->externalApplyMark_ = self->markWait();
            })
            .store(cancellables);
    }
    // flowDidEnd counts the visit only when this flag is set, so it must stay after the early
    // return above.
    shown_ = true;
    // The screen is kept weakly: the navigation stack owns it, and jobDetailsController() gives
    // null once it has been released.
    jobDetailsController_ = show(*navigationController, screenContainer<JobDetailsViewContainer>(viewModel));
}

// Opens what an apply tap asks for. The employer's page needs an address and the three apply
// screens need application data; a tap without them does nothing. The flag given to
// openApplyScreen ends up in the congratulation's model: false for the two-click application, true
// for both fast ones.
void JobDetailsCoordinator::handle(const JobApplyType& applyType) {
    switch (applyType.kind) {
        case JobApplyType::Kind::externalApply: {
            if (!applyType.url) return;
            const auto url = openableWebURL(*applyType.url, "employer's application page", kLogLabel);
            if (!url) return;
            // A link or going back to the root came first: the student is elsewhere now.
            if (const auto mark = std::exchange(externalApplyMark_, std::nullopt); mark && !isStillWanted(*mark)) {
                // The exchange empties the mark as it reads it, so one wait is judged once and
                // cannot block a later tap. When no mark was noted, this check is passed over and
                // the page opens.
                if (auto logger = shell_detail::labelledLogger(kLogLabel)) logger->info("the employer's page is no longer wanted");
                return;
            }
            auto browser = std::make_shared<ui::SFSafariViewController>(*url);
            browser->preferredBarTintColor = lumaform::uiColor(19);
            browser->preferredControlTintColor = lumaform::uiColor(0);
            // The browser is presented over the stack instead of being pushed onto it, so the job
            // details screen keeps its place and the flow goes on.
            presentOnTop(*navigationController, browser, kLogLabel);
            return;
        }
        case JobApplyType::Kind::twoClicksApply:
            // The presence test must come first, because the second test dereferences the
            // application data.
            if (!applyType.applicationData || applicationOnItsWay(*applyType.applicationData)) return;
            openApplyScreen(std::make_shared<TwoClicksApplyViewModel>(*applyType.applicationData, jobAdSaveManager),
                            [](auto model) { return makeTwoClicksApplyScreen(std::move(model)); }, false);
            return;
        case JobApplyType::Kind::fastApplyWithCoverLetter:
            if (!applyType.applicationData || applicationOnItsWay(*applyType.applicationData)) return;
            openApplyScreen(std::make_shared<FastApplyWithCoverLetterViewModel>(*applyType.applicationData, jobAdSaveManager),
                            [](auto model) { return makeFastApplyWithCoverLetterScreen(std::move(model)); }, true);
            return;
        case JobApplyType::Kind::fastApplyWithText:
            if (!applyType.applicationData || applicationOnItsWay(*applyType.applicationData)) return;
            openApplyScreen(std::make_shared<FastApplyWithTextViewModel>(*applyType.applicationData, jobAdSaveManager),
                            [](auto model) { return makeFastApplyWithTextScreen(std::move(model)); }, true);
            return;
    }
}

// Asks the save manager about this one job ad, so an application to another ad does not hold up
// the tap. Without a save manager the answer is false and the tap goes ahead.
bool JobDetailsCoordinator::applicationOnItsWay(const ApplicationData& applicationData) const {
    // An application sent from an apply screen the student left is still on its way: the job
    // details show it applied when it is accepted, and a second one is never sent meanwhile.
    if (!jobAdSaveManager || !jobAdSaveManager->isApplying(applicationData.jobAdId)) return false;
    if (auto logger = shell_detail::labelledLogger(kLogLabel)) {
        logger->notice("Apply tap ignored: an application to this job ad is on its way",
                       {{"job id", applicationData.jobAdId.uuidString()}});
    }
    return true;
}

template <class Model, class MakeScreen>
void JobDetailsCoordinator::openApplyScreen(std::shared_ptr<Model> model, MakeScreen makeScreen,
                                            bool isSimplifiedApplication) {
    // A new screen and model each time; its end replaces it by the congratulation.
    auto screen = makeScreen(model);
    // Held weakly because the subscription is stored with the coordinator: a strong pointer in its
    // closure could keep an apply screen alive long after the student left it.
    std::weak_ptr<ui::UIViewController> applyScreen = screen;
    std::weak_ptr<JobDetailsCoordinator> weak = weakSelf<JobDetailsCoordinator>();
    // Subscribed before the screen is placed, so the model cannot finish unheard.
    model->didFinish
        .sink([weak, applyScreen, isSimplifiedApplication](reactive::Unit) {
            if (auto self = weak.lock()) self->showCongratulation(isSimplifiedApplication, applyScreen);
        })
        .store(cancellables);
    place(*navigationController, screen, ScreenHosting::push());
}

// Swaps the finished apply screen for the congratulation and arranges for the latter to close
// itself. The congratulation's subscription is made before the stack changes, and its closure
// looks both the coordinator and the screen up again when it runs.
void JobDetailsCoordinator::showCongratulation(bool isSimplifiedApplication,
                                               const std::weak_ptr<ui::UIViewController>& applyScreen) {
    auto model = std::make_shared<ApplicationCongratulationViewModel>(isSimplifiedApplication);
    auto controller = makeApplicationCongratulationScreen(model);
    std::weak_ptr<ui::UIViewController> congratulation = controller;
    std::weak_ptr<JobDetailsCoordinator> weak = weakSelf<JobDetailsCoordinator>();
    model->didFinish
        .sink([weak, congratulation](reactive::Unit) {
            auto self = weak.lock();
            auto screen = congratulation.lock();
            if (!self || !screen) return;
            auto stack = self->navigationController->viewControllers();
            // Popping removes whatever is on top, so it is done only while the congratulation is
            // there. A second finish, or one that arrives after the student moved on, would
            // otherwise take away another screen.
            if (stack.empty() || stack.back() != screen) return;  // already closed
            self->navigationController->popViewController(true);
        })
        .store(cancellables);

    // The apply screen that finished goes, wherever it stands; the congratulation takes the top.
    auto stack = navigationController->viewControllers();
    // A stack of list, details, apply becomes list, details, congratulation. If the apply screen
    // has already been released, or is no longer in the stack, nothing is erased and the
    // congratulation is simply added on top.
    if (const auto finished = applyScreen.lock()) std::erase(stack, finished);
    stack.push_back(controller);
    // Setting the whole stack at once makes the removal and the push a single animated change,
    // instead of a pop that first uncovers the job details.
    navigationController->setViewControllers(std::move(stack), true);
}

void JobDetailsCoordinator::flowDidEnd() {
    // A flow that showed nothing counts no visit.
    const auto& storeReview = AppEnvironment::current().storeReviewManager;
    // didPerform is a callback that may be unset, so it is tested before the call.
    if (shown_ && storeReview->didPerform) storeReview->didPerform(StoreReviewManager::Action::displayJobDetail);
    // Comes last, because the parent removes the flow in answer to this report.
    reportFlowEnd();
}

}  // namespace kestrova
