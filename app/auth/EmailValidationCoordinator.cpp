/*
 * Shows the e-mail validation screen and turns its two outcomes into the end of the flow. start()
 * subscribes to the model's publishers before the screen is shown, and either signal reaches
 * endWith with the creator's matching callback.
 */
#include "app/auth/EmailValidationCoordinator.h"

#include "NetworkKit/AuthenticationService.h"
#include "app/auth/EmailValidationView.h"
#include "app/auth/EmailValidationViewModel.h"
#include "app/core/Forwarding.h"
#include "app/core/ScreenHosting.h"
#include "platform/ui/UINavigationController.h"

namespace kestrova {

EmailValidationCoordinator::EmailValidationCoordinator(std::shared_ptr<ui::UINavigationController> navigationController)
    : navigationController(std::move(navigationController)) {}

void EmailValidationCoordinator::start() {
    auto model = EmailValidationViewModel::make(std::make_shared<AuthenticationService>());
    // Weak, because the coordinator stores these subscriptions itself and a strong capture would
    // keep it alive.
    const auto weak = weakSelf<EmailValidationCoordinator>();
    forward(model->didSigninSucceed, weak, [](EmailValidationCoordinator& self) { self.endWith(self.didFinishEmailValidation); })
        .store(cancellables);
    forward(model->redirectToSignup, weak, [](EmailValidationCoordinator& self) { self.endWith(self.redirectToSignup); })
        .store(cancellables);
    show(*navigationController, screenContainer<EmailValidationViewContainer>(model),
         ScreenHosting::stackRoot());
}

void EmailValidationCoordinator::endWith(const Callback& outcome) {
    // Only the first outcome counts; its callback is registered before the end is reported, so
    // that the report finds it.
    if (hasReportedFlowEnd()) return;
    whenFlowEnds(*this, outcome);
    reportFlowEnd();
}

}  // namespace kestrova
