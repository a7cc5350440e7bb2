/*
 * Draws the profile editing form and the sheets its pickers open. EditProfileView reads the model
 * and its state to decide which fields exist and which are enabled, and passes taps back as calls
 * on the model. The container adds the navigation bar and presents whatever picker the model puts
 * in its sheet property. isLoading is the shared switch during a save: it disables the form and
 * the year field, feeds the save button and affects the back button. Closures hold the model
 * weakly, so a late tap does nothing once the model is gone.
 */
#include "app/profile/EditProfileView.h"

#include <limits>

#include "app/core/AccessibilityIdentifier.h"
#include "app/profile/ProfileViewHelpers.h"
#include "app/profile/experiences/ExperienceView.h"
#include "app/ui/BindingSnackbarViewModifier.h"
#include "app/ui/KeyboardManagerViewModifier.h"
#include "platform/lumaform/Design.h"
#include "platform/lumaform/Modifiers.h"
#include "platform/views/Primitives.h"

namespace kestrova {

using namespace views;
using EditId = AccessibilityIdentifier::EditProfileIdentifier;

namespace {

// A button that looks like a picker field. The style gets both placeholder and value, so it can
// tell an empty field from a filled one. With available false the button is disabled and the
// unavailable text is set beneath it; with true that text is ignored.
Node editPickerButton(const std::string& placeholder, const std::string& value, bool available, const std::string& unavailable,
                      std::function<void()> action, EditId id) {
    auto button = accessibilityIdentifier(lumaform::MainButton(value, lumaform::font(lumaform::Typography::body, lumaform::FontWeight(2)),
                                                               Binding<bool>::constant(false), lumaform::LumaformColor(12), std::move(action))
                                              .apply(lumaform::PickerButtonStyle(placeholder, value)),
                                          AccessibilityIdentifier::editProfile(id));
    if (available) return button;
    // The picker's feature is not in the app: the field says so rather than doing nothing.
    return VStack(Alignment::leading, 4,
                  {button.disabled(true), TextVerbatim(unavailable)
                                              .font(lumaform::font(lumaform::Typography::bodySmall, lumaform::FontWeight(2)))
                                              .foregroundColor(lumaform::designColor(8))});
}

// The year field: the library's picker-field look over a platform field whose keyboard is the
// year wheel, no caret; it takes no input while a save runs.
Node yearField(const std::shared_ptr<EditProfileViewModel>& model) {
    std::weak_ptr<EditProfileViewModel> weak = model;
    const auto picker = model->graduationYearPickerViewModel;
    const auto placeholder = model->graduationYearPickerPlaceholder;
    // The first closure creates the platform field and the second copies model values into it.
    // Nothing here writes the year back to the model: editing goes through the picker's own view
    // model.
    auto field = ViewRepresentable(
        "PickerTextField",
        [picker, placeholder]() -> std::shared_ptr<ui::UIView> {
            auto textField = std::make_shared<ExperienceMonthTextField>();
            auto wheel = DatePickerView::make(picker);
            // The wheel stands in for the keyboard and also supplies the toolbar above it, so both
            // come from the same picker.
            textField->inputView = wheel;
            textField->inputAccessoryView = wheel->toolbar();
            textField->tintColor = ui::UIColor::clear();
            textField->placeholder = placeholder;
            textField->accessibilityIdentifier = AccessibilityIdentifier::editProfile(EditId::graduationYear).identifier();
            return textField;
        },
        [weak](ui::UIView& view) {
            auto self = weak.lock();
            if (!self) return;
            // The view is the one created by the closure above, so the cast relies on
            // ExperienceMonthTextField being a UITextField. Change the two together.
            auto& textField = static_cast<ui::UITextField&>(view);
            textField.text = self->graduationYear.get();
            textField.isEnabled = !self->isLoading.get();
        });
    return field.apply(lumaform::TextFieldBorderViewModifier(false, false));
}

}  // namespace

Node EditProfileView::body() const {
    const auto model = viewModel.get();
    std::weak_ptr<EditProfileViewModel> weak = model;
    const auto state = model->state.get();
    const auto& hub = profileHub();
    const double padding = lumaform::LumaformConstant::defaultPadding;
    // Turns a model method into a button action. The inner closure keeps a weak pointer and the
    // method pointer, so the buttons don't keep the model alive.
    const auto call = [weak](void (EditProfileViewModel::*operation)()) {
        return [weak, operation] {
            if (auto self = weak.lock()) (self.get()->*operation)();
        };
    };
    std::vector<Node> screen;
    // With no banner set nothing is added, and the form starts at the top of the stack.
    if (const auto& banner = model->errorBannerViewModel.get()) {
        screen.push_back(lumaform::AlertBannerView(*banner).padding(Edge::top | Edge::horizontal, padding));
    }

    // Builds one validated name field, bound to the member of the state that the pointer selects.
    // The outer lambda captures by reference because it is called only within this body; the
    // option closures outlive it and so capture their values.
    const auto nameField = [&](const std::string& placeholder, reactive::Published<std::string> EditProfileState::*field, int tag,
                               const char* contentType, EditId id) {
        lumaform::TextFieldOptions options;
        // The validator is stored in the closure itself, which leaves it usable after body has
        // returned.
        options.validation = [validator = NameValidator()](const std::string& text) { return validator.errorMessage(text); };
        options.configuration = [tag, contentType](lumaform::TextFieldConfiguration& configuration) {
            configuration.tag = tag;
            configuration.textContentType = contentType;
            configuration.autocorrectionType = 1;
            configuration.autocapitalizationType = 1;  // words
            // Only the first name, tag 0, asks for this return key, as the last name field follows
            // it; the last name keeps the default key.
            if (tag == 0) configuration.returnKeyType = 4;  // next
        };
        return accessibilityIdentifier(lumaform::TextFieldContainer(placeholder, bind(state, field), options), AccessibilityIdentifier::editProfile(id));
    };
    std::vector<Node> form{nameField(model->firstnamePlaceholder, &EditProfileState::firstName, 0, "givenName", EditId::firstName),
                           nameField(model->lastnamePlaceholder, &EditProfileState::lastName, 1, "familyName", EditId::lastName)};

    std::vector<Node> studies;
    // No country gives an empty value, which the picker style receives along with the placeholder.
    const auto countryName = model->schoolCountry.get() ? model->schoolCountry.get()->localized : std::string();
    // Schools with intranet set get neither the country nor the school picker; the study level
    // stays editable for them.
    if (!state->school->intranet) {
        // Always available, unlike the pickers below that depend on a profileHub entry, so the
        // unavailable text can be empty.
        studies.push_back(editPickerButton(model->schoolCountryPlaceholder, countryName, true, "", call(&EditProfileViewModel::showCountryPicker),
                                           EditId::country));
    }
    // Two separate conditions apply. Without a hub picker the field shows the unavailable message;
    // without a study country the whole field is disabled, message or not.
    studies.push_back(editPickerButton(model->studyLevelPlaceholder, model->studyLevel.get(), static_cast<bool>(hub.studyLevelPicker),
                                       model->pickerUnavailableMessage, call(&EditProfileViewModel::showStudyLevelPicker), EditId::studyLevel)
                          .disabled(!state->studyCountry.get()));
    form.push_back(VStack(Alignment::center, padding, std::move(studies)));
    // Tested a second time because the school comes after the group holding country and level, not
    // inside it.
    if (!state->school->intranet) {
        form.push_back(editPickerButton(model->schoolPickerPlaceholder, model->schoolName.get(), static_cast<bool>(hub.schoolPicker),
                                        model->pickerUnavailableMessage, call(&EditProfileViewModel::showSchoolPicker), EditId::school));
    }
    // Left out altogether when the school has no courses, rather than shown disabled.
    if (state->school->hasCourses) {
        form.push_back(editPickerButton(model->coursesPlaceholder, model->courseValue.get(), static_cast<bool>(hub.coursesPicker),
                                        model->pickerUnavailableMessage, call(&EditProfileViewModel::showCoursesPicker), EditId::courses));
    }
    form.push_back(yearField(model));
    // The card needs both a view model and a content function. Testing them together keeps the
    // divider and title from appearing above nothing, and guards the call to content below.
    if (const auto& goal = model->editSegmentationCardViewModel; goal && goal->card.content) {
        form.push_back(Divider());
        form.push_back(TextVerbatim(model->segmentationChoiceTitle)
                           .font(lumaform::font(lumaform::Typography::body, lumaform::FontWeight(4)))
                           .foregroundColor(lumaform::designColor(7))
                           .multilineTextAlignment(Alignment::leading)
                           .fixedSize(false, true)
                           .frame(Node::FrameLimits{.maxWidth = std::numeric_limits<double>::infinity(), .alignment = Alignment::leading}));
        form.push_back(goal->card.content());
    }
    // Takes up the spare height, keeping the fields at the top.
    form.push_back(Spacer());
    // The form takes no input while the save runs, so what is typed is not overwritten by the answer.
    screen.push_back(VStack(Alignment::center, padding, std::move(form)).padding(padding).disabled(model->isLoading.get()));
    // Added outside the form's stack, so the snackbar isn't disabled with the fields during a
    // save.
    screen.push_back(bindingSnackbar(Spacer(), bind(model, &EditProfileViewModel::snackbarViewModel), 10));
    // The button sits outside the disabled form and has its own rule: it is enabled while the
    // state can produce an update form, and disabled when updateProfileForm returns nothing. It
    // also binds isLoading, where the picker buttons pass a constant false.
    screen.push_back(accessibilityIdentifier(
        lumaform::MainButton(model->saveButtonTitle, lumaform::font(lumaform::Typography::body, lumaform::FontWeight(2)),
                             bind(model, &EditProfileViewModel::isLoading), lumaform::LumaformColor(12), call(&EditProfileViewModel::save))
            .disabled(!state->updateProfileForm().has_value())
            .apply(lumaform::PrimaryButtonStyle(std::numeric_limits<double>::infinity(), std::nullopt))
            .apply(lumaform::BottomButtonContainerViewModifier()),
        AccessibilityIdentifier::editProfile(EditId::saveButton)));
    return VStack(Alignment::center, 0, std::move(screen)).apply(lumaform::applyBackgroundStyle());
}

Node EditProfileViewContainer::body() const {
    const auto model = viewModel.get();
    std::weak_ptr<EditProfileViewModel> weak = model;
    // The keyboard manager wraps the form alone, before the title and back button rules are
    // applied around it.
    Node screen = hideNavigationBar(Node(EditProfileView{}).apply(keyboardManager()), false)
                      .navigationTitle(model->title)
                      .navigationBarTitleDisplayMode("inline")
                      // A save on its way ends on this screen: no way back until it has, or until a
                      // slow server made her wait out a whole time-out.
                      .navigationBarBackButtonHidden(model->isLoading.get() && !model->mayLeaveWhileSaving.get());
    // The model's sheet property decides which picker is open, so the model opens one by setting
    // it and closes it by emptying it.
    return screen.sheet(
        Binding<std::optional<EditProfileViewModel::Sheet>>([weak] {
                                                                 auto self = weak.lock();
                                                                 // With the model gone there is no sheet to show, so
                                                                 // the binding reads as empty.
                                                                 return self ? self->sheet.get() : std::nullopt;
                                                             },
                                                             [weak](std::optional<EditProfileViewModel::Sheet> value) {
                                                                 // Writes from the presentation side land in the
                                                                 // model too, so an empty value written on dismissal
                                                                 // clears the property and the same picker can be
                                                                 // opened again.
                                                                 if (auto self = weak.lock()) self->sheet.set(std::move(value));
                                                             }),
        std::function<Node(const EditProfileViewModel::Sheet&)>([](const EditProfileViewModel::Sheet& sheet) -> Node {
            // The country picker has a view builder of its own and returns here, before the
            // general case.
            if (const auto* country = std::get_if<std::shared_ptr<CountryPickerViewModel>>(&sheet)) return makeCountryPickerSheet(*country);
            // The visitor is compiled for every alternative of Sheet, including the country picker
            // that has already returned, so it must be valid for types without a content member.
            return std::visit(
                [](const auto& picker) -> Node {
                    // Decided at compile time for each alternative: a picker with a content member
                    // draws itself through it. An empty content function gives a blank node, since
                    // calling an empty std::function would throw.
                    if constexpr (requires { picker->content; }) {
                        return picker->content ? picker->content() : Node();
                    } else {
                        // Reached by alternatives without content, so a new kind of sheet shows up
                        // blank until it has a content member or a case of its own above.
                        return Node();
                    }
                },
                sheet);
        }));
}

}  // namespace kestrova
