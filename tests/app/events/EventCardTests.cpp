/*
 * Checks how an event is summed up on its card and how the events tab shows its list, an empty
 * search and a failed load. The card tests change a JSON event, decode it and compare the
 * resulting texts, icons and date blocks, with the clock fixed ten days before the event starts.
 * The screen tests put the tab in a window and answer its list calls by hand, by index. A call has
 * to have been made before it can be answered, and the main queue has to run before the screen
 * shows the result.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/events/EventCardViewModel.h"
#include "app/events/EventsView.h"
#include "app/events/EventsViewModel.h"
#include "app/ui/RemainingTime.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIWindow.h"
#include "platform/views/Driver.h"
#include "platform/views/HostingController.h"
#include "services/Services/Services.h"
#include "tests/app/events/EventsTestSupport.h"
#include "tests/support/AnalyticsRecorder.h"
#include "tests/support/AppEnvironmentFixture.h"

using kestrova::EventCardViewModel;

namespace {

class EventCardTest : public testsupport::AppEnvironmentTest {
protected:
    EventCardTest() {
        // Event 1 starts at 09:00 UTC on 11 January 2027, so the clock stands at 09:00 UTC on 1
        // January. Its deadline, start and end are therefore all still ahead.
        env().date = [] { return foundation::Date::fromTimeIntervalSince1970(1799658000 - 10 * 86400); };
    }
};

nlohmann::json timestamp(std::int64_t seconds) { return {{"seconds", seconds}, {"nanos", 0}}; }

}  // namespace

// Each row leaves several rules open to apply, so the title tells which one wins. The order that
// follows is: confirmed, closed, in progress, full, deadline of an open registration, and last the
// start.
TEST_F(EventCardTest, TheFirstRuleThatHoldsGivesTheStatusLine) {
    const std::int64_t start = 1799658000;
    struct Row {
        std::string name;
        nlohmann::json changes;
        int icon;
        std::string title;
    };
    // The expected texts use the same remaining-time function as the app, so these rows check
    // which instant and which opening words are chosen, not how a duration is worded. The end is
    // two hours after the start and the deadline one day before it.
    const auto startsIn = "Starts " + kestrova::remainingTimeText(foundation::Date::fromTimeIntervalSince1970(start));
    const auto endsIn = "In progress, ends " + kestrova::remainingTimeText(foundation::Date::fromTimeIntervalSince1970(start + 7200));
    const auto closesIn = "Registration closes " + kestrova::remainingTimeText(foundation::Date::fromTimeIntervalSince1970(start - 86400));
    const std::vector<Row> rows = {
        {"confirmed on a closed full event", {{"subscription_status", "confirmed"}, {"registration_status", 3}, {"registration_full", true}}, 23, "Registered"},
        {"pending falls through to closed", {{"subscription_status", "pending"}, {"registration_status", 3}, {"is_ongoing", true}}, 35, "Registration closed"},
        {"open, ongoing and full", {{"is_ongoing", true}, {"registration_full", true}}, 28, endsIn},
        {"open, full, with a deadline", {{"registration_full", true}}, 125, "Full"},
        {"open with a deadline", nlohmann::json::object(), 28, closesIn},
        {"open without a deadline", {{"registration_deadline", nullptr}}, 20, startsIn},
        {"not opened with a deadline", {{"registration_status", 1}}, 20, startsIn},
    };
    for (const auto& row : rows) {
        auto json = eventstest::eventJson(1);
        for (const auto& [key, value] : row.changes.items()) {
            // A null in a row means that the field is absent. It is erased and not stored as null,
            // so the decoder meets an event that lacks the key.
            if (value.is_null()) json.erase(key);
            else json[key] = value;
        }
        const kestrova::EventCardStatusViewModel status(eventstest::event(json));
        EXPECT_EQ(status.icon, lumaform::LumaformImage(row.icon)) << row.name;
        EXPECT_EQ(status.title, row.title) << row.name;
    }
}

TEST_F(EventCardTest, OneDayShowsOneBlockWithItsWeekdayAndTwoDaysTwoBlocksWithout) {
    auto json = eventstest::eventJson(1);  // 2027-01-11, 09:00 to 11:00 UTC, the device's zone here
    const EventCardViewModel oneDay(eventstest::event(json));
    EXPECT_EQ(oneDay.startdDate, kestrova::EventCardDateViewModel(std::string("Mon"), "11", "Jan"));
    EXPECT_FALSE(oneDay.endDate);

    // The event now lasts one hour but crosses midnight, so the calendar day decides and not the
    // length. The day is taken in the device's zone: in Paris these instants are 00:30 and 01:30
    // on 12 January, which would be a single day.
    json["start_at"] = timestamp(1799710200);  // 23:30
    json["end_at"] = timestamp(1799713800);    // 00:30 the next day
    const EventCardViewModel twoDays(eventstest::event(json));
    EXPECT_EQ(twoDays.startdDate, kestrova::EventCardDateViewModel(std::nullopt, "11", "Jan"));
    ASSERT_TRUE(twoDays.endDate);
    EXPECT_EQ(*twoDays.endDate, kestrova::EventCardDateViewModel(std::nullopt, "12", "Jan"));
}

TEST_F(EventCardTest, APrivateEventCarriesTheLabelEvenWithoutASchoolLogo) {
    auto json = eventstest::eventJson(1);
    json["private"] = true;
    const EventCardViewModel card(eventstest::event(json));
    EXPECT_TRUE(card.eventVisibility.isPrivate);
    EXPECT_FALSE(card.eventVisibility.carrerCenterLogoURL) << "no signed-in student here";
    EXPECT_EQ(card.eventVisibility.title, "Exclusive offer for your school");
    EXPECT_FALSE(EventCardViewModel(eventstest::event(1)).eventVisibility.isPrivate);
    // Each placeholder gets an id of its own, so several of them can stand in one list without
    // being taken for the same row.
    EXPECT_NE(EventCardViewModel::placeholder().id, EventCardViewModel::placeholder().id);
}

// ---- The tab on screen.

namespace {

class EventsScreenTest : public testsupport::AppEnvironmentTest {
protected:
    // The recorder and the list stub are put in place before the model and the window, because
    // showing the tab already counts a view. The members declared below are initialised before
    // this body runs, so they can be used here.
    EventsScreenTest() {
        env().analytics = tracking;
        env().services->event.listEvents = calls.closure();
        model = std::make_shared<kestrova::EventsViewModel>();
        nav->setViewControllers({views::UIHostingController::make(views::Node(kestrova::EventsViewContainer{}).environmentObject(model))},
                                false);
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        driver.settle();
    }
    // Succeeds the given call and brings the screen up to date. The index must belong to a call
    // already made, since at() throws otherwise.
    void answer(std::size_t call, const kestrova::ListEventsResponse& page) {
        calls.calls.at(call).succeed(page);
        mainQueue.runUntilIdle();
        driver.settle();
    }
    std::shared_ptr<testsupport::AnalyticsRecorder> tracking = std::make_shared<testsupport::AnalyticsRecorder>();
    eventstest::ListCalls calls;
    std::shared_ptr<kestrova::EventsViewModel> model;
    std::shared_ptr<ui::UIWindow> window = ui::UIWindow::make();
    std::shared_ptr<ui::UINavigationController> nav = ui::UINavigationController::make();
    views::Driver driver{window};
};

}  // namespace

TEST_F(EventsScreenTest, ASearchThatFindsNothingShowsTheEmptyLookAndAFailureItsReloadButton) {
    EXPECT_TRUE(driver.exists("Search an event"));
    const auto views = tracking->named("screen_viewed");
    ASSERT_EQ(views.size(), 1u) << "the tab counts its view once";
    EXPECT_EQ(std::get<std::string>(views[0].data.at("screen_name")), "events");
    // No real time passes: the test's main queue is moved on by 0.3 seconds, after which the first
    // load must have been made.
    mainQueue.advance(0.3);
    ASSERT_EQ(calls.calls.size(), 1u);
    calls.calls[0].fail();
    mainQueue.runUntilIdle();
    driver.settle();
    EXPECT_TRUE(driver.exists("The events could not be loaded."));
    driver.tap(driver.get("Reload"));
    // The reload is expected at once, without moving the queue on, unlike a typed search.
    ASSERT_EQ(calls.calls.size(), 2u);
    answer(1, eventstest::page(eventstest::numbered(1, 2), std::nullopt, 2));
    EXPECT_TRUE(driver.exists("All events (2)"));

    driver.type(driver.get("Search an event"), "nothing like it");
    mainQueue.advance(0.3);
    // The typed text leads to one further call that carries the whole query.
    ASSERT_EQ(calls.calls.size(), 3u);
    EXPECT_EQ(calls.calls[2].query, "nothing like it");
    answer(2, eventstest::page({}, std::nullopt, 0));
    EXPECT_TRUE(driver.exists("No event found"));
    EXPECT_FALSE(driver.exists("All events (0)"));
}
