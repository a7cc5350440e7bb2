/*
 * Lays out the start-date step and gives its text field a month wheel in place of a keyboard. The
 * wheel writes to the view model, and the field is then refreshed from the model's text, so the
 * field itself holds no state of the choice. Closures that act on the model later hold it weakly,
 * and the confirm button hands over to the model's `confirm`, which saves and reports.
 */
#include "app/criteria/BeginningDateView.h"

#include <limits>

#include "app/core/AccessibilityIdentifier.h"
#include "app/ui/TitleView.h"
#include "platform/lumaform/Design.h"
#include "platform/views/Primitives.h"

namespace kestrova {

using namespace views;
using BeginningDateId = AccessibilityIdentifier::BeginningDateIdentifier;

void InputViewTextField::didBecomeFirstResponder() {
    // The superview check keeps a view that is already placed where it is, so gaining focus again
    // does not add it a second time.
    if (inputView && !inputView->superview()) keyboardHost_->addSubview(inputView);
    ui::UITextField::didBecomeFirstResponder();
}

void InputViewTextField::didResignFirstResponder() {
    // Takes the wheel out of its host so that the next focus finds it without a superview and
    // places it anew.
    if (inputView && inputView->superview()) inputView->removeFromSuperview();
    ui::UITextField::didResignFirstResponder();
}

namespace {

// The month field: the library's picker field look over a platform field that takes the wheel
// as its keyboard, the wheel's toolbar above it, and no caret.
Node monthField(const std::shared_ptr<BeginningDateViewModel>& model) {
    std::weak_ptr<BeginningDateViewModel> weak = model;
    // A shared slot, since the making closure is not mutable: it can assign through the pointer
    // but could not assign to a captured copy.
    auto picker = std::make_shared<std::shared_ptr<DatePickerView>>();
    auto field = ViewRepresentable(
        "PickerTextField",
        [model, picker]() -> std::shared_ptr<ui::UIView> {
            auto textField = std::make_shared<InputViewTextField>();
            *picker = DatePickerView::make(model->datePickerViewModel);
            textField->inputView = *picker;
            textField->inputAccessoryView = (*picker)->toolbar();
            textField->tintColor = ui::UIColor::clear();
            textField->placeholder = model->placehodler;
            textField->accessibilityIdentifier = AccessibilityIdentifier::beginningDate(BeginningDateId::monthPicker).identifier();
            return textField;
        },
        [weak](ui::UIView& view) {
            // Text flows one way, from the model to the field: a picked row changes
            // `localizedDate`, and this update copies it in. With the model gone, the field keeps
            // what it last showed.
            auto self = weak.lock();
            auto& textField = static_cast<ui::UITextField&>(view);
            if (!self) return;
            textField.text = self->localizedDate.get();
            textField.isEnabled = !self->isLoading.get();
        });
    return field.apply(lumaform::TextFieldBorderViewModifier(false, false)).disabled(model->isLoading.get());
}

}  // namespace

Node BeginningDateView::body() const {
    auto model = viewModel.get();
    std::weak_ptr<BeginningDateViewModel> weak = model;
    std::vector<Node> content;
    // The failed save is shown above the field, as the other steps show theirs.
    if (const auto& banner = model->alertBannerViewModel.get()) content.push_back(lumaform::AlertBannerView(*banner));
    content.push_back(monthField(model));
    // Disabled until a month is selected, whether it came from the stored criteria or from the
    // wheel; the loading binding shows a save in progress on the button itself.
    auto confirm = accessibilityIdentifier(
        lumaform::MainButton(model->buttonTitle, lumaform::font(lumaform::Typography::body, lumaform::FontWeight(2)),
                             bind(model, &BeginningDateViewModel::isLoading), lumaform::LumaformColor(12),
                             [weak] {
                                 if (auto self = weak.lock()) self->confirm();
                             })
            .apply(lumaform::PrimaryButtonStyle(std::numeric_limits<double>::infinity(), std::nullopt))
            .apply(lumaform::BottomButtonContainerViewModifier())
            .disabled(!model->selectedDate->has_value()),
        AccessibilityIdentifier::beginningDate(BeginningDateId::confirmButton));
    return VStack(Alignment::center, 0,
                  {Node(TitleView{VStack(Alignment::center, lumaform::LumaformConstant::defaultPadding, std::move(content)), model->title,
                                  std::nullopt, std::nullopt}),
                   Spacer(), std::move(confirm)})
        .apply(lumaform::applyBackgroundStyle())
        .onAppear([weak] {
            if (auto self = weak.lock()) self->trackScreenViewed();
        });
}

// The inner view is built without being handed this struct's model; it takes its own from the
// environment.
Node BeginningDateViewContainer::body() const { return Node(BeginningDateView{}).navigationBarHidden(false); }

}  // namespace kestrova
