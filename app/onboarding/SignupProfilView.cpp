/*
 * Draws the profile step of sign-up from one shared view model and sends taps back to it. The
 * container supplies the navigation bar, the support button and the screen-viewed event, and
 * presents the picker held in the model's sheet value. The form turns the model's current state
 * into a list of fields, then stacks the scrolling form, an optional way to the sign-in and the
 * sign-up button. Names, terms and the year text go back through bindings, while picker taps call
 * model methods through weak pointers, so a late tap on a model that is gone does nothing.
 */
#include "app/onboarding/SignupProfilView.h"

#include <limits>

#include "Analytics/AnalyticsType.h"
#include "Analytics/TrackingEvent.h"
#include "app/auth/TermsAndConditionsView.h"
#include "app/core/AccessibilityIdentifier.h"
#include "app/core/AppEnvironment.h"
#include "app/core/Backport.h"
#include "app/core/ScreenHosting.h"
#include "app/onboarding/CourseSearchView.h"
#include "app/onboarding/StudyLevelPickerView.h"
#include "app/ui/KeyboardManagerViewModifier.h"
#include "app/ui/TitleView.h"
#include "platform/lumaform/Components.h"
#include "platform/lumaform/Design.h"
#include "platform/lumaform/Modifiers.h"
#include "platform/ui/UIColor.h"
#include "platform/views/Primitives.h"

