#include "app/criteria/BeginningDateView.h"

#include <limits>

#include "app/core/AccessibilityIdentifier.h"
#include "app/ui/TitleView.h"
#include "platform/lumaform/Design.h"
#include "platform/ui/UITextField.h"
#include "platform/views/Primitives.h"

namespace kestrova {

using namespace views;
using BeginningDateId = AccessibilityIdentifier::BeginningDateIdentifier;

namespace {

// The month field: the library's picker field, whose keyboard is the month wheel with its
// toolbar above it, and no caret.
Node monthField(const std::shared_ptr<BeginningDateViewModel>& model) {
    std::weak_ptr<BeginningDateViewModel> weak = model;
    auto pickerModel = model->datePickerViewModel;
    Binding<std::string> text([weak] { auto self = weak.lock(); return self ? self->localizedDate.get() : std::string(); },
                              [](std::string) {});  // only the wheel changes it
    return accessibilityIdentifier(lumaform::PickerTextFieldContainer(model->placehodler, text, false,
                                                                      [pickerModel](ui::UITextField& field) {
                                                                          auto picker = DatePickerView::make(pickerModel);
                                                                          field.inputView = picker;
                                                                          field.inputAccessoryView = picker->toolbar();
                                                                          field.tintColor = ui::UIColor::clear();
                                                                      }),
                                   AccessibilityIdentifier::beginningDate(BeginningDateId::monthPicker))
        .disabled(model->isLoading.get());
}

}  // namespace

Node BeginningDateView::body() const {
    auto model = viewModel.get();
    std::weak_ptr<BeginningDateViewModel> weak = model;
    std::vector<Node> content;
    // The failed save is shown above the field, as the other steps show theirs.
    if (const auto& banner = model->alertBannerViewModel.get()) content.push_back(lumaform::AlertBannerView(*banner));
    content.push_back(monthField(model));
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

Node BeginningDateViewContainer::body() const { return Node(BeginningDateView{}).navigationBarHidden(false); }

}  // namespace kestrova
