/*
 * Runs a flow that clears what is presented, asks the account service whether the sign-in must be
 * renewed, and then shows either a logout alert or an in-app browser on the address of a freshly
 * built request. The answer arrives later, on the environment's scheduler, so both presentations
 * pass through one gate that checks a mark taken before the wait. Cancelling the alert, closing
 * the browser, a failed or address-less request and a refused presentation all lead to
 * reportFlowEnd. The closures that call back into the coordinator hold it weakly, so its starter
 * has to keep it alive.
 */
#include "app/resume/InnoTestsCoordinator.h"

#include "AccountService/AccountService.h"
#include "UserProfileService/UserProfileService.h"
#include "app/core/AppEnvironment.h"
#include "app/core/Localized.h"
#include "app/core/Presentation.h"
#include "app/core/ShellLog.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/lumaform/Design.h"
#include "platform/reactive/Just.h"
#include "platform/ui/UIAlertController.h"
#include "services/Services/Services.h"

namespace kestrova {

InnoTestsCoordinator::InnoTestsCoordinator(InnoTest test, std::shared_ptr<ui::UINavigationController> navigation)
    : innoTest(std::move(test)), navigationController(std::move(navigation)) {}

std::shared_ptr<InnoTestsCoordinator> InnoTestsCoordinator::make(InnoTest innoTest,
                                                                 std::shared_ptr<ui::UINavigationController> navigationController) {
    return std::make_shared<InnoTestsCoordinator>(std::move(innoTest), std::move(navigationController));
}

void InnoTestsCoordinator::start() {
    // The test shows in front: what is presented goes, each owner hearing it (the screens' alerts
    // included; the expired-session alert stays, and the test then ends unshown).
    dismissPresentations(*navigationController, false);
    const auto& env = AppEnvironment::current();
    // The service's operations are replaceable fields; an unset one is reported by its name before
    // the call is attempted.
    if (!env.services->account.shouldUpdateScope) environmentFieldMissing("services.account.shouldUpdateScope");
    auto check = env.services->account.shouldUpdateScope();
    std::weak_ptr<InnoTestsCoordinator> weak = weakSelf<InnoTestsCoordinator>();
    // Marked before the subscription: if the answer came while sink was still running,
    // presentAfterWaiting would otherwise test a mark that had not been set yet.
    waitMark_ = markWait();
    check.receiveOn(env.scheduler)
        .sink([weak](bool mustRenew) {
            auto self = weak.lock();
            if (!self) return;
            if (mustRenew) {
                self->showLogoutAlert();
                return;
            }
            // Looked up when the answer comes, not captured from start, so the request goes
            // through the services that are current at that time.
            const auto& services = AppEnvironment::current().services;
            if (!services->userProfile.getInnoTestsRequest) environmentFieldMissing("services.userProfile.getInnoTestsRequest");
            // The request is built from the stored token, without a call to the server. A failure
            // or a request without an address still ends the flow: nothing stays behind per tap.
            services->userProfile.getInnoTestsRequest(self->innoTest)
                .sink(
                    [weak](const reactive::Completion<UserProfileServiceError>& completion) {
                        // A normal completion is ignored because the value handler has already
                        // decided the outcome; reporting here too would end the flow just as the
                        // browser opens.
                        if (!completion.isFailure()) return;
                        if (auto logger = shell_detail::labelledLogger("InnoTestsCoordinator")) logger->error("the test page could not be built");
                        if (auto self = weak.lock()) self->reportFlowEnd();
                    },
                    [weak](const http::Request& request) {
                        auto self = weak.lock();
                        if (!self) return;
                        if (request.url.absoluteString().empty()) {
                            self->reportFlowEnd();
                            return;
                        }
                        self->presentBrowser(request.url);
                    })
                .store(self->cancellables);
        })
        .store(cancellables);
}

// Cancel ends the flow through the weak reference, while the logout action captures nothing and
// only posts a notification.
void InnoTestsCoordinator::showLogoutAlert() {
    auto alert = ui::UIAlertController::make(localized("user_should_logout_title"), localized("user_should_logout_message"),
                                             ui::UIAlertController::Style::alert);
    std::weak_ptr<InnoTestsCoordinator> weak = weakSelf<InnoTestsCoordinator>();
    alert->addAction(ui::UIAlertAction::make(localized("button_cancel_title"), ui::UIAlertAction::Style::cancel, [weak](ui::UIAlertAction&) {
        if (auto self = weak.lock()) self->reportFlowEnd();
    }));
    // Logging out resets the signed-in app; the flow goes with it.
    alert->addAction(ui::UIAlertAction::make(localized("settings_log_out_button_title"), ui::UIAlertAction::Style::destructive,
                                             [](ui::UIAlertAction&) { foundation::NotificationCenter::defaultCenter().post("logout"); }));
    presentAfterWaiting(alert);
}

void InnoTestsCoordinator::presentBrowser(const foundation::URL& url) {
    auto browser = std::make_shared<ui::SFSafariViewController>(url);
    browser->preferredBarTintColor = lumaform::uiColor(19);
    browser->preferredControlTintColor = lumaform::uiColor(0);
    // The browser reports its closing through this delegate, which is how the flow learns that the
    // student is done. shared_from_this needs an existing shared owner, so the coordinator has to
    // be created by make and not on the stack.
    browser->delegate = std::static_pointer_cast<InnoTestsCoordinator>(shared_from_this());
    presentAfterWaiting(browser);
}

void InnoTestsCoordinator::presentAfterWaiting(const std::shared_ptr<ui::UIViewController>& controller) {
    // The student went elsewhere while the sign-in was checked: the test is no longer asked for.
    if (!isStillWanted(waitMark_)) {
        if (auto logger = shell_detail::labelledLogger("InnoTestsCoordinator")) logger->info("the test is no longer wanted");
        reportFlowEnd();
        return;
    }
    // With nothing on screen there is no button or browser left to end the flow later, so a
    // refused presentation must end it here.
    if (!presentOnTop(*navigationController, controller, "InnoTestsCoordinator")) reportFlowEnd();
}

void InnoTestsCoordinator::safariViewControllerDidFinish(ui::SFSafariViewController&) { reportFlowEnd(); }

// The end handler is attached before the coordinator is handed out, so even a flow that ends
// during start is heard. The caller still has to keep the result and start it.
std::shared_ptr<InnoTestsCoordinator> makeInnoTestsFlow(InnoTest innoTest, std::shared_ptr<ui::UINavigationController> navigationController,
                                                        InnoTestsCoordinatorDelegate didFinish) {
    auto coordinator = InnoTestsCoordinator::make(std::move(innoTest), std::move(navigationController));
    Coordinator::whenFlowEnds(*coordinator, std::move(didFinish));
    return coordinator;
}

}  // namespace kestrova
