/*
 * Draws the locked wall and wires its one button to the job-search criteria flow. The model
 * resolves its three texts when it is constructed, and the view only lays them out. The tap and
 * appearance callbacks fetch the app environment when they run, not while the body is being built.
 */
#include "app/feed/FeedWallView.h"

#include <limits>

#include "Analytics/AnalyticsType.h"
#include "Analytics/TrackingEvent.h"
#include "NavigationRouter/NavigationRouter.h"
#include "app/core/AppEnvironment.h"
#include "app/core/Localized.h"
#include "clients/Localization/Localization.h"
#include "platform/lumaform/Components.h"
#include "platform/lumaform/Design.h"
#include "platform/lumaform/Modifiers.h"
#include "platform/views/Binding.h"
#include "platform/views/Primitives.h"

namespace kestrova {

namespace {

using lumaform::FontWeight;
using lumaform::Typography;

// The wall's button answers to the bare case name of the feed identifier.
constexpr const char* kWallButtonIdentifier = "feed";

// The tap is tracked before the router is asked to navigate. The feedLocked source goes with the
// request, so the criteria flow is told it was opened from the wall.
void openSearchCriteria() {
    const auto& env = AppEnvironment::current();
    env.analytics->track(TrackingEvent::feedLockedSearchCriteria());
    env.router->navigate(NavigationAction::searchCriteria(SearchCriteriaCompletionSource::feedLocked));
}

}  // namespace

// The texts are looked up once and then held as plain strings, so a model made earlier keeps its
// wording and compares equal to another with the same texts.
FeedWallViewModel::FeedWallViewModel()
    : title(localized("locked_feed_card_title")),
      subtitle(localized("locked_feed_card_subtitle")),
      buttonTitle(localized("locked_feed_card_button")) {}

views::Node FeedWallView::body() const {
    // The button is built apart from the stack and moved into it below, so it must not be used
    // after that. Its Boolean binding is a constant false: nothing here can switch it on.
    auto button = lumaform::MainButton(viewModel.buttonTitle, lumaform::font(Typography::body, FontWeight(2)),
                                       views::Binding<bool>::constant(false), lumaform::LumaformColor(12), openSearchCriteria)
                      .apply(lumaform::PrimaryButtonStyle(std::numeric_limits<double>::infinity(), std::nullopt))
                      .padding(views::Edge::top, 28)
                      .accessibilityIdentifier(kWallButtonIdentifier);
    // The two spacers share the free height, which leaves the texts and button between the top
    // edge and the illustration. The image is capped at 300 by 300, but the side padding can bind
    // first: a 320-wide screen leaves 320 - 2 * 24 = 272.
    return views::VStack(views::Alignment::center, 0,
                         {views::Spacer(),
                          views::TextVerbatim(viewModel.title)
                              .apply(lumaform::typography(Typography::headingMedium, FontWeight(6)))
                              .multilineTextAlignment(views::Alignment::center)
                              .padding(views::Edge::top, 24),
                          views::TextVerbatim(viewModel.subtitle)
                              .apply(lumaform::typography(Typography::subheadSmall, FontWeight(2)))
                              .padding(views::Edge::top, 16),
                          std::move(button), views::Spacer(),
                          views::Image(viewModel.imageName)
                              .resizable()
                              .frame(views::Node::FrameLimits{.maxWidth = 300, .maxHeight = 300})
                              .padding(views::Edge::top, 24)})
        .padding(views::Edge::horizontal, 24)
        .multilineTextAlignment(views::Alignment::center)
        .onAppear([] {
            const auto& analytics = AppEnvironment::current().analytics;
            analytics->track(TrackingEvent::screenViewed("feed_locked", std::nullopt, std::nullopt));
        });
}

}  // namespace kestrova
