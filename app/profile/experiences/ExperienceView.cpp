/*
 * Builds the form for adding or editing an experience, and the month fields whose keyboard is a
 * wheel. Text and toggle edits go straight to the store through bindings, while the contract type,
 * organisation and place buttons ask the view model to open a sheet. The body reads the formatted
 * values and banners back from the view model. A single optional sheet value decides which of the
 * three pickers is presented.
 */
#include "app/profile/experiences/ExperienceView.h"

#include <limits>

#include "app/core/AccessibilityIdentifier.h"
#include "app/core/ScreenHosting.h"
#include "app/profile/experiences/OrganizationsAutoCompleteView.h"
#include "app/ui/DatePickerView.h"
#include "app/ui/PickerWithImageButtonStyle.h"
#include "platform/lumaform/Design.h"
#include "platform/lumaform/Modifiers.h"
#include "platform/views/Primitives.h"

namespace kestrova {

using namespace views;
using FormId = AccessibilityIdentifier::ExperienceFormIdentifier;

// The wheel is put into the keyboard host before the base class is told of the focus. The
// superview test keeps a wheel that is already shown from being added twice, and a field without
// an input view adds nothing.
void ExperienceMonthTextField::didBecomeFirstResponder() {
    if (inputView && !inputView->superview()) keyboardHost_->addSubview(inputView);
    ui::UITextField::didBecomeFirstResponder();
}

// Mirrors the focus step: the wheel leaves its host when the field loses focus, and one that is
// not in any view is left alone. The field still owns the wheel, so the same one returns at the
// next focus.
void ExperienceMonthTextField::didResignFirstResponder() {
    if (inputView && inputView->superview()) inputView->removeFromSuperview();
    ui::UITextField::didResignFirstResponder();
}

namespace {

// A month field: the library's picker-field look over a platform field whose keyboard is the
// month wheel, the wheel's toolbar above it, no caret. The library's own picker field does not
// take the disabled state the end month needs while the role is current, hence this one.
Node monthField(const std::shared_ptr<ExperienceViewModel>& model, bool isStart) {
    // The update closure captures the model weakly, so the platform field does not keep it alive.
    // The wheel's own view model is captured strongly because the factory needs it to build the
    // wheel.
    std::weak_ptr<ExperienceViewModel> weak = model;
    const auto picker = isStart ? model->startDatePickerViewModel : model->endDatePickerViewModel;
    const auto placeholder = isStart ? model->startDatePlaceholder : model->endDatePlaceholder;
    // The start month is never disabled; the end month is while the role is current, since that
    // role has no end date.
    const bool disabled = !isStart && model->store->experience->isCurrentlyWorkingAtThisRole();
    const auto identifier = AccessibilityIdentifier::experienceForm(isStart ? FormId::startDate : FormId::endDate).identifier();
    auto field = ViewRepresentable(
        "PickerTextField",
        [picker, placeholder, identifier]() -> std::shared_ptr<ui::UIView> {
            auto textField = std::make_shared<ExperienceMonthTextField>();
            // One wheel is made per field and supplies both the input view and the toolbar above
            // it, so the toolbar acts on the wheel it is shown with.
            auto wheel = DatePickerView::make(picker);
            textField->inputView = wheel;
            textField->inputAccessoryView = wheel->toolbar();
            // The caret takes the tint colour, so a clear tint hides it in a field that is filled
            // from the wheel and not typed into.
            textField->tintColor = ui::UIColor::clear();
            textField->placeholder = placeholder;
            textField->accessibilityIdentifier = identifier;
            return textField;
        },
        [weak, isStart](ui::UIView& view) {
            // Once the model is gone, the field keeps its last text and state.
            auto self = weak.lock();
            if (!self) return;
            // The cast holds because the factory above makes an ExperienceMonthTextField, which is
            // a UITextField.
            auto& textField = static_cast<ui::UITextField&>(view);
            textField.text = isStart ? self->formattedStartDate.get() : self->formattedEndDate.get();
            // The platform field has its own enabled state, refreshed at each update alongside the
            // disabled modifier on the node. Turning the current-role toggle on or off must reach
            // both.
            textField.isEnabled = isStart || !self->store->experience->isCurrentlyWorkingAtThisRole();
        });
    // Both months receive the same invalid flag, so incoherent dates mark the start and the end
    // alike, not just the one changed last.
    return field.apply(lumaform::TextFieldBorderViewModifier(false, model->invalidExperienceDates.get())).disabled(disabled);
}

// The value is given twice: as the button's title and, with the placeholder, to the style, which
// therefore knows both texts when it draws the field.
Node pickerButton(const std::string& placeholder, const std::string& value, std::function<void()> action, FormId id) {
    return accessibilityIdentifier(lumaform::MainButton(value, lumaform::font(lumaform::Typography::body, lumaform::FontWeight(2)),
                                                        Binding<bool>::constant(false), lumaform::LumaformColor(12), std::move(action))
                                       .apply(lumaform::PickerButtonStyle(placeholder, value)),
                                   AccessibilityIdentifier::experienceForm(id));
}

}  // namespace

Node ExperienceView::body() const {
    const auto model = viewModel.get();
    // Actions that open a sheet hold the model weakly and do nothing once it is gone. The text and
    // toggle bindings hold the store instead, which is all they need.
    std::weak_ptr<ExperienceViewModel> weak = model;
    const auto store = model->store;
    const double padding = lumaform::LumaformConstant::defaultPadding;
    std::vector<Node> content;
    // The general banner is pushed first so that it stands above the fields; with no banner, it
    // takes no place in the stack.
    if (const auto& banner = model->alertBannerViewModel.get()) content.push_back(lumaform::AlertBannerView(*banner));

    lumaform::TextFieldOptions roleOptions;
    roleOptions.configuration = [](lumaform::TextFieldConfiguration& configuration) {
        configuration.textContentType = "jobTitle";
        configuration.autocorrectionType = 1;
        configuration.autocapitalizationType = 1;  // every word
        configuration.returnKeyType = 4;           // next
    };
    content.push_back(accessibilityIdentifier(
        lumaform::TextFieldContainer(model->rolePlaceholder,
                                     Binding<std::string>([store] { return store->experience->title; },
                                                          [store](std::string text) {
                                                              // Capturing the text by reference works because
                                                              // update runs the change before it returns. If
                                                              // update ever deferred the change, the text would
                                                              // have to be captured by value.
                                                              store->update([&text](NewExperience& e) { e.title = std::move(text); });
                                                          }),
                                     roleOptions),
        AccessibilityIdentifier::experienceForm(FormId::titleTextfield)));

    content.push_back(pickerButton(model->contractTypePlaceholder, model->formattedContractType.get(),
                                   [weak] {
                                       if (auto self = weak.lock()) self->showContractTypePicker();
                                   },
                                   FormId::contractTypeField));

    // The name and logo address are read together from one value, so the button's title and its
    // image belong to the same organisation.
    const auto organization = model->formattedOrganization.get();
    Node organizationButton =
        lumaform::MainButton(organization.name, lumaform::font(lumaform::Typography::body, lumaform::FontWeight(2)),
                             Binding<bool>::constant(false), lumaform::LumaformColor(12),
                             [weak] {
                                 if (auto self = weak.lock()) self->showOrganizationPicker();
                             })
            .apply(PickerWithImageButtonStyle{model->companyPlaceholder, organization.name, organization.url, model->organizationPlaceholderImage}
                       .style());
    // Empty, the field shows no words of its own: it is read by its placeholder.
    if (organization.name.empty()) organizationButton = organizationButton.accessibilityLabel(model->companyPlaceholder);
    content.push_back(accessibilityIdentifier(organizationButton, AccessibilityIdentifier::experienceForm(FormId::organizationField)));

    // The two months share a row, and the banner about their dates follows directly so that it
    // reads as belonging to them.
    content.push_back(HStack(Alignment::center, padding, {monthField(model, true), monthField(model, false)}));
    if (const auto& banner = model->datesAlertBannerViewModel.get()) content.push_back(lumaform::AlertBannerView(*banner));

    // The toggle goes through the working copy's setter and not a plain field, so turning it on
    // also clears the end date. The end month field reads the same flag and is disabled with it.
    content.push_back(accessibilityIdentifier(
        Toggle(TextVerbatim(model->currentlyWorkHerePlaceholder).font(lumaform::font(lumaform::Typography::body, lumaform::FontWeight(2))),
               Binding<bool>([store] { return store->experience->isCurrentlyWorkingAtThisRole(); },
                             [store](bool value) { store->update([value](NewExperience& e) { e.setIsCurrentlyWorkingAtThisRole(value); }); }))
            .apply(lumaform::TextFieldBorderViewModifier(false, false)),
        AccessibilityIdentifier::experienceForm(FormId::currentlyAtThisRoleToggle)));

    // The button is built before the test for a place search, because both branches use it: as it
    // is, or disabled above a line that explains why.
    auto location = pickerButton(model->locationPlaceholder, model->formattedLocation.get(),
                                 [weak] {
                                     if (auto self = weak.lock()) self->showLocationPicker();
                                 },
                                 FormId::locationField);
    if (model->canSearchLocation()) {
        content.push_back(std::move(location));
    } else {
        // Without a place search in the app the field cannot be filled: said, not silently dead.
        content.push_back(VStack(Alignment::leading, 4,
                                 {location.disabled(true), TextVerbatim(model->locationUnavailableMessage)
                                                               .font(lumaform::font(lumaform::Typography::bodySmall, lumaform::FontWeight(2)))
                                                               .foregroundColor(lumaform::designColor(8))}));
    }

    return VStack(Alignment::center, padding, std::move(content))
        .sheet(Binding<std::optional<ExperienceViewModel::Sheet>>([weak] {
                   auto self = weak.lock();
                   // An expired model reads as no sheet, so nothing is presented on its behalf.
                   return self ? self->sheet.get() : std::nullopt;
               },
                                                                  [weak](std::optional<ExperienceViewModel::Sheet> value) {
                                                                      // The presentation writes back through this setter,
                                                                      // so a dismissal clears the model's sheet and the
                                                                      // same picker can be opened again.
                                                                      if (auto self = weak.lock()) self->sheet.set(std::move(value));
                                                                  }),
               std::function<Node(const ExperienceViewModel::Sheet&)>([](const ExperienceViewModel::Sheet& sheet) -> Node {
                   // The sheet is a variant tested one type at a time, and the last case is taken
                   // without a test. A new kind of sheet needs its own branch before it, or
                   // std::get would throw std::bad_variant_access.
                   if (const auto* place = std::get_if<std::shared_ptr<ExperienceViewModel::PlaceSheet>>(&sheet)) {
                       // The place sheet brings its content as a function, which may be unset; an
                       // empty node is shown then instead of calling it.
                       return (*place)->content ? (*place)->content() : Node();
                   }
                   if (const auto* contract = std::get_if<std::shared_ptr<ExperienceContractTypeListViewModel>>(&sheet)) {
                       return screenContainer<ExperienceContractTypeListViewContainer>(*contract);
                   }
                   return screenContainer<OrganizationsAutoCompleteViewContainer>(
                       std::get<std::shared_ptr<OrganizationsAutoCompleteViewModel>>(sheet));
               }));
}

}  // namespace kestrova
