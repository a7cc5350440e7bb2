#pragma once
// The first sign-up step's screen: title, banner, the e-mail field with the school's domain
// notice, the password field with its rule checklist, and Next at the bottom.
#include "app/auth/SignupCredentialsViewModel.h"
#include "app/core/WindowKey.h"
#include "platform/views/Node.h"
#include "platform/views/State.h"

namespace kestrova {

struct SignupCredentialsView {
    views::EnvironmentObject<SignupCredentialsViewModel> viewModel;
    views::Node body() const;
};

struct SignupCredentialsViewContainer {
    views::EnvironmentObject<SignupCredentialsViewModel> viewModel;
    views::Environment<WindowKey::Value> window{views::EnvironmentKey<WindowKey>{}};
    views::Node body() const;
};

}  // namespace kestrova
