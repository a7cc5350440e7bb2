#include "app/auth/EmailValidationCoordinator.h"

#include "NetworkKit/AuthenticationService.h"
#include "app/auth/EmailValidationView.h"
#include "app/auth/EmailValidationViewModel.h"
#include "app/core/ScreenHosting.h"
#include "platform/ui/UINavigationController.h"

namespace kestrova {

EmailValidationCoordinator::EmailValidationCoordinator(std::shared_ptr<ui::UINavigationController> navigationController)
    : navigationController(std::move(navigationController)) {}

void EmailValidationCoordinator::start() {
    auto model = EmailValidationViewModel::make(std::make_shared<AuthenticationService>());
    auto weak = weakSelf<EmailValidationCoordinator>();
    cancellables.push_back(model->didSigninSucceed.sink([weak](reactive::Unit) {
        auto self = weak.lock();
        if (self && self->didFinishEmailValidation) self->didFinishEmailValidation(*self);
    }));
    cancellables.push_back(model->redirectToSignup.sink([weak](reactive::Unit) {
        auto self = weak.lock();
        if (self && self->redirectToSignup) self->redirectToSignup(*self);
    }));
    show(*navigationController, screenContainer<EmailValidationViewContainer>(model),
         ScreenHosting::stackRoot());
}

}  // namespace kestrova
