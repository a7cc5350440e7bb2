/*
 * Draws the screen shown when nothing is saved, as one centred column. The rows are gathered in a
 * vector because the criteria button is present only while the model has a title for it. Texts and
 * button follow the model's published values, and both the tap and the appearance are passed back
 * to the model.
 */
#include "app/myjobs/EmptySavedJobAdsView.h"

#include <limits>

#include "app/core/AccessibilityIdentifier.h"
#include "platform/lumaform/Components.h"
#include "platform/views/Primitives.h"

namespace kestrova {

using namespace views;

Node EmptySavedJobAdsView::body() const {
    using Id = AccessibilityIdentifier::EmptySavedJobAdsIdentifier;
    const auto model = viewModel.get();
    std::vector<Node> rows{
        Spacer(),
        lumaform::TitleComponentView(model->title, lumaform::TitleComponentStringType::plain(model->message.get()), std::nullopt),
    };
    // The model clears this title once the search criteria are complete, which removes the button
    // and leaves the other rows as they are.
    if (const auto& buttonTitle = model->buttonTitle.get()) {
        const std::weak_ptr<EmptySavedJobAdsViewModel> weak = model;
        auto button = lumaform::MainButton(*buttonTitle, lumaform::font(lumaform::Typography::body, lumaform::FontWeight(2)),
                                           Binding<bool>::constant(false), lumaform::LumaformColor(13),
                                           [weak] {
                                               if (auto self = weak.lock()) self->openSearchCriteria();
                                           })
                          .apply(lumaform::PrimaryButtonStyle(std::numeric_limits<double>::infinity(), std::nullopt))
                          .padding(Edge::top, 12);
        rows.push_back(accessibilityIdentifier(button, AccessibilityIdentifier::emptySavedJobAds(Id::completeProfileButton)));
    }
    // Added after the button so that the button stays next to the message; the spare height is
    // split between the top and the gap above the illustration.
    rows.push_back(Spacer());
    // Fitting keeps the image's proportions inside 300 by 300: one of 600 by 400 would be drawn at
    // 300 by 200.
    rows.push_back(accessibilityIdentifier(Image(model->iconName)
                                               .resizable()
                                               .aspectRatio(std::nullopt, "fit")
                                               .frame(Node::FrameLimits{.maxWidth = 300, .maxHeight = 300}),
                                           AccessibilityIdentifier::emptySavedJobAds(Id::icon)));
    const std::weak_ptr<EmptySavedJobAdsViewModel> weak = model;
    auto stack = VStack(Alignment::center, lumaform::LumaformConstant::defaultPadding, std::move(rows))
                     .accessibilityElement(Node::ChildBehavior::combine);
    return accessibilityIdentifier(stack, AccessibilityIdentifier::emptySavedJobAds(Id::container))
        .padding(Edge::horizontal, 24)
        .onAppear([weak] {
            // Reports the variant held at the moment of appearing; a variant that changes while
            // the view stays on screen is not reported again.
            if (auto self = weak.lock()) self->trackScreenViewed();
        });
}

}  // namespace kestrova
