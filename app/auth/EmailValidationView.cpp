/*
 * Builds the e-mail validation screen as a tree of nodes from the view model's texts and published
 * state. The body stacks a column (title, optional banner, address, wrong-address button) over an
 * area holding either the two action buttons or a spinner. Taps go straight to the model's
 * methods, and what those publish decides what the next build shows. The container wraps that view
 * with the navigation bar and the screen tracking.
 */
#include "app/auth/EmailValidationView.h"

#include <limits>

#include "Analytics/AnalyticsType.h"
#include "app/core/AccessibilityIdentifier.h"
#include "app/core/AppEnvironment.h"
#include "app/core/Backport.h"
#include "app/ui/BindingSnackbarViewModifier.h"
#include "platform/lumaform/Components.h"
#include "platform/lumaform/Design.h"
#include "platform/lumaform/Modifiers.h"
#include "platform/views/Modifiers.h"
#include "platform/views/Primitives.h"

namespace kestrova {

using namespace views;
using ValidationElement = AccessibilityIdentifier::EmailValidationIdentifier;

namespace {

// As a maximum width, infinity lets a row take all the width it is offered instead of shrinking to
// its content.
constexpr double kValidationWide = std::numeric_limits<double>::infinity();

Node identifiedValidation(const Node& node, ValidationElement element) {
    return accessibilityIdentifier(node, AccessibilityIdentifier::emailValidation(element));
}

Font validationButtonFont() { return lumaform::font(lumaform::Typography::body, lumaform::FontWeight(2)); }

// The address is plain text here, not an input. The order of the modifiers matters: the frame
// widens the box before the background is painted, the clip then rounds that background, and the
// last padding comes after both, so its 8 points stay uncoloured as a gap to the next row.
Node addressBox(const EmailValidationViewModel& model) {
    const double side = lumaform::LumaformConstant::defaultPadding;
    Node box = VStack(Alignment::leading, 0,
                      {TextVerbatim(model.userEmailPlaceholder)
                           .apply(lumaform::typography(lumaform::Typography::caption2, lumaform::FontWeight(2)))
                           .foregroundColor(lumaform::designColor(8)),
                       TextVerbatim(model.userEmail).apply(lumaform::typography(lumaform::Typography::body, lumaform::FontWeight(2)))})
                   .frame(Node::FrameLimits{.maxWidth = kValidationWide, .alignment = Alignment::leading})
                   .padding(EdgeInsets{6, side, 10, side})
                   .background(lumaform::designColor(14))
                   .apply(clipShape(RoundedRectangle(lumaform::LumaformConstant::cornerRadius)))
                   .padding(Edge::bottom, 8);
    return identifiedValidation(box, ValidationElement::emailTextField);
}

// Rows are added from top to bottom, and the banner's row exists only while the model holds a
// banner, so a failed resend pushes the address and its button down.
Node validationColumn(const std::shared_ptr<EmailValidationViewModel>& model) {
    std::vector<Node> rows{lumaform::TitleComponentView(model->title, lumaform::TitleComponentStringType::plain(model->description),
                                                        model->imageName)
                               .padding(Edge::vertical, 36)};
    if (model->bannerViewModel.get()) {
        rows.push_back(lumaform::AlertBannerView(*model->bannerViewModel.get())
                           .padding(Edge::bottom, lumaform::LumaformConstant::defaultPadding));
    }
    rows.push_back(addressBox(*model));
    // The button's closure may outlive this build, so it holds the model weakly: it does not
    // prolong the model's life, and a tap after the model is gone does nothing.
    std::weak_ptr<EmailValidationViewModel> weak = model;
    rows.push_back(identifiedValidation(lumaform::MainButton(model->wrongMailButtonTitle, validationButtonFont(), Binding<bool>::constant(false),
                                                   lumaform::LumaformColor(12),
                                                   [weak] {
                                                       if (auto self = weak.lock()) self->didTapOnRedirectToSignup();
                                                   })
                                  .apply(lumaform::GhostButtonStyle(std::nullopt, lumaform::LumaformColor(7))),
                              ValidationElement::wrongEmailButton)
                       .frame(Node::FrameLimits{.maxWidth = kValidationWide, .alignment = Alignment::trailing}));
    // Takes the height left over, which keeps the rows above at the top.
    rows.push_back(Spacer());
    Node column = VStack(Alignment::center, 0, std::move(rows))
                      .padding(Edge::horizontal, lumaform::LumaformConstant::defaultPadding)
                      .apply(lumaform::applyBackgroundStyle());
    // Bound to the model's property rather than given its present value, so the snackbar follows
    // what resendEmail publishes after a successful sending.
    return bindingSnackbar(column, bind(model, &EmailValidationViewModel::snackbarViewModel), 4);
}

// While signinUser runs, isConnecting is true and the spinner replaces both buttons, so neither
// can be tapped during a re-login. A failed re-login sets the flag back to false and the buttons
// return.
Node validationButtons(const std::shared_ptr<EmailValidationViewModel>& model) {
    if (model->isConnecting.get()) {
        return VStack(Alignment::center, std::nullopt,
                      {Spacer(), lumaform::ActivityIndicator(lumaform::ActivityIndicatorStyle::large, lumaform::designColor(0)),
                       Spacer()});
    }
    std::weak_ptr<EmailValidationViewModel> weak = model;
    Node open = identifiedValidation(lumaform::MainButton(model->openEmailAppButtonTitle, validationButtonFont(), Binding<bool>::constant(false),
                                                lumaform::LumaformColor(12),
                                                [weak] {
                                                    if (auto self = weak.lock()) self->openMailClient();
                                                })
                               .apply(lumaform::PrimaryButtonStyle(kValidationWide)),
                           ValidationElement::openEmailAppButton)
                    .padding(Edge::top, 4);
    // Unlike the other two buttons, which pass a constant false, this one is bound to
    // isSendingEmail. resendEmail sets that flag when it starts and clears it at the end of the
    // request, and ignores taps in between.
    Node resend = identifiedValidation(lumaform::MainButton(model->resendEmailButtonTitle, validationButtonFont(),
                                                  bind(model, &EmailValidationViewModel::isSendingEmail),
                                                  lumaform::LumaformColor(7),
                                                  [weak] {
                                                      if (auto self = weak.lock()) self->resendEmail();
                                                  })
                                 .apply(lumaform::SecondaryButtonStyle(kValidationWide)),
                             ValidationElement::resendEmailButton)
                      .padding(Edge::bottom, 4);
    return VStack(Alignment::center, 8, {open, resend}).apply(lumaform::BottomButtonContainerViewModifier());
}

}  // namespace

// The model comes from the environment, so one must have been placed there before this body runs.
Node EmailValidationView::body() const {
    auto model = viewModel.get();
    return VStack(Alignment::center, 0, {validationColumn(model), validationButtons(model)});
}

Node EmailValidationViewContainer::body() const {
    // The inner view is created without a model, since it looks up its own environment object.
    return Backport(Node(EmailValidationView{})).navigationBarHidden(false).onAppear([] {
        // Tracked on appearance and not in the body itself, which runs again whenever the
        // published state changes.
        AppEnvironment::current().analytics->track(
            TrackingEvent::screenViewed("email_validation_needed", std::nullopt, std::nullopt));
    });
}

}  // namespace kestrova
