/*
 * Draws the e-mail step of signing in. Typed text reaches the model through a binding, and both
 * the keyboard's commit and the next button call the model's getConnectionInfo. The model's
 * published values come back as the error banner, the loading state and whether the button is
 * enabled. The container adds the support button, the keyboard handling and the screen tracking.
 */
#include "app/auth/SigninOAuthView.h"

#include "Analytics/AnalyticsType.h"
#include "app/core/AccessibilityIdentifier.h"
#include "app/core/AppEnvironment.h"
#include "app/core/Localized.h"
#include "app/ui/KeyboardManagerViewModifier.h"
#include "app/ui/TitleView.h"
#include "clients/Localization/Localization.h"
#include "platform/lumaform/Components.h"
#include "platform/lumaform/Design.h"
#include "platform/lumaform/Modifiers.h"
#include "platform/views/Primitives.h"

namespace kestrova {

using namespace views;

Node SigninOAuthView::body() const {
    // The closures below copy this shared pointer, so the model lives as long as the field or the
    // button that may call it.
    auto model = viewModel.get();
    std::vector<Node> content;
    // The banner goes in first so that it sits above the field; without an error it takes no room.
    if (model->errorBanner.get()) content.push_back(lumaform::AlertBannerView(*model->errorBanner.get()));
    lumaform::TextFieldOptions options;
    options.validation = [model](const std::string& text) -> std::optional<std::string> {
        // Every other kind of result, including an empty text and a domain that is not accepted,
        // gets the same format message.
        if (model->emailValidator.validate(text).kind() == EmailValidator::EmailValidatorResult::Kind::valid) {
            return std::nullopt;
        }
        return localized("text_input_format_error_message");
    };
    // The commit calls the model directly, without the isNextButtonEnabled condition that the
    // button has here.
    options.onCommit = [model] { model->getConnectionInfo(); };
    options.configuration = [](lumaform::TextFieldConfiguration& field) {
        field.returnKeyType = 9;
        field.autocorrectionType = 1;
        field.keyboardType = 7;
        field.textContentType = "username";
        field.autocapitalizationType = 0;
    };
    content.push_back(accessibilityIdentifier(
        lumaform::TextFieldContainer(model->emailPlaceholder, bind(model, &SigninOAuthViewModel::email), options),
        AccessibilityIdentifier::signin(AccessibilityIdentifier::SigninIdentifier::emailTextfield)));
    // Takes up the remaining height, which keeps the banner and the field at the top.
    content.push_back(Spacer());
    // The title wraps only the banner, the field and the spacer. The button is left out and
    // stacked underneath, so it stays at the bottom of the screen.
    Node titled = Node(TitleView{VStack(Alignment::center, 0, std::move(content)), model->title, std::nullopt, std::nullopt});
    // The sign-up credentials table's entry: the two screens' next buttons share one identifier.
    Node button = accessibilityIdentifier(
                      lumaform::MainButton(model->nextStepButtonTitle,
                                           lumaform::font(lumaform::Typography::body, lumaform::FontWeight(2)),
                                           bind(model, &SigninOAuthViewModel::isLoading), lumaform::LumaformColor(12),
                                           [model] { model->getConnectionInfo(); }),
                      AccessibilityIdentifier::signupCredentials(
                          AccessibilityIdentifier::SignupCredentialsIdentifier::nextStepButton))
                      .disabled(!model->isNextButtonEnabled.get())
                      .apply(lumaform::PrimaryButtonStyle(std::numeric_limits<double>::infinity()))
                      .apply(lumaform::BottomButtonContainerViewModifier());
    return VStack(Alignment::center, 0, {titled, button}).apply(lumaform::applyBackgroundStyle());
}

Node SigninOAuthViewContainer::body() const {
    // The coordinator switches the hosting controller's own keyboard avoidance off; the keyboard
    // manager keeps the field above the keyboard.
    return Node(SigninOAuthView{})
        .navigationBarHidden(false)
        .toolbar(ToolbarPlacement::trailing, Node(SupportButtonView{viewModel.get()->supportButtonViewModel}))
        .apply(keyboardManager())
        .onAppear([] {
            // Runs each time the screen appears and reads the environment then, so the event goes
            // to the client current at that moment.
            AppEnvironment::current().analytics->track(TrackingEvent::screenViewed("sign_in", std::nullopt, std::nullopt));
        });
}

}  // namespace kestrova
