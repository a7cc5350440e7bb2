/*
 * Draws the button from the model's current state: `body` reads the kind, builds the matching
 * button and hands its tap to `didTapButton`. The external button follows `isLoading`, while the
 * in-app kinds follow `isSending`. An unspecified kind draws an empty view, which is how the
 * button goes once the model hears that the ad was applied to.
 */
#include "app/apply/ApplyComponentView.h"

#include <limits>

#include "app/core/AccessibilityIdentifier.h"
#include "app/core/Localized.h"
#include "platform/lumaform/Components.h"
#include "platform/lumaform/Design.h"
#include "platform/lumaform/Modifiers.h"
#include "platform/views/Primitives.h"

namespace kestrova {

using namespace views;
using ButtonIdentifier = AccessibilityIdentifier::JobDetailsIdentifier;
using DisplayKind = ApplyComponentViewModel::DisplayType::Kind;

Node ApplyComponentView::body() const {
    auto model = viewModel.get();
    const auto type = model->applyType.get();
    const double wide = std::numeric_limits<double>::infinity();
    const auto font = lumaform::font(lumaform::Typography::body, lumaform::FontWeight(2));
    // The closure holds its own copy of `model`, not the view, so a tap does not depend on this
    // view value outliving `body`.
    auto tap = [model] { model->didTapButton(); };
    switch (type.kind) {
        case DisplayKind::external: {
            const bool loading = model->isLoading.get();
            Node button = lumaform::MainButton(type.title, font, bind(model, &ApplyComponentViewModel::isLoading),
                                               lumaform::LumaformColor(12), tap)
                              .apply(lumaform::BlackButtonStyle(wide));
            // The icon goes while the link is being resolved.
            if (!loading) button = button.recordModifier("buttonIcon", {{"image", lumaform::LumaformImage(79).name()}});
            return accessibilityIdentifier(button, AccessibilityIdentifier::jobDetails(ButtonIdentifier::companyApplyButton));
        }
        case DisplayKind::fastApply:
        case DisplayKind::twoClickApply: {
            // The title says that the application is on its way, so the button's own loading state
            // stays constantly false; disabling it matches `didTapButton`, which returns at once
            // while `isSending` is true.
            const bool sending = model->isSending.get();
            const std::string title = sending ? localized("job_details_application_sending_button_title") : type.title;
            Node button = lumaform::MainButton(title, font, Binding<bool>::constant(false), lumaform::LumaformColor(12), tap)
                              .apply(lumaform::PrimaryButtonStyle(wide, lumaform::LumaformImage(131).name()))
                              .disabled(sending);
            const auto id = type.kind == DisplayKind::fastApply ? ButtonIdentifier::internalApplyButton : ButtonIdentifier::twoClicksApplyButton;
            return accessibilityIdentifier(button, AccessibilityIdentifier::jobDetails(id));
        }
        case DisplayKind::unspecified:
            break;
    }
    return EmptyView();
}

}  // namespace kestrova
