/*
 * Puts the home feed on screen and passes the student's actions back to its models. The container
 * adds the snackbar and tells the view model when the feed comes and goes. HomeView picks loading,
 * content or error from the model's state, and loading and content share one list builder, which
 * calls row() for each item. Swipes are decided by the card itself, while pull to refresh, reload
 * and the end of the swipe tutorial go to the feed's view model. Display flags live on the card
 * models, so they outlast the views drawn for them.
 */
#include "app/feed/HomeFeedView.h"

#include <string>

#include "Analytics/AnalyticsType.h"
#include "Analytics/TrackingEvent.h"
#include "app/core/AppEnvironment.h"
#include "app/core/Localized.h"
#include "app/feed/ReminderCardView.h"
#include "app/jobs/JobAdCardView.h"
#include "app/resume/InnoTestCards.h"
#include "app/feed/SubscribeToJobAlertCardView.h"
#include "app/feed/SwipeContainer.h"
#include "app/feed/SwipeJobCardView.h"
#include "app/feed/TutoSwipeView.h"
#include "app/jobs/JobAdCardViewModel.h"
#include "app/jobs/JobListRows.h"
#include "app/shortlist/ShortlistCardView.h"
#include "app/ui/AsyncContentView.h"
#include "app/ui/BindingSnackbarViewModifier.h"
#include "app/ui/LoadErrorView.h"
#include "app/ui/RefreshableScrollView.h"
#include "platform/lumaform/Components.h"
#include "platform/lumaform/Design.h"
#include "platform/views/Modifiers.h"
#include "platform/views/Primitives.h"
#include "platform/views/State.h"

