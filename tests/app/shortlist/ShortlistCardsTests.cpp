// The shortlist cards of the home feed, against the demo student's feed: one card per pending
// offer with its selected count, the shortlist-state card, what their taps do, and the offer's
// card leaving the feed once it is answered.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "NavigationRouter/NavigationRouter.h"
#include "app/feed/FeedContainerView.h"
#include "app/feed/HomeFeedView.h"
#include "app/feed/HomeViewModel.h"
#include "app/jobs/JobAdSaveManager.h"
#include "app/myjobs/AppliedJobsViewModel.h"
#include "app/shortlist/ShortlistCardView.h"
#include "app/shortlist/ShortlistCardViewModel.h"
#include "platform/lumaform/HostingScreenController.h"
#include "tests/app/shortlist/ShortlistTestSupport.h"
#include "tests/support/HeldAnswer.h"

namespace {

using kestrova::HomeContentItem;
using kestrova::ShortlistableCardViewModel;
using kestrova::ShortlistCardViewModel;
using Navigation = kestrova::FeedContainerViewModel::Navigation;
using testsupport::HeldAnswer;

// Fixture for the feed's cards. Taps end in one of two records: `actions` takes what is sent to
// the app's router, `asked` what the feed asks of its container through `navigation`. Tests
// compare these lists and the tracked events, so a destination is checked without being opened.
class ShortlistCardsTest : public shortlisttest::ShortlistTest {
protected:
    ShortlistCardsTest() {
        routed = env().router->action().sink([this](const kestrova::NavigationAction& action) { actions.push_back(action); });
        navigations = navigation.sink([this](const Navigation& n) { asked.push_back(n); });
    }
    // Shows the feed and returns once an offer row has come in. It needs at least one pending
    // offer on the server: with none, the wait runs out and the assertion fails.
    void showFeed() {
        // The model is given the fixture's own subject, which is how its navigation requests reach
        // `asked`.
        model = std::make_shared<kestrova::HomeViewModel>(std::make_shared<kestrova::JobAdSaveManager>(), navigation);
        showScreen(lumaform::HostingScreenController::make(
            views::Node(kestrova::HomeViewContainer{}).environmentObject(model).environmentObject(style)));
        ASSERT_TRUE(waitUntil([&] { return !rows(HomeContentItem::Kind::shortlist).empty(); }, 60));
    }
    // Reads the model's rows, not the screen, and keeps their feed order. Before a model exists it
    // returns an empty list, so it can be called at any point of a test.
    std::vector<HomeContentItem> rows(HomeContentItem::Kind kind) const {
        std::vector<HomeContentItem> found;
        if (!model) return found;
        for (const auto& row : model->contentForTesting())
            if (row.kind() == kind) found.push_back(row);
        return found;
    }
    // Gives one entry per tracked event of that name, so comparing with a one-element vector
    // checks both the type and that it was reported once. An event with no `card_type`, or one
    // that is not a string, throws and fails the test.
    std::vector<std::string> cardTypes(const std::string& event) const {
        std::vector<std::string> types;
        for (const auto& e : tracking->named(event)) types.push_back(std::get<std::string>(e.data.at("card_type")));
        return types;
    }

