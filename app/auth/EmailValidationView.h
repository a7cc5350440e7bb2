#pragma once
// The screen asking a new student to confirm the e-mail address: illustration, title and
// explanation, the address, a wrong-address button, then "open my mail app" and "send again" (a
// spinner instead of both while the app re-checks the account).
#include "app/auth/EmailValidationViewModel.h"
#include "platform/views/Node.h"
#include "platform/views/State.h"

namespace kestrova {

struct EmailValidationView {
    views::EnvironmentObject<EmailValidationViewModel> viewModel;
    views::Node body() const;
};

struct EmailValidationViewContainer {
    views::EnvironmentObject<EmailValidationViewModel> viewModel;
    views::Node body() const;
};

}  // namespace kestrova
