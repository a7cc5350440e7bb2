#pragma once
// The sign-in screen: the e-mail field and the next button, with the error banner.
#include "app/auth/SigninOAuthViewModel.h"
#include "platform/views/Node.h"
#include "platform/views/State.h"

namespace kestrova {

struct SigninOAuthView {
    views::EnvironmentObject<SigninOAuthViewModel> viewModel;
    views::Node body() const;
};

struct SigninOAuthViewContainer {
    views::EnvironmentObject<SigninOAuthViewModel> viewModel;
    views::Node body() const;
};

}  // namespace kestrova
