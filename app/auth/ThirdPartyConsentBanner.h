#pragma once
// The reminder above the tab bar of systems that do not ask for tracking authorisation
// themselves: a tap hands a fresh consent screen model to whoever shows the consent screen.
#include <memory>
#include <string>

#include "app/auth/ThirdPartyConsent.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/Never.h"
#include "platform/reactive/PassthroughSubject.h"
#include "platform/views/Environment.h"
#include "platform/views/Node.h"
#include "platform/views/State.h"

namespace kestrova {

struct ThirdPartyConsentBannerViewModel {
    ThirdPartyConsentBannerViewModel();

    std::string message;
    std::string updateSettingsTitle;
    // Copies share the subject: a tap on any copy reaches every subscriber.
    reactive::PassthroughSubject<std::shared_ptr<ThirdPartyConsentViewModel>, reactive::Never> presentThirdPartyConsentSubject;
    reactive::AnyPublisher<std::shared_ptr<ThirdPartyConsentViewModel>, reactive::Never> presentThirdPartyConsent;

    // The banner's action: one new consent model per tap.
    void didTap() const;
};

struct ThirdPartyConsentBannerView {
    ThirdPartyConsentBannerViewModel viewModel;
    views::Environment<views::ColorScheme> colorScheme{&views::EnvironmentValues::colorScheme};

    views::Node body() const;
};

}  // namespace kestrova
