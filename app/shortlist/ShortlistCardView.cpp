/*
 * Draws the two feed cards and carries out their taps. An offer card joins the job summary and the
 * candidate count in one tappable surface and goes straight to the router, while a state card is a
 * button that reports the click and then calls the action stored in its model. Router and
 * analytics are looked up in the environment at the moment of the tap, and a missing one is
 * skipped.
 */
#include "app/shortlist/ShortlistCardView.h"

#include <limits>

#include "Analytics/AnalyticsType.h"
#include "AnimationView/AnimationView.h"
#include "NavigationRouter/NavigationRouter.h"
#include "app/core/AccessibilityIdentifier.h"
#include "app/core/AppEnvironment.h"
#include "app/jobs/JobCardView.h"
#include "platform/lumaform/Components.h"
#include "platform/lumaform/Design.h"
#include "platform/lumaform/Modifiers.h"
#include "platform/views/Primitives.h"

namespace kestrova {

using views::Alignment;
using views::Edge;
using views::Node;

Node ShortlistCardView::body() const {
    // The tap handler can run after this view value is gone, so it captures a copy of the card,
    // record included, instead of `this`.
    const auto card = *this;
    return accessibilityIdentifier(
        views::VStack(Alignment::center, 0,
                      {Node(JobView{viewModel.jobViewModel}).padding(16), Node(CandidateCountView{viewModel.candidateCountViewModel})})
            .apply(lumaform::applyCardStyle(false, lumaform::LumaformColor(14), lumaform::LumaformColor(13)))
            .onTapGesture([card] { card.openShortlist(); }),
        AccessibilityIdentifier::shortlistCardView(AccessibilityIdentifier::ShortlistCardViewAccessibilityIdentifier::cell));
}

// The second argument of the route is the pending answer; with none given, opening the card sends
// nothing to the server.
void ShortlistCardView::openShortlist() const {
    if (const auto& router = AppEnvironment::current().router) {
        router->navigate(NavigationAction::shortlist(ShortlistRoutingData::object(viewModel.shortlist), std::nullopt));
    }
}

// The two steps are independent: without analytics the action still runs, and a card built with an
// empty action is still tracked, since calling an empty std::function would throw.
void ShortlistableCardView::didTap(const ShortlistableCardViewModel& card) {
    if (const auto& analytics = AppEnvironment::current().analytics) {
        analytics->track(TrackingEvent::feedCardClicked(card.cardType));
    }
    if (card.action) card.action();
}

Node ShortlistableCardView::body() const {
    // A copy of the shared pointer, which keeps the model alive for as long as the button's
    // handler may need it.
    const auto card = viewModel;
    const auto texts = views::VStack(
        Alignment::leading, 4,
        {views::TextVerbatim(card->text)
             .apply(lumaform::typography(lumaform::Typography::body, lumaform::FontWeight(2)))
             .foregroundColor(views::Color::white()),
         views::TextVerbatim(card->fakeButtonTitle)
             .apply(lumaform::typography(lumaform::Typography::body, lumaform::FontWeight(4)))
             .foregroundColor(lumaform::designColor(0))});
    const auto label =
        views::HStack(Alignment::center, 12,
                      {Node(AnimationView(card->cardAnimation, animation::LoopMode::loop())).frame(48, 48, Alignment::center), texts})
            .frame({.maxWidth = std::numeric_limits<double>::infinity(), .alignment = Alignment::leading})
            .padding(views::EdgeInsets{8, 16, 8, 12});
    return accessibilityIdentifier(
        views::Button(label, [card] { didTap(*card); }).apply(lumaform::CardButtonStyle()),
        AccessibilityIdentifier::shortlistableStateCard(AccessibilityIdentifier::ShortlistableCardViewIdentifier::shortlistableStateView));
}

}  // namespace kestrova
