/*
 * Shows a tappable reminder and, on a tap, publishes a new consent model for a subscriber to
 * present. The view draws the two localized texts that its model read at construction, and its
 * button calls the model's tap method. Nothing here opens a screen or records a decision.
 */
#include "app/auth/ThirdPartyConsentBanner.h"

#include <limits>

#include "app/core/AppEnvironment.h"
#include "clients/Localization/Localization.h"
#include "platform/lumaform/Design.h"
#include "platform/views/Modifiers.h"
#include "platform/views/Primitives.h"

namespace kestrova {

using namespace views;

ThirdPartyConsentBannerViewModel::ThirdPartyConsentBannerViewModel()
    : presentThirdPartyConsent(presentThirdPartyConsentSubject.eraseToAnyPublisher()) {
    const auto& localization = *AppEnvironment::current().localization;
    message = localization.localize("third_party_consent_banner_message");
    updateSettingsTitle = localization.localize("third_party_consent_banner_button_title");
}

// The model is built at tap time, so its toggle starts from the consent stored at that moment and
// not from when the banner appeared.
void ThirdPartyConsentBannerViewModel::didTap() const {
    presentThirdPartyConsentSubject.send(std::make_shared<ThirdPartyConsentViewModel>());
}

Node ThirdPartyConsentBannerView::body() const {
    const double padding = lumaform::LumaformConstant::defaultPadding;
    // An infinite maximum lets both texts stretch over the banner's width, where they align to the
    // leading edge.
    const double wide = std::numeric_limits<double>::infinity();
    Node label =
        VStack(Alignment::center, 0,
               {TextVerbatim(viewModel.message)
                    .apply(lumaform::typography(lumaform::Typography::bodySmall, lumaform::FontWeight(2)))
                    .foregroundColor(Color::white())
                    .frame(Node::FrameLimits{.maxWidth = wide, .alignment = Alignment::leading})
                    .padding(EdgeInsets{padding, padding, 0, padding}),
                TextVerbatim(viewModel.updateSettingsTitle)
                    .apply(lumaform::typography(lumaform::Typography::bodySmall, lumaform::FontWeight(4)))
                    .foregroundColor(lumaform::designColor(0))
                    .frame(Node::FrameLimits{.maxWidth = wide, .alignment = Alignment::leading})
                    .padding(padding)})
            .background(lumaform::designColor(colorScheme.get() == ColorScheme::light ? 7 : 9))
            .apply(clipShape(RoundedRectangle(lumaform::LumaformConstant::cornerRadius)));
    // The action holds its own copy of the model, so it stays valid after this view value is gone.
    auto model = viewModel;
    return Button(label, [model] { model.didTap(); });
}

}  // namespace kestrova
