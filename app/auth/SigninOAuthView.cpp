#include "app/auth/SigninOAuthView.h"

#include "Analytics/AnalyticsType.h"
#include "app/core/AppEnvironment.h"
#include "clients/Localization/Localization.h"
#include "platform/lumaform/Components.h"
#include "platform/lumaform/Design.h"
#include "platform/lumaform/Modifiers.h"
#include "platform/views/Primitives.h"

namespace kestrova {

using namespace views;

Node SigninOAuthView::body() const {
    auto model = viewModel.get();
    std::vector<Node> content;
    if (model->errorBanner.get()) content.push_back(lumaform::AlertBannerView(*model->errorBanner.get()));
    lumaform::TextFieldOptions options;
    options.validation = [model](const std::string& text) -> std::optional<std::string> {
        if (model->emailValidator.validate(text).kind() == EmailValidator::EmailValidatorResult::Kind::valid) {
            return std::nullopt;
        }
        return AppEnvironment::current().localization->localize("text_input_format_error_message");
    };
    options.onCommit = [model] { model->getConnectionInfo(); };
    options.configuration = [](lumaform::TextFieldConfiguration& field) {
        field.returnKeyType = 9;
        field.autocorrectionType = 1;
        field.keyboardType = 7;
        field.textContentType = "username";
        field.autocapitalizationType = 0;
    };
    content.push_back(lumaform::TextFieldContainer(model->emailPlaceholder, bind(model, &SigninOAuthViewModel::email), options)
                          .accessibilityIdentifier("signin_email_textfield_placeholder"));
    content.push_back(Spacer());
    // Without a title view of the shared components yet, the title heads the content.
    Node titled = VStack(Alignment::center, 0,
                         {TextVerbatim(model->title).apply(lumaform::typography(lumaform::Typography::headingBig, lumaform::FontWeight(6))),
                          VStack(Alignment::center, 0, std::move(content))});
    Node button = lumaform::MainButton(model->nextStepButtonTitle, lumaform::font(lumaform::Typography::body, lumaform::FontWeight(2)),
                                       bind(model, &SigninOAuthViewModel::isLoading), lumaform::LumaformColor(12),
                                       [model] { model->getConnectionInfo(); })
                      .accessibilityIdentifier("next_step_button_title")
                      .disabled(!model->isNextButtonEnabled.get())
                      .apply(lumaform::PrimaryButtonStyle(std::numeric_limits<double>::infinity()))
                      .apply(lumaform::BottomButtonContainerViewModifier());
    return VStack(Alignment::center, 0, {titled, button}).apply(lumaform::applyBackgroundStyle());
}

Node SigninOAuthViewContainer::body() const {
    return Node(SigninOAuthView{}).navigationBarHidden(false).onAppear([] {
        AppEnvironment::current().analytics->track(TrackingEvent::screenViewed("sign_in", std::nullopt, std::nullopt));
    });
}

}  // namespace kestrova
