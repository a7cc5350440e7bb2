/*
 * Builds the view tree from the model's current values and sends input back to it through
 * bindings, the editing flag and nextButtonSubject. The Next button and the password field's
 * commit both send to that subject, so the model alone decides whether the step moves on. The
 * container wraps the form with the support button, keyboard handling and the analytics event. The
 * callbacks written here hold the model weakly, so nodes that outlive it do nothing.
 */
#include "app/auth/SignupCredentialsView.h"

#include <limits>

#include "Analytics/AnalyticsType.h"
#include "app/core/AccessibilityIdentifier.h"
#include "app/core/AppEnvironment.h"
#include "app/core/Backport.h"
#include "app/ui/KeyboardManagerViewModifier.h"
#include "app/ui/TitleView.h"
#include "platform/lumaform/Components.h"
#include "platform/lumaform/Design.h"
#include "platform/lumaform/Modifiers.h"
#include "platform/views/Primitives.h"

namespace kestrova {

using namespace views;
using CredentialsElement = AccessibilityIdentifier::SignupCredentialsIdentifier;

namespace {

Node identifiedCredentials(const Node& node, CredentialsElement element) {
    return accessibilityIdentifier(node, AccessibilityIdentifier::signupCredentials(element));
}

// Stacks up to three rows: the field, the notice of accepted domains and the reason why Next is
// disabled. The last two exist only while the model has a text for them, so they take no space
// otherwise.
Node emailBlock(const std::shared_ptr<SignupCredentialsViewModel>& model) {
    lumaform::TextFieldOptions options;
    std::weak_ptr<SignupCredentialsViewModel> weak = model;
    options.validation = [weak](const std::string& text) -> std::optional<std::string> {
        auto self = weak.lock();
        // A model that is gone reports no error, the same result as for a valid address.
        return self ? self->emailErrorMessage(text) : std::nullopt;
    };
    // The model needs this flag for more than display: the change to false is what makes it look
    // the address up.
    options.onEditingChanged = [weak](bool editing) {
        if (auto self = weak.lock()) self->emailIsEditing.set(editing);
    };
    options.configuration = [](lumaform::TextFieldConfiguration& field) {
        field.returnKeyType = 4;  // next
        field.autocorrectionType = 1;
        field.keyboardType = 7;
        field.textContentType = "email";
        field.autocapitalizationType = 0;
        field.tag = 0;
    };
    std::vector<Node> rows{identifiedCredentials(lumaform::TextFieldContainer(model->emailPlaceholder,
                                                                   bind(model, &SignupCredentialsViewModel::email), options),
                                      CredentialsElement::emailTextfield)};
    // Set once, in the model's constructor, and only when the school lists domains.
    if (model->emailsDomainRestriction) {
        rows.push_back(identifiedCredentials(lumaform::TextWithAttributedString(
                                      *model->emailsDomainRestriction,
                                      lumaform::font(lumaform::Typography::caption1, lumaform::FontWeight(2)))
                                      .padding(Edge::horizontal, lumaform::LumaformConstant::defaultPadding),
                                  CredentialsElement::emailsDomainRestriction));
    }
    // Read again each time the block is built, so the row comes and goes as the model updates the
    // reason.
    if (const auto& reason = model->nextDisabledReason.get()) {
        rows.push_back(TextVerbatim(*reason)
                           .font(lumaform::font(lumaform::Typography::caption1, lumaform::FontWeight(2)))
                           .padding(Edge::horizontal, lumaform::LumaformConstant::defaultPadding)
                           .accessibilityIdentifier("signup_email_next_disabled_reason"));
    }
    return VStack(Alignment::center, 4, std::move(rows));
}

Node passwordBlock(const std::shared_ptr<SignupCredentialsViewModel>& model) {
    lumaform::TextFieldOptions options;
    // The field's own error comes from a fresh validator, without the model; the checklist below
    // is fed by the model's passwordDidChange(). Both use PasswordValidator, so a change of rules
    // belongs there.
    options.validation = [](const std::string& text) { return PasswordValidator().errorMessage(text); };
    std::weak_ptr<SignupCredentialsViewModel> weak = model;
    // The keyboard can commit while the Next button is disabled. That is harmless, because the
    // model ignores the signal when it has no complete credentials.
    options.onCommit = [weak] {
        if (auto self = weak.lock()) self->nextButtonSubject.send(reactive::Unit{});
    };
    options.configuration = [](lumaform::TextFieldConfiguration& field) {
        field.tag = 1;
        field.returnKeyType = 3;  // join
        field.textContentType = "new-password";
    };
    // The checklist gets its own view model through the environment, so the rules can be updated
    // without passing them through this block.
    return VStack(Alignment::center, 12,
                  {identifiedCredentials(lumaform::SecureTextFieldContainer(model->passwordPlaceholder,
                                                                 bind(model, &SignupCredentialsViewModel::password), options),
                              CredentialsElement::passwordTextfield),
                   Node(PasswordVisualValidationView{})
                       .environmentObject(model->passwordVisualValidationViewModel)
                       .padding(EdgeInsets{0, lumaform::LumaformConstant::defaultPadding, 0,
                                           lumaform::LumaformConstant::defaultPadding})});
}

}  // namespace

Node SignupCredentialsView::body() const {
    auto model = viewModel.get();
    std::vector<Node> content;
    // Pushed first so that a banner appears above the fields; without one, the e-mail block leads
    // the column.
    if (model->bannerConfiguration.get()) content.push_back(lumaform::AlertBannerView(*model->bannerConfiguration.get()));
    content.push_back(emailBlock(model));
    content.push_back(passwordBlock(model));
    // Takes up the height left over, keeping the fields at the top.
    content.push_back(Spacer());
    Node titled = Node(TitleView{VStack(Alignment::center, 0, std::move(content)), model->title, std::nullopt, std::nullopt})
                      .apply(lumaform::applyBackgroundStyle());
    std::weak_ptr<SignupCredentialsViewModel> weak = model;
    // isNextButtonEnabled mirrors whether the model holds a candidate, so the button is enabled
    // just when a tap would lead somewhere.
    Node next = identifiedCredentials(lumaform::MainButton(model->nextStepButtonTitle,
                                                lumaform::font(lumaform::Typography::body, lumaform::FontWeight(2)),
                                                Binding<bool>::constant(false), lumaform::LumaformColor(12),
                                                [weak] {
                                                    if (auto self = weak.lock()) self->nextButtonSubject.send(reactive::Unit{});
                                                }),
                           CredentialsElement::nextStepButton)
                    .disabled(!model->isNextButtonEnabled.get())
                    .apply(lumaform::PrimaryButtonStyle(std::numeric_limits<double>::infinity()))
                    .apply(lumaform::BottomButtonContainerViewModifier());
    // The button is a sibling of the titled content rather than a part of it, which keeps it below
    // the form in its own container.
    return VStack(Alignment::center, 0, {titled, next});
}

Node SignupCredentialsViewContainer::body() const {
    // The inner view is created without a model: its EnvironmentObject is resolved from the
    // surroundings, so whoever presents this container must supply the model there.
    return Backport(Node(SignupCredentialsView{}))
        .navigationBarHidden(false)
        .toolbar(ToolbarPlacement::trailing, Node(SupportButtonView{viewModel.get()->supportButtonViewModel}))
        .apply(keyboardManager())
        .onAppear([] {
            // Tied to appearance and not to body(), which may run again whenever the model
            // changes. The name matches the one the model gives its support button.
            AppEnvironment::current().analytics->track(TrackingEvent::screenViewed("sign_up_step_1", std::nullopt, std::nullopt));
        });
}

}  // namespace kestrova
