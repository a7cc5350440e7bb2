/*
 * Draws the goal choice screen: a scrolling list of cards with the confirm button below it. The
 * model publishes the cards ready made, including the icon and border of the chosen one, and these
 * views only lay them out. A tap on a card goes to select and a tap on the button to confirm; both
 * change published values that the next drawing reads. The closures hold the model weakly, so a
 * late tap on a released model does nothing.
 */
#include "app/onboarding/SegmentationChoiceView.h"

#include <limits>
#include <memory>
#include <vector>

#include "app/core/AccessibilityIdentifier.h"
#include "app/ui/TitleView.h"
#include "platform/lumaform/Components.h"
#include "platform/lumaform/Design.h"
#include "platform/lumaform/Modifiers.h"
#include "platform/views/Modifiers.h"
#include "platform/views/Primitives.h"

namespace kestrova {

namespace {

using views::Alignment;
using views::Node;
using lumaform::LumaformConstant;

constexpr double unlimited = std::numeric_limits<double>::infinity();

}  // namespace

Node SegmentationChoiceCardView::body() const {
    // Local copies, so the tap handler captures values and not this card view, which may be gone
    // by the time of the tap.
    const auto card = viewModel;
    const auto select = didSelect;
    const Node description =
        views::HStack(Alignment::center, std::nullopt,
                      {views::TextVerbatim(card.description)
                           .apply(lumaform::typography(lumaform::Typography::subheadSmall, lumaform::FontWeight(5)))
                           .foregroundColor(lumaform::designColor(7)),
                       views::Spacer(LumaformConstant::defaultPadding), lumaform::imageNamed(card.icon, {48, 48})});
    // An unlimited maximum width lets the card fill the width it is offered, so cards with short
    // and long texts come out equally wide; the text stays at the leading edge.
    Node::FrameLimits wide;
    wide.maxWidth = unlimited;
    wide.alignment = Alignment::leading;
    // The model's cards() gives the chosen card colour 0 and the others colour 14, so the border
    // changes with the choice without a test here.
    const Node border = views::RoundedRectangle(LumaformConstant::cornerRadius)
                            .recordModifier("cornerStyle", {{"style", "circular"}})
                            .apply(views::stroke(lumaform::designColor(card.borderColor), 1));
    // Long texts wrap instead of being cut: fixed vertically, leading-aligned.
    const Node label = views::VStack(Alignment::leading, 4,
                                     {views::TextVerbatim(card.title)
                                          .apply(lumaform::typography(lumaform::Typography::caption1, lumaform::FontWeight(4)))
                                          .foregroundColor(lumaform::designColor(8)),
                                      description})
                           .padding(20)
                           .frame(wide)
                           .fixedSize(false, true)
                           .multilineTextAlignment(Alignment::leading)
                           .background(lumaform::designColor(13))
                           .overlay(border);
    // The handler checks select first because calling an empty std::function throws.
    Node button = accessibilityIdentifier(views::Button(label, [select, status = card.status] {
                                              if (select) select(status);
                                          }),
                                          card.accessibilityIdentifier);
    // The border and the filled picture show the choice; assistive technologies hear it.
    return card.isSelected() ? button.accessibilityAddTraits("isSelected") : button;
}

Node SegmentationChoiceView::body() const {
    const auto model = viewModel.get();
    std::weak_ptr<SegmentationChoiceViewModel> weak = model;
    std::vector<Node> content;
    if (const auto& banner = model->errorBannerViewModel.get()) content.push_back(lumaform::AlertBannerView(*banner));
    // Tapping the chosen card again clears the choice: two taps on the exploreMarket card send
    // exploreMarket, then nullopt, and confirmButtonEnabled goes from true to false. While a save
    // runs the whole group is disabled; select also returns early then, so the goal shown stays
    // the one being saved.
    content.push_back(views::ForEach(
        model->cardsViewModels.get(), [](const SegmentationChoiceCardViewModel& card) { return card.id(); },
        [weak](const SegmentationChoiceCardViewModel& card) {
            return Node(SegmentationChoiceCardView{card, [weak](UniversalJourneyStatus status) {
                                                       if (auto self = weak.lock()) self->select(status);
                                                   }});
        }).disabled(model->isLoading.get()));
    const Node scroll = views::ScrollView(
        Node(TitleView{views::VStack(Alignment::center, LumaformConstant::defaultPadding, std::move(content)), model->title,
                       model->subtitle, std::nullopt}),
        true, true);

    // Reads as false once the model is gone, so a button that outlives it shows no progress.
    const auto loading = views::Binding<bool>([weak] {
        auto self = weak.lock();
        return self && self->isLoading.get();
    }, [weak](bool value) {
        if (auto self = weak.lock()) self->isLoading = value;
    });
    // Enabled while a card is chosen, whether or not a save is running; confirm itself returns
    // early during a save, so a second tap sends nothing. The button takes its progress from the
    // loading binding.
    const Node confirm =
        accessibilityIdentifier(lumaform::MainButton(model->confirmButtonTitle,
                                                     lumaform::font(lumaform::Typography::body, lumaform::FontWeight(2)), loading,
                                                     lumaform::LumaformColor(12),
                                                     [weak] {
                                                         if (auto self = weak.lock()) self->confirm();
                                                     }),
                                AccessibilityIdentifier::segmentationChoice(
                                    AccessibilityIdentifier::SegmentationChoiceIdentifiers::confirmButton))
            .disabled(!model->confirmButtonEnabled.get())
            .apply(lumaform::PrimaryButtonStyle(unlimited))
            .apply(lumaform::BottomButtonContainerViewModifier());

    return views::VStack(Alignment::center, 0, {scroll, confirm})
        .apply(lumaform::applyBackgroundStyle())
        .onAppear([weak] {
            // Tracked on appearing and not when the model is made, so a model that is never shown
            // counts no view.
            if (auto self = weak.lock()) self->trackScreenViewed();
        });
}

// The inner view takes its model from the environment, so whoever hosts this container has to
// inject it.
Node SegmentationChoiceViewContainer::body() const {
    // The bar stays: from the profile it carries the back button; from onboarding, being the
    // only screen, it has none.
    return Node(SegmentationChoiceView{}).navigationTitle("").navigationBarHidden(false);
}

}  // namespace kestrova
