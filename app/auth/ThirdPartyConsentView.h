#pragma once
// The consent screen: the message with its cookie-policy link, the partner's toggle, and the save
// button in the navigation bar, which records the decision and closes the screen; the back button
// leaves it without recording anything.
#include "app/auth/ThirdPartyConsent.h"
#include "platform/views/Node.h"
#include "platform/views/State.h"

namespace kestrova {

struct ThirdPartyConsentView {
    views::EnvironmentObject<ThirdPartyConsentViewModel> viewModel;
    views::Node body() const;
};

struct ThirdPartyConsentViewContainer {
    views::EnvironmentObject<ThirdPartyConsentViewModel> viewModel;
    views::Node body() const;
};

}  // namespace kestrova