namespace kestrova {

using namespace views;
using ProfilId = AccessibilityIdentifier::SignupProfilIdentifier;

namespace {

Node profilIdentified(const Node& node, ProfilId element) { return accessibilityIdentifier(node, AccessibilityIdentifier::signupProfil(element)); }

// The value is the button's title and also feeds the picker style beside the placeholder, so
// callers pass an empty string when nothing is chosen. The constant false sits where the sign-up
// button binds isLoading.
Node pickerButton(const std::string& placeholder, const std::string& value, std::function<void()> action, ProfilId id) {
    return profilIdentified(lumaform::MainButton(value, lumaform::font(lumaform::Typography::body, lumaform::FontWeight(2)), Binding<bool>::constant(false),
                                           lumaform::LumaformColor(12), std::move(action))
                          .apply(lumaform::PickerButtonStyle(placeholder, value)),
                      id);
}

// The member pointer picks which value of SignupState is edited, so both names share this code.
// The binding writes straight into that state without passing through the model's update() methods
// and their lock test, so the caller has to add disabled(locked).
Node nameField(const std::shared_ptr<SignupProfilViewModel>& model, const std::string& placeholder,
               reactive::Published<std::string> SignupProfilViewModel::SignupState::*field, int tag, const char* contentType, ProfilId id) {
    lumaform::TextFieldOptions options;
    // This validator yields the message for the typed text; whether the form may be sent is
    // decided by the one inside SignupState::formType().
    options.validation = [validator = NameValidator()](const std::string& text) { return validator.errorMessage(text); };
    options.configuration = [tag, contentType](lumaform::TextFieldConfiguration& configuration) {
        configuration.tag = tag;
        configuration.textContentType = contentType;
        configuration.autocorrectionType = 1;      // off
        configuration.autocapitalizationType = 1;  // words
        if (tag == 0) configuration.returnKeyType = 4;  // next
    };
    return profilIdentified(lumaform::TextFieldContainer(placeholder, bind(model->signupInformations, field), options), id);
}

}  // namespace

Node SignupProfilView::body() const {
    const auto model = viewModel.get();
    std::weak_ptr<SignupProfilViewModel> weak = model;
    // Turns a model method into a tap handler. Locking the weak pointer keeps the model alive
    // while its method runs, without the handler itself owning the model.
    const auto call = [weak](void (SignupProfilViewModel::*action)()) {
        return [weak, action] {
            if (auto self = weak.lock()) (self.get()->*action)();
        };
    };
    const auto& form = *model->signupInformations;
    // A form on its way, or an account created already, holds these values: they are shown as
    // sent, not to be edited.
    const bool locked = model->isFormLocked();
    // Nodes appear in the order they are pushed, so a banner or the account-created text stands
    // above the fields.
    std::vector<Node> fields;
    if (const auto& banner = model->bannerConfiguration.get()) fields.push_back(lumaform::AlertBannerView(*banner));
    if (const auto& created = model->accountCreatedMessage.get()) {
        fields.push_back(TextVerbatim(*created)
                             .foregroundColor(lumaform::designColor(7))
                             .font(lumaform::font(lumaform::Typography::bodySmall, lumaform::FontWeight(2)))
                             .fixedSize(false, true));
    }
    fields.push_back(nameField(model, model->firstnamePlaceholder, &SignupProfilViewModel::SignupState::firstname, 0,
                               "givenName", ProfilId::firstnameTextfield)
                         .disabled(locked));
    fields.push_back(nameField(model, model->lastnamePlaceholder, &SignupProfilViewModel::SignupState::lastname, 1,
                               "familyName", ProfilId::lastnameTextfield)
                         .disabled(locked));
    if (model->shouldDisplayCountryPicker) {
        const auto country = model->studyCountry.get() ? model->studyCountry.get()->localized : std::string();
        fields.push_back(pickerButton(model->countryPlaceholder, country,
                                      call(&SignupProfilViewModel::openCountryPicker), ProfilId::countryPickerButton)
                             .disabled(locked));
    }
    // Two separate reasons close this button: a locked form, and a missing country, without which
    // openStudyLevelPicker() would return at once.
    fields.push_back(pickerButton(model->studyLevelPlaceholder, model->studyLevel.get(),
                                  call(&SignupProfilViewModel::openStudyLevelPicker), ProfilId::studyLevelPickerButton)
                         .disabled(locked || model->shouldDisableStudyLevel.get()));
    if (model->shouldDisplayCoursesSelection) {
        fields.push_back(pickerButton(model->coursesPlaceholder, model->courseValue.get(),
                                      call(&SignupProfilViewModel::openCoursePicker), ProfilId::coursePickerButton)
                             .disabled(locked));
    }
    if (locked) {
        // The year wheel is a platform field that the form's disabling does not reach: a locked
        // year (while the form is sent too) is shown as a value that opens nothing.
        fields.push_back(pickerButton(
                             model->graduationYearPickerPlaceholder, model->graduationYearValue.get(), [] {},
                             ProfilId::graduationYearPickerButton)
                             .disabled(true));
    } else {
        // The closure shares ownership of the wheel's model. The text binding carries just the
        // year as displayed; the number that formType() reads arrives through the wheel model's
        // selectedItem, which make() connects to update().
        const auto wheelModel = model->graduationYearPickerViewModel;
        fields.push_back(profilIdentified(
            lumaform::PickerTextFieldContainer(model->graduationYearPickerPlaceholder,
                                               bind(model, &SignupProfilViewModel::graduationYearValue), false,
                                               [wheelModel](ui::UITextField& field) {
                                                   // The wheel takes the keyboard's place with its
                                                   // toolbar above it, and the clear tint hides the
                                                   // text cursor, since the year is picked and not
                                                   // typed.
                                                   auto wheel = DatePickerView::make(wheelModel);
                                                   field.inputView = wheel;
                                                   field.inputAccessoryView = wheel->toolbar();
                                                   field.tintColor = ui::UIColor::clear();
                                               }),
            ProfilId::graduationYearPickerButton));
    }
    // The terms view reports its measured height through the binding, and the frame below uses the
    // value read here. It starts at 30 and grows when the text needs more, say 54.
    const auto height = termsAndConditionsHeight;
    fields.push_back(
        profilIdentified(
            Toggle(Node(TermsAndConditionsView{model->kestrovaTermsAndConditionsViewModel, height.binding()}),
                   bind(model->signupInformations,
                        &SignupProfilViewModel::SignupState::kestrovaTermsAndConditionsAccepted))
                // Its label is a text view with links, which gives the switch no words of its own.
                .accessibilityLabel(model->kestrovaTermsAndConditionsViewModel->text)
                .frame(std::nullopt, height.get()),
            ProfilId::termsAndConditionToggle)
            .disabled(locked));
    // Leaving this toggle out does not block the form: SignupState starts the school's acceptance
    // at true under the same test that hides the toggle.
    if (model->shouldDisplaySchoolTermsAndConditions) {
        fields.push_back(
            profilIdentified(Toggle(TextVerbatim(model->schoolTermsAndConditions)
                                        .foregroundColor(lumaform::designColor(7))
                                        .font(lumaform::font(lumaform::Typography::bodySmall, lumaform::FontWeight(2)))
                                        .fixedSize(false, true),
                                    bind(model->signupInformations,
                                         &SignupProfilViewModel::SignupState::schoolTermsAndConditionsAccepted)),
                             ProfilId::schoolTermsAndConditionToggle)
                .disabled(locked));
    }
    fields.push_back(Spacer(lumaform::LumaformConstant::defaultPadding));
    auto scroll = ScrollView(Node(TitleView{VStack(Alignment::center, std::nullopt, std::move(fields)), model->title, std::nullopt, std::nullopt}),
                             true, false)
                      .recordModifier("scrollDismissesKeyboard", {{"mode", "immediately"}})
                      .disabled(model->isLoading.get())
                      .apply(lumaform::applyBackgroundStyle());
    // The button is enabled when formType() yields a request, so a missing year, level or
    // acceptance disables it on the next draw. It does not depend on `locked`: once the account
    // exists the values are still complete, and a further tap has to reach the model.
    auto button = profilIdentified(lumaform::MainButton(model->signupButtonTitle, lumaform::font(lumaform::Typography::body, lumaform::FontWeight(2)),
                                                  bind(model, &SignupProfilViewModel::isLoading), lumaform::LumaformColor(12),
                                                  [weak] {
                                                      // A submission under way ends before another starts.
                                                      auto self = weak.lock();
                                                      // The disabled() on this button looks at
                                                      // completeness and not at loading, so this test
                                                      // keeps a second tap during a request from
                                                      // submitting again.
                                                      if (self && !self->isLoading.get()) self->signupButtonTapped();
                                                  })
                                 .apply(lumaform::PrimaryButtonStyle(std::numeric_limits<double>::infinity()))
                                 .disabled(!form.formType().has_value())
                                 .apply(lumaform::BottomButtonContainerViewModifier()),
                             ProfilId::signupButton);
    std::vector<Node> screen{std::move(scroll)};
    // Outside the form, which takes no input while the creation runs: her way on once it is slow.
    if (const auto& mayExist = model->accountMayExistMessage.get()) {
        screen.push_back(VStack(Alignment::center, 8,
                                {TextVerbatim(*mayExist)
                                     .foregroundColor(lumaform::designColor(7))
                                     .font(lumaform::font(lumaform::Typography::bodySmall, lumaform::FontWeight(2)))
                                     .fixedSize(false, true),
                                 Button(Verbatim{model->signInButtonTitle},
                                        [weak] {
                                            if (auto self = weak.lock()) self->goOnToSignIn();
                                        })
                                     .apply(lumaform::SecondaryButtonStyle(std::numeric_limits<double>::infinity()))})
                             .padding(EdgeInsets{8, 24, 0, 24}));
    }
    screen.push_back(std::move(button));
    return VStack(Alignment::center, std::nullopt, std::move(screen)).ignoresSafeArea(Edge::bottom);
}

Node SignupProfilViewContainer::body() const {
    const auto model = viewModel.get();
    std::weak_ptr<SignupProfilViewModel> weak = model;
    // The form is built without a model and takes it from the environment, so both views must find
    // the same instance there. The back button is also hidden for single sign-on and legacy
    // accounts, where shouldHideBackButton is true because the operation carries no Credentials.
    Node screen = Backport(Node(SignupProfilView{}).apply(keyboardManager()))
                      .navigationBarHidden(false)
                      // No way back while the account is being created (it would land unseen), nor once it
                      // exists or may: the credentials it was created with can no longer change.
                      .navigationBarBackButtonHidden(model->shouldHideBackButton || model->isLoading.get() ||
                                                     model->isAccountCreated() || model->accountMayExistMessage.get().has_value())
                      .toolbar(ToolbarPlacement::trailing, Node(SupportButtonView{model->supportButtonViewModel}))
                      .onAppear([] {
                          // Sent on appearance and not from body(), which is evaluated again when
                          // the model changes and would count a redraw as a view.
                          AppEnvironment::current().analytics->track(TrackingEvent::screenViewed("sign_up_step_2", std::nullopt, std::nullopt));
                      });
    using Sheet = SignupProfilViewModel::Sheet;
    // The sheet is driven both ways: the model opens a picker by setting a value and closes it by
    // clearing it, and the setter lets a dismissal on screen clear it too. Without that write the
    // model would still hold the old picker.
    return screen.sheet(Binding<std::optional<Sheet>>(
                            [weak]() -> std::optional<Sheet> {
                                auto self = weak.lock();
                                return self ? self->sheet.get() : std::nullopt;
                            },
                            [weak](std::optional<Sheet> value) {
                                if (auto self = weak.lock()) self->sheet.set(std::move(value));
                            }),
                        std::function<Node(const Sheet&)>([](const Sheet& sheet) -> Node {
                            if (const auto* course = std::get_if<std::shared_ptr<CourseSearchViewModel>>(&sheet)) {
                                return screenContainer<CourseSearchViewContainer>(*course);
                            }
                            if (const auto* country = std::get_if<std::shared_ptr<CountryPickerViewModel>>(&sheet)) {
                                return makeCountryPickerSheet(*country);
                            }
                            // The last alternative is taken without a test. A fourth kind of
                            // picker in Sheet needs its own branch above, or std::get throws
                            // std::bad_variant_access here.
                            return screenContainer<StudyLevelPickerContainerView>(std::get<std::shared_ptr<StudyLevelPickerViewModel>>(sheet));
                        }));
}

}  // namespace kestrova