    reactive::PassthroughSubject<Navigation> navigation;
    std::shared_ptr<kestrova::HomeViewModel> model;
    std::shared_ptr<kestrova::FeedContainerView::NavigationViewStyleState> style =
        std::make_shared<kestrova::FeedContainerView::NavigationViewStyleState>();
    std::vector<kestrova::NavigationAction> actions;
    std::vector<Navigation> asked;
    // Declared last so that they are destroyed first: both sinks write through `this` into the
    // vectors above, and must be cancelled before those go.
    reactive::AnyCancellable routed, navigations;
};

TEST_F(ShortlistCardsTest, TheSelectedCountTakesItsPluralForm) {
    auto s = pendingShortlists().at(0);
    // One count for each form: 1 gives "person", 12 gives "people". The rest of the record stays
    // as the server sent it, so only the count can change the text.
    for (const auto& [count, text] : std::vector<std::pair<std::int64_t, std::string>>{
             {1, "1 person already selected"}, {12, "12 people already selected"}}) {
        s.candidateCount = count;
        const ShortlistCardViewModel card(s);
        EXPECT_EQ(card.candidateCountViewModel.title, "Shortlist offer");
        EXPECT_EQ(card.candidateCountViewModel.detail, text);
        EXPECT_EQ(card.id, s.id);
        EXPECT_TRUE(card == ShortlistCardViewModel(s));
    }
    // The two cards carry different closures, one empty and one counting, and must still be equal
    // with the same id. Otherwise a card rebuilt with fresh closures would pass for a new one.
    const auto one = ShortlistableCardViewModel::shortlistable([] {});
    int taps = 0;
    const auto other = ShortlistableCardViewModel::shortlistable([&] { ++taps; });
    EXPECT_TRUE(one == other) << "one kind, whatever the actions";
    EXPECT_EQ(one.id(), other.id());
    EXPECT_FALSE(one == ShortlistableCardViewModel::notShortlistable([] {}));
    EXPECT_EQ(ShortlistableCardViewModel::notShortlistable([] {}).cardAnimation, kestrova::KestrovaAnimation::binocular);

    // As feed rows: an offer's row is known by the offer, the state card's by its text.
    auto changed = s;
    // Only the title differs and the id stays, so the two rows must be equal: an edited offer
    // remains the same row.
    changed.title = "Another title";
    EXPECT_TRUE(HomeContentItem::shortlist(ShortlistCardViewModel(s)) == HomeContentItem::shortlist(ShortlistCardViewModel(changed)));
    EXPECT_EQ(HomeContentItem::shortlist(ShortlistCardViewModel(s)).id(), std::hash<foundation::UUID>{}(s.id));
    // Takes the card by value and wraps it in a new shared pointer on each call, so equal rows
    // below can't be explained by their sharing one view model.
    const auto stateRow = [](ShortlistableCardViewModel card) {
        return HomeContentItem::shortlistState(std::make_shared<ShortlistableCardViewModel>(std::move(card)));
    };
    EXPECT_TRUE(stateRow(one) == stateRow(other));
    EXPECT_EQ(stateRow(one).id(), std::hash<std::string>{}(one.text));
    EXPECT_FALSE(stateRow(one) == stateRow(ShortlistableCardViewModel::notShortlistable([] {})));
    EXPECT_FALSE(stateRow(one) == HomeContentItem::shortlist(ShortlistCardViewModel(s)));
    // Building, comparing and wrapping the cards must never run their action.
    EXPECT_EQ(taps, 0);
}

// The demo student's feed shows one card per pending offer and the not-shortlistable card (the
// demo has not opted in); a tap on an offer opens it with the whole record and no answer, a tap
// on the state card is tracked and opens the profile; the state card's display is reported once.
TEST_F(ShortlistCardsTest, TheFeedShowsTheOffersAndTheStateCard) {
    showFeed();
    // The expected number is read from the server apart from the feed, so the test doesn't depend
    // on how many offers the demo student has.
    EXPECT_EQ(rows(HomeContentItem::Kind::shortlist).size(), pendingShortlists().size());
    const auto state = rows(HomeContentItem::Kind::shortlistState);
    ASSERT_EQ(state.size(), 1u);
    EXPECT_EQ(state[0].as<HomeContentItem::ShortlistState>()->viewModel->cardType,
              kestrova::TrackingEvent::FeedCardType::notShortlistable);
    EXPECT_TRUE(driver.exists("Complete your profile so employers can offer you shortlists."));
    EXPECT_TRUE(driver.exists("shortlist_card_view_cell"));
    EXPECT_EQ(cardTypes("feed_card_display"), std::vector<std::string>{"not_shortlistable"});

    // Copied before the tap, to compare later with what the router was given. Each offer's cell
    // may answer to the same identifier, and the tap is expected to land on the first row's.
    const auto first = rows(HomeContentItem::Kind::shortlist).front().as<HomeContentItem::Shortlist>()->viewModel;
    driver.tap(driver.get("shortlist_card_view_cell"));
    mainQueue.runUntilIdle();
    ASSERT_EQ(actions.size(), 1u);
    ASSERT_EQ(actions[0].kind(), kestrova::NavigationAction::Kind::shortlist);
    ASSERT_TRUE(actions[0].shortlistData()->shortlist());
    // Compares the records themselves, not just their ids: the offer's screen is handed everything
    // the card had.
    EXPECT_EQ(*actions[0].shortlistData()->shortlist(), first.shortlist);
    EXPECT_EQ(actions[0].shortlistAction(), std::nullopt);

    driver.tap(driver.get("shortlistable_state_view"));
    mainQueue.runUntilIdle();
    EXPECT_EQ(cardTypes("feed_card_clicked"), std::vector<std::string>{"not_shortlistable"});
    // `actions` keeps growing through the test: index 0 is still the offer's tap, index 1 the
    // state card's.
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_EQ(actions[1].kind(), kestrova::NavigationAction::Kind::profile);

    // Back on the feed: the same card model is not reported again.
    showScreen(lumaform::HostingScreenController::make(views::Text("elsewhere")));
    // The views are built anew around the same model, so the display count can only stay at one if
    // the memory of the report outlives the views.
    showScreen(lumaform::HostingScreenController::make(
        views::Node(kestrova::HomeViewContainer{}).environmentObject(model).environmentObject(style)));
    EXPECT_EQ(cardTypes("feed_card_display"), std::vector<std::string>{"not_shortlistable"});
}

TEST_F(ShortlistCardsTest, TheShortlistableCardAsksForTheShortlistEnabledScreen) {
    // Watches the feed model without owning it. The row declared next outlives the block, so the
    // test can tell whether a row's action keeps its feed alive.
    std::weak_ptr<kestrova::HomeViewModel> weak;
    // Only a starting value, since the row has to be declared outside the block; it is replaced
    // before it is read.
    HomeContentItem row = HomeContentItem::bannerError(nullptr);
    {
        auto feed = std::make_shared<kestrova::HomeViewModel>(std::make_shared<kestrova::JobAdSaveManager>(), navigation);
        weak = feed;
        // Made straight from a builder item, because the demo student's own feed gives the other
        // state card.
        row = feed->makeContentItemForTesting(kestrova::FeedBuilder::Item::shortlistState(kestrova::FeedBuilder::ShortlistState::shortlistable));
        const auto card = row.as<HomeContentItem::ShortlistState>()->viewModel;
        EXPECT_EQ(card->text, "Employers can now offer you shortlists.");
        kestrova::ShortlistableCardView::didTap(*card);
        EXPECT_EQ(asked, std::vector<Navigation>{Navigation::shortlistEnabled()});
        EXPECT_EQ(cardTypes("feed_card_clicked"), std::vector<std::string>{"shortlistable"});
    }
    // The row and its card are still held here, so expiry shows that the card's action does not
    // own the feed. It is waited for, as other holders may let go a little later.
    ASSERT_TRUE(waitUntil([&] { return weak.expired(); }, 10));
    kestrova::ShortlistableCardView::didTap(*row.as<HomeContentItem::ShortlistState>()->viewModel);
    // Navigation requests stay at 1 while clicks go from 1 to 2: tracking a tap does not need the
    // feed, asking for a screen does.
    EXPECT_EQ(asked.size(), 1u) << "the feed is gone: the tap is tracked and does nothing";
    EXPECT_EQ(cardTypes("feed_card_clicked").size(), 2u);
}

// An answer anywhere in the app takes the offer's card out of the feed.
TEST_F(ShortlistCardsTest, AnAnsweredOfferLeavesTheFeed) {
    showFeed();
    const auto before = rows(HomeContentItem::Kind::shortlist).size();
    const auto first = rows(HomeContentItem::Kind::shortlist).front().as<HomeContentItem::Shortlist>()->viewModel.shortlist;
    // This view model is built from the id alone and never handed to the feed, which must learn of
    // the answer by itself.
    auto answer = std::make_shared<kestrova::ShorlistAnswerViewModel>(first.id);
    answer->answer(kestrova::ShorlistAnswerViewModel::Answer::accepted);
    // Exactly one row may go. The loop after it checks that it was the answered one, which the
    // count alone would not show.
    ASSERT_TRUE(waitUntil([&] { return rows(HomeContentItem::Kind::shortlist).size() == before - 1; }, 30));
    for (const auto& row : rows(HomeContentItem::Kind::shortlist))
        EXPECT_NE(row.as<HomeContentItem::Shortlist>()->viewModel.id, first.id);
}

// An applied list already loaded takes in an accepted offer by itself, and only an acceptance
// asks for that reload.
TEST_F(ShortlistCardsTest, TheAppliedListReloadsAfterAnAcceptance) {
    const auto pending = pendingShortlists();
    auto applied = std::make_shared<kestrova::AppliedJobsViewModel>();
    using Case = kestrova::LoadingState<kestrova::AppliedJobsViewModel::Content>::Case;
    // The list must be loaded before any answer is given. If it loaded later, it would show the
    // accepted offer anyway and prove nothing about reloading.
    applied->loadIfNeeded();
    ASSERT_TRUE(waitUntil([&] { return applied->state.get().kind() == Case::content; }, 30));
    // False whenever the state holds no content, so a poll that meets the list in the middle of a
    // reload simply tries again. Row ids are strings, hence the comparison with the UUID's text.
    auto lists = [&](const foundation::UUID& id) {
        const auto* content = applied->state.get().contentValue();
        if (!content) return false;
        for (const auto& row : *content)
            if (row.id() == id.uuidString()) return true;
        return false;
    };
    ASSERT_FALSE(lists(pending.at(0).id));

    const auto listRequests = [&] { return platform.server().requests("/kestrova.mobile.v2/MobileService/ListAppliedPosts").size(); };
    const auto listed = listRequests();
    // The refusal goes first and on another offer: after an acceptance, the request count could no
    // longer show that a refusal asks for nothing.
    auto refuse = std::make_shared<kestrova::ShorlistAnswerViewModel>(pending.at(1).id);
    refuse->answer(kestrova::ShorlistAnswerViewModel::Answer::rejected);
    ASSERT_TRUE(waitUntil([&] { return !refuse->isAnswering(); }, 30));
    EXPECT_EQ(listRequests(), listed) << "a refusal changes nothing there";
    // The count shows that no reload was made, this flag that none was left for later.
    EXPECT_FALSE(applied->shouldReloadForTesting());

    auto accept = std::make_shared<kestrova::ShorlistAnswerViewModel>(pending.at(0).id);
    accept->answer(kestrova::ShorlistAnswerViewModel::Answer::accepted);
    ASSERT_TRUE(waitUntil([&] { return !accept->isAnswering(); }, 30));
    // A list already shown reloads by itself once the acceptance is known.
    ASSERT_TRUE(waitUntil([&] { return lists(pending.at(0).id); }, 30));
}

// While the first page loads, a sample state card heads the placeholders; it is nobody's state,
// so it reports no display.
TEST_F(ShortlistCardsTest, TheLoadingSampleCardReportsNothing) {
    // Held before the model exists, so the first page can't arrive before the placeholders are
    // looked at. `showFeed` is no use here: it waits for offer rows, which can't come until the
    // release.
    HeldAnswer firstPage(platform.server(), {.path = "/kestrova.mobile.v1/MobileService/GetAdFeed"});
    model = std::make_shared<kestrova::HomeViewModel>(std::make_shared<kestrova::JobAdSaveManager>(), navigation);
    showScreen(lumaform::HostingScreenController::make(
        views::Node(kestrova::HomeViewContainer{}).environmentObject(model).environmentObject(style)));
    ASSERT_TRUE(driver.exists("shortlistable_state_view")) << "the sample card while loading";
    EXPECT_TRUE(cardTypes("feed_card_display").empty());
    ASSERT_TRUE(firstPage.release());
    ASSERT_TRUE(waitUntil([&] { return !rows(HomeContentItem::Kind::shortlist).empty(); }, 60));
    // One entry in all, from the real card: the sample was not reported late either, when the page
    // replaced it.
    EXPECT_EQ(cardTypes("feed_card_display"), std::vector<std::string>{"not_shortlistable"});
}

}  // namespace
