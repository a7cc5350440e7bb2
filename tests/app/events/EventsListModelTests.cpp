/*
 * Drives the model behind the events list with requests that the tests answer by hand, and checks
 * the rows it publishes. Text changes pass a 0.3 second debounce on a queue whose clock the tests
 * advance; the request then lands in the recorded calls, and its answer becomes the new state.
 * Loaders, retries and registration notices add requests too, so a call's index is its place in
 * the order of requests. The last test signs in and reads seeded events from the platform instead.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/events/EventsViewModel.h"
#include "platform/foundation/NotificationCenter.h"
#include "services/Services/Services.h"
#include "tests/app/events/EventsTestSupport.h"
#include "tests/app/shell/ShellTestSupport.h"
#include "tests/support/AppEnvironmentFixture.h"

using kestrova::EventsViewModel;
using Case = kestrova::LoadingState<EventsViewModel::Content>::Case;
using Kind = EventsViewModel::ContentItem::Kind;
using eventstest::numbered;
using eventstest::page;

namespace {

class EventsListTest : public testsupport::AppEnvironmentTest {
protected:
    // The model is already built when this body runs, because members are initialised first. Its
    // requests still reach the replacement, since the first one leaves only after the debounce.
    EventsListTest() { env().services->event.listEvents = calls.closure(); }

    std::shared_ptr<EventsViewModel> model = std::make_shared<EventsViewModel>();
    eventstest::ListCalls calls;

    void settle() { mainQueue.advance(0.3); }
    // at() throws when the call was never made, so a missing request fails the test instead of
    // reading past the end.
    void answer(std::size_t call, const kestrova::ListEventsResponse& response) {
        calls.calls.at(call).succeed(response);
        mainQueue.runUntilIdle();
    }
    // Throws because an ASSERT macro needs a void function. The reference points into the model's
    // state, so copy any row that is needed after the state changes.
    const EventsViewModel::Content& content() {
        const auto* value = model->state.get().contentValue();
        if (!value) throw std::runtime_error("the list shows no content");
        return *value;
    }
    std::vector<std::string> rows() {
        std::vector<std::string> ids;
        for (const auto& item : content()) ids.push_back(item.id());
        return ids;
    }
    static std::string card(int number) { return "event_card_" + eventstest::numberedId(number); }
    // A failed ASSERT here leaves only this helper, not the calling test. The second pair of
    // parentheses runs the action that loadNextPage() returns.
    void loaderAppears() {
        ASSERT_EQ(content().back().kind(), Kind::pageLoader);
        content().back().loadNextPage()();
    }
};

}  // namespace

TEST_F(EventsListTest, TheFirstPageIsAskedForAfterTheDebounceWithPinnedEventsCountedOnce) {
    ASSERT_EQ(model->state.get().kind(), Case::loading);
    EXPECT_EQ(model->state.get().loadingValue()->size(), 5u);
    // 0.29 + 0.01 reaches 0.3 seconds, which pins the debounce from both sides.
    mainQueue.advance(0.29);
    EXPECT_TRUE(calls.calls.empty());
    mainQueue.advance(0.01);
    ASSERT_EQ(calls.calls.size(), 1u);
    EXPECT_EQ(calls.calls[0].query, "");
    EXPECT_FALSE(calls.calls[0].token);

    // Event 1 is pinned and also on the page: it shows once, in the pinned section, and the
    // events title counts one fewer. A pinned copy that differs in a field is the same event.
    auto pinnedCopy = eventstest::eventJson(1);
    pinnedCopy["title"] = "Event 1 (pinned)";
    // The size of 12 loses one for event 1, which is in both lists, giving 11. Event 9 is pinned
    // but not on this page, so it takes nothing off.
    answer(0, page(numbered(1, 3), "p2", 12, {pinnedCopy, eventstest::eventJson(9)}));
    EXPECT_EQ(rows(), (std::vector<std::string>{"Pinned events (2)", card(1), card(9), "separator", "All events (11)", card(2),
                                                card(3), "pageLoader"}));
    EXPECT_EQ(content()[1].card()->title, "Event 1 (pinned)");
}

TEST_F(EventsListTest, PagesAppendWithoutRepeatsAndOnlyATokenOffersAnotherPage) {
    settle();
    answer(0, page(numbered(1, 2), "p2", 5));
    loaderAppears();
    loaderAppears();  // twice before the answer: the first request is cancelled
    ASSERT_EQ(calls.calls.size(), 3u);
    EXPECT_TRUE(*calls.calls[1].cancelled);
    EXPECT_EQ(calls.calls[2].token, "p2");
    EXPECT_EQ(model->state.get().kind(), Case::content) << "the list stays while the next page loads";

    // The title takes its 5 from the answer's size, not from the three cards loaded so far.
    answer(2, page({eventstest::eventJson(2), eventstest::eventJson(3)}, "", 5));
    EXPECT_EQ(rows(), (std::vector<std::string>{"All events (5)", card(1), card(2), card(3)}))
        << "event 2 comes again and is dropped; an empty token offers no page";
}

TEST_F(EventsListTest, ASearchShowsNoTitlesAndAnEmptyAnswerIsAnEmptyList) {
    settle();
    answer(0, page({}, std::nullopt, 0));
    EXPECT_EQ(rows(), (std::vector<std::string>{"All events (0)"})) << "with an empty query the list is never empty";

    // Each change restarts the wait: 0.4 seconds pass here in total, yet no request leaves until
    // the last text has stood for 0.3.
    model->searchText.set("ab");
    mainQueue.advance(0.2);
    model->searchText.set("abc");
    mainQueue.advance(0.2);
    model->searchText.set("ab");
    settle();
    ASSERT_EQ(calls.calls.size(), 2u) << "one request per settled text";
    EXPECT_EQ(calls.calls[1].query, "ab");
    EXPECT_EQ(model->state.get().kind(), Case::loading);
    // The pinned event 7 is left out during a search, so an answer with no events gives a list
    // without even a title.
    answer(1, page({}, std::nullopt, 0, {eventstest::eventJson(7)}));
    EXPECT_TRUE(content().empty());

    model->searchText.set("ab ");
    settle();
    answer(2, page(numbered(4, 1), std::nullopt, 1, {eventstest::eventJson(7)}));
    EXPECT_EQ(rows(), (std::vector<std::string>{card(4)})) << "spaces are a search: no pinned events, no titles";
}

TEST_F(EventsListTest, AFailureDropsTheListAndTheRetryLoadsTheCurrentText) {
    settle();
    answer(0, page(numbered(1, 2), "p2", 5));
    model->retry();
    EXPECT_EQ(calls.calls.size(), 1u) << "retry does nothing outside the error";
    loaderAppears();
    model->searchText.set("forum");  // not settled yet
    calls.calls.at(1).fail();
    mainQueue.runUntilIdle();
    ASSERT_EQ(model->state.get().kind(), Case::error);
    EXPECT_EQ(model->state.get().errorValue()->message, "The events could not be loaded.");

    // The clock is not advanced before the checks, so retry asks at once and takes the text as
    // typed, without the old token.
    model->retry();
    EXPECT_EQ(model->state.get().kind(), Case::loading);
    ASSERT_GE(calls.calls.size(), 3u);
    EXPECT_EQ(calls.calls[2].query, "forum");
    EXPECT_FALSE(calls.calls[2].token);
}

TEST_F(EventsListTest, ARegistrationReloadsTheFirstPageOfTheShownSearch) {
    model->searchText.set("event");
    settle();
    answer(0, page(numbered(1, 2), "p2", 5));
    auto changed = eventstest::eventJson(1);
    changed["subscription_status"] = "confirmed";

    // The reload is requested during the post itself, with no debounce: the queue is not run
    // before the calls are counted.
    foundation::NotificationCenter::defaultCenter().post("kestrova.notifications.did.interact.event");
    ASSERT_EQ(calls.calls.size(), 2u);
    EXPECT_EQ(calls.calls[1].query, "event");
    EXPECT_FALSE(calls.calls[1].token);
    answer(1, page({changed, eventstest::eventJson(2)}, std::nullopt, 2));
    EXPECT_EQ(content()[0].card()->status.title, "Registered") << "the card shows the new state";
    EXPECT_EQ(content().size(), 2u);
}

TEST_F(EventsListTest, TheLoaderOfAListBeingReloadedNeitherCancelsTheReloadNorAppendsToTheStaleList) {
    settle();
    answer(0, page(numbered(1, 2), "p2", 5));
    foundation::NotificationCenter::defaultCenter().post("kestrova.notifications.did.interact.event");
    ASSERT_EQ(calls.calls.size(), 2u);
    loaderAppears();  // the list on screen is the one before the registration
    EXPECT_EQ(calls.calls.size(), 2u) << "no page of the stale list is asked for";
    EXPECT_FALSE(*calls.calls[1].cancelled) << "the reload goes on";
    auto changed = eventstest::eventJson(1);
    changed["subscription_status"] = "confirmed";
    answer(1, page({changed, eventstest::eventJson(2)}, "p2", 5));
    EXPECT_EQ(rows(), (std::vector<std::string>{"All events (5)", card(1), card(2), "pageLoader"}));
    EXPECT_EQ(content()[1].card()->status.title, "Registered");
    loaderAppears();
    ASSERT_EQ(calls.calls.size(), 3u) << "the reloaded list's loader asks for its next page";
    EXPECT_EQ(calls.calls[2].token, "p2");
}

TEST_F(EventsListTest, ALoaderOfAReleasedModelDoesNothingAndLoadersNeverCompareEqual) {
    settle();
    answer(0, page(numbered(1, 1), "p2", 5));
    // A copy, since the state that holds the original goes away with the model.
    const auto loader = content().back();
    EXPECT_FALSE(loader == loader);
    const auto before = model->state.get();
    EXPECT_FALSE(before == model->state.get()) << "two lists ending with a loader differ";
    model.reset();
    loader.loadNextPage()();
    EXPECT_EQ(calls.calls.size(), 1u);
}

namespace {
class EventsListLiveTest : public testsupport::AppEnvironmentTest {};
}  // namespace

TEST_F(EventsListLiveTest, TheSeededEventsLoadFromThePlatform) {
    shelltest::signInDemoStudent(env(), platform, mainQueue);
    auto model = std::make_shared<EventsViewModel>();
    mainQueue.advance(0.3);
    // Waits for any state but loading, so an error ends the wait early and fails on the next line
    // rather than after the time limit.
    ASSERT_TRUE(mainQueue.runUntil([&] { return model->state.get().kind() != Case::loading; }, 30));
    ASSERT_EQ(model->state.get().kind(), Case::content);
    const auto& rows = *model->state.get().contentValue();
    ASSERT_GE(rows.size(), 10u);
    EXPECT_EQ(rows[0].title(), "Pinned events (3)");
    EXPECT_EQ(rows.back().kind(), Kind::pageLoader);
}