namespace kestrova {

namespace {

// Used both as the side inset of cards and as the gap that row() leaves under each row.
constexpr double kPadding = lumaform::LumaformConstant::defaultPadding;

views::Node horizontalInsets(const views::Node& node) { return node.padding(lumaform::setPadding(kPadding, 0)); }

// The impression of a feed card, once per card model however often its row comes back.
void trackDisplay(const std::shared_ptr<JobAdCardViewModel>& card) {
    const auto context = card->displayContext;
    // The kind is tested first, so displayed() is asked only of a feed context. Cards shown in
    // another context are not counted here.
    if (context.kind() != JobAdCardViewModel::DisplayContext::Kind::feed || context.displayed()) return;
    AppEnvironment::current().analytics->track(TrackingEvent::contentAdDisplayed(
        card->reco, card->context, card->jobAdData.isEarlyApplicant, card->jobAdData.matchedCriteriaCount));
    // Written back to the shared card model, not to the local copy in context. When the row
    // scrolls away and returns with the same card, the check above stops a second report. A newly
    // built card model starts with its own context.
    card->displayContext = JobAdCardViewModel::DisplayContext::feed(true);
}

}  // namespace

// The screen view is tracked on each appearance, before the model is told, so events that
// didAppear() sends come after it. didAppear() and didDisappear() are paired through these two
// callbacks.
views::Node HomeViewContainer::body() const {
    const auto model = viewModel.get();
    return bindingSnackbar(views::Node(HomeView{}), views::bind(model, &HomeViewModel::snackbarViewModel), 4)
        .onAppear([model] {
            AppEnvironment::current().analytics->track(TrackingEvent::screenViewed("feed", std::nullopt, std::nullopt));
            model->didAppear();
        })
        .onDisappear([model] { model->didDisappear(); });
}

// Maps one item to its view. Each as<Case>() result is dereferenced unchecked, which is sound
// because the switch on kind() has just established the case. The width is handed to the two
// swipeable rows.
views::Node HomeView::row(const std::shared_ptr<HomeViewModel>& model, const HomeContentItem& item, double width) {
    using Kind = HomeContentItem::Kind;
    views::Node node;
    switch (item.kind()) {
        case Kind::bannerError: {
            const auto& banner = item.as<HomeContentItem::BannerError>()->banner;
            // Without a banner the node stays as default-constructed.
            if (banner) node = lumaform::AlertBannerView(*banner).padding(views::Edge::top, kPadding);
            break;
        }
        case Kind::emptyJob:
            node = views::Node(EmptyJobsListView{item.as<HomeContentItem::EmptyJob>()->viewModel})
                       .padding(views::Edge::horizontal, kPadding)
                       .padding(views::Edge::top, kEmptyStateTopPadding);
            break;
        case Kind::loadMoreJobs: node = views::Node(LoadingMoreView{item.as<HomeContentItem::LoadMoreJobs>()->viewModel}); break;
        case Kind::uptodateList:
            node = views::Node(JobListUpToDateView{item.as<HomeContentItem::UptodateList>()->viewModel});
            break;
        case Kind::reminderCard:
            node = horizontalInsets(views::Node(ReminderCardView{item.as<HomeContentItem::ReminderCard>()->viewModel}));
            break;
        case Kind::subscribeToJobAlert:
            // This card's view is made without arguments and gets its model through the
            // environment, unlike the other rows, which are handed theirs directly.
            node = horizontalInsets(views::Node(SubscribeToJobAlertCardView{})
                                        .environmentObject(item.as<HomeContentItem::SubscribeToJobAlert>()->viewModel));
            break;
        case Kind::swipeJobCard:
            node = views::Node(SwipeJobCardView{item.as<HomeContentItem::SwipeJobCard>()->viewModel});
            break;
        case Kind::shortlist:
            node = horizontalInsets(views::Node(ShortlistCardView{item.as<HomeContentItem::Shortlist>()->viewModel}));
            break;
        case Kind::shortlistState: {
            const auto card = item.as<HomeContentItem::ShortlistState>()->viewModel;
            // The appearance closure holds the card weakly, so it does not keep the card alive by
            // itself; if the card has gone, nothing is reported.
            const std::weak_ptr<ShortlistableCardViewModel> weakCard = card;
            node = views::Node(ShortlistableCardView{card})
                       .padding(views::Edge::leading | views::Edge::trailing | views::Edge::top, kPadding)
                       .onAppear([weakCard] {
                           auto shown = weakCard.lock();
                           if (!shown || shown->isDisplayed) return;
                           // Set on the shared model before tracking, so the same card coming back
                           // on screen, or drawn by a rebuilt row, returns at the check above.
                           shown->isDisplayed = true;
                           AppEnvironment::current().analytics->track(TrackingEvent::feedCardDisplayed(shown->cardType));
                       });
            break;
        }
        case Kind::orlenna: node = horizontalInsets(views::Node(OrlennaCardView{item.as<HomeContentItem::Orlenna>()->viewModel})); break;
        case Kind::job: {
            const auto card = item.as<HomeContentItem::Job>()->viewModel;
            const std::weak_ptr<JobAdCardViewModel> weakCard = card;
            // The save or dismiss is made at the swipe; its report holds the card: a first swipe
            // reports it 3 seconds on, and a reload or a refresh meanwhile releases the row, not the
            // action the student made.
            node = views::Node(SwipeContainerView(
                                   views::Node(JobAdCardView{card}), width,
                                   [card](SwipeDirection direction) -> std::function<void()> {
                                       // The init-capture calls decideSwipe() while this closure
                                       // is being made, so the decision falls at the swipe and the
                                       // returned function only runs the report, inside an
                                       // animation. Calling decideSwipe() in the inner body
                                       // instead would put the decision off until the report.
                                       return [report = card->decideSwipe(direction)] {
                                           views::withAnimation(views::Animation::defaultAnimation(), [&] { report(); });
                                       };
                                   },
                                   true))
                       .onAppear([weakCard] {
                           if (auto shown = weakCard.lock()) trackDisplay(shown);
                       });
            break;
        }
        case Kind::tutoSwipe: {
            // Once played, the row turns back into the same ad's ordinary swipe row. Her swipe while
            // it plays ends it there and then, and is made as on that row, at once.
            const std::weak_ptr<HomeViewModel> weakModel = model;
            // Held strongly by the swipe closure below, while the feed model is held weakly: a
            // swipe is still decided and reported if the feed model has gone, and only the call
            // that ends the tutorial is skipped.
            const auto card = item.as<HomeContentItem::TutoSwipe>()->viewModel;
            node = views::Node(TutoSwipeView(
                views::Node(JobAdCardView{card}), width,
                [weakModel] {
                    if (auto feed = weakModel.lock()) feed->swipeHintDidPlay();
                },
                [weakModel, card](SwipeDirection direction) {
                    // The order matters. The swipe is decided while the tutorial row is still in
                    // place, then swipeHintDidPlay() lets the feed turn it back into an ordinary
                    // row, and the report runs last, in the animation, without waiting.
                    auto report = card->decideSwipe(direction);
                    if (auto feed = weakModel.lock()) feed->swipeHintDidPlay();
                    views::withAnimation(views::Animation::defaultAnimation(), [&] { report(); });
                }));
            break;
        }
    }
    // The vertical gap is added here, for each case alike, and the list's stack is given 0. A new
    // case therefore needs no bottom padding of its own; with it, the gap would double.
    return node.padding(views::Edge::bottom, kPadding);
}

views::Node HomeView::body() const {
    const auto model = viewModel.get();
    const auto style = navigationStyle.get();
    // Read once here and captured by value, so the whole pass below works from one state. A later
    // change shows when the body is built again.
    const auto state = model->contentState.get();
    return views::GeometryReader([model, style, state](const views::GeometryProxy& geometry) {
        const double width = geometry.size.width;
        auto list = [&](const std::vector<HomeContentItem>& rows) {
            // Reads and writes go straight to the model, so the pull gesture and the model share
            // one refreshing flag. The header style below is bound to the navigation style object
            // in the same way.
            views::Binding<bool> refreshing([model] { return model->isRefreshing.get(); },
                                            [model](bool value) { model->isRefreshing = value; });
            views::Binding<BigTitleNavigationViewStyle> headerStyle([style] { return style->style.get(); },
                                                                    [style](BigTitleNavigationViewStyle value) { style->style = value; });
            RefreshableScrollView scroll(refreshing, headerStyle, [&] {
                // The list's key is the row id as text, for example "100" for the loader. An ad's
                // tutorial row and its ordinary row give the same key, so switching between them
                // does not move the row.
                return views::LazyVStack({views::ForEach(
                                             rows, [](const HomeContentItem& item) { return std::to_string(item.id()); },
                                             [model, width](const HomeContentItem& item) { return row(model, item, width); })},
                                         views::Alignment::center, 0);
            });
            scroll.threshold = kPullThreshold;
            return views::Node(std::move(scroll)).frame(std::nullopt, geometry.size.height);
        };
        switch (state.kind()) {
            case HomeViewModel::ContentState::Case::loading: {
                // Drawn redacted, pulsing and not interactive: placeholders can be neither swiped nor tapped.
                // What the placeholders stand for, counted, as a screen reader (and the screen text) says it.
                const auto count = static_cast<std::int64_t>(state.loadingValue()->size());
                // Placeholders go through the same builder as real rows and so get the same
                // layout. The label counts placeholder rows: three of them are announced with a
                // count of 3.
                return list(*state.loadingValue())
                    .apply(shimmer(true))
                    .accessibilityLabel(
                        localized("accessibility_loading_job_offers", count, {{"job_offers_count", localizedCount(count)}}));
            }
            case HomeViewModel::ContentState::Case::content: return list(*state.contentValue());
            case HomeViewModel::ContentState::Case::error:
                // The error replaces the list altogether, pull to refresh included, so the retry
                // closure is the way to load again from here. It calls reloadFeed() on the model
                // it holds.
                return views::VStack(views::Alignment::center, std::nullopt,
                                     {views::Spacer(),
                                      views::Node(LoadErrorView{*state.errorValue(), [model] { model->reloadFeed(); }}),
                                      views::Spacer()});
        }
        // Each case above returns, so this is reached only for a value outside the enumeration and
        // then draws an empty node.
        return views::Node();
    });
}

}  // namespace kestrova
