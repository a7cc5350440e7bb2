/*
 * Draws the job-alert card from its model's state. Each render asks the model for the content to
 * show, builds the icon and texts from it, then wraps them either in a button, while the state is
 * notClicked, or in a plain card style. A tap and an appearance go back to the model, which
 * changes its state and so decides the look of a later render.
 */
#include "app/feed/SubscribeToJobAlertCardView.h"

#include <limits>

#include "app/core/AccessibilityIdentifier.h"
#include "platform/lumaform/Design.h"
#include "platform/lumaform/Modifiers.h"
#include "platform/views/Primitives.h"

namespace kestrova {

namespace {

using lumaform::FontWeight;
using lumaform::Typography;
using CardId = AccessibilityIdentifier::SubscribeToJobAlertCardIdentifier;
using State = SubscribeToJobAlertCardViewModel::State;

std::string cardIdentifier(CardId element) { return AccessibilityIdentifier::subscribeToJobAlertCard(element).identifier(); }

}  // namespace

views::Node SubscribeToJobAlertContentView::body() const {
    std::vector<views::Node> texts{views::TextVerbatim(viewModel.title)
                                       .apply(lumaform::typography(Typography::body, FontWeight(4)))
                                       .foregroundColor(views::Color::white()),
                                   views::TextVerbatim(viewModel.subtitle)
                                       .apply(lumaform::typography(Typography::bodySmall, FontWeight(2)))
                                       .foregroundColor(views::Color::white())};
    // Only the offer carries this title, so the subscribed card has two texts. It is mere text:
    // the button around the whole card takes the tap.
    if (viewModel.fakeButtonTitle) {
        texts.push_back(views::TextVerbatim(*viewModel.fakeButtonTitle)
                            .apply(lumaform::typography(Typography::body, FontWeight(4)))
                            .foregroundColor(lumaform::designColor(0)));
    }
    return views::HStack(views::Alignment::top, 12,
                         {lumaform::imageNamed(viewModel.iconeName, {48, 48}),
                          views::VStack(views::Alignment::leading, 6, std::move(texts))})
        .frame(views::Node::FrameLimits{.maxWidth = std::numeric_limits<double>::infinity(),
                                        .alignment = views::Alignment::leading})
        .padding(lumaform::setPadding(12, lumaform::LumaformConstant::defaultPadding));
}

views::Node SubscribeToJobAlertCardView::body() const {
    const auto model = viewModel.get();
    // The closures below stay with the rendered nodes, so they hold the model weakly: a late event
    // neither prolongs its life nor touches one already gone.
    std::weak_ptr<SubscribeToJobAlertCardViewModel> weak = model;
    // Used by both looks: should the change of look make it run again, didAppear's own flag still
    // lets the display be tracked once.
    auto appear = [weak] {
        if (auto card = weak.lock()) card->didAppear();
    };
    const auto content = views::Node(SubscribeToJobAlertContentView{model->content()});
    if (model->state.get() == State::notClicked) {
        return views::Button(content,
                             [weak] {
                                 if (auto card = weak.lock()) card->didTap();
                             })
            .apply(lumaform::CardButtonStyle())
            .recordModifier("cardButtonStyle", {{"style", "1"}})
            .accessibilityIdentifier(cardIdentifier(CardId::notClicked))
            .onAppear(appear);
    }
    // Reached in the clicked state: with no button around the content, a tap here does not reach
    // didTap.
    const auto background = colorScheme.get() == views::ColorScheme::light ? 7 : 9;
    return content.apply(lumaform::applyCardStyle(false, lumaform::LumaformColor(14), lumaform::LumaformColor(background)))
        .accessibilityIdentifier(cardIdentifier(CardId::clicked))
        .onAppear(appear);
}

}  // namespace kestrova
