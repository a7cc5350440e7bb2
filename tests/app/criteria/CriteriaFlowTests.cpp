// The criteria flow against the local platform server: each step's save, what it changes and
// what it keeps, the flow's end, and saves that never undo one another.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "NavigationRouter/NavigationRouter.h"
#include "app/criteria/SearchCriteriaCoordinator.h"
#include "app/shell/AppSeams.h"
#include "app/shell/MainCoordinator.h"
#include "app/ui/NavigationStepView.h"
#include "models/DateHelpers/CalendarHelpers.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/TimeZone.h"
#include "tests/app/criteria/CriteriaTestSupport.h"
#include "tests/support/HeldAnswer.h"

using kestrova::SearchCriteriaCoordinator;
using kestrova::SearchCriteriaCompletionSource;
using nlohmann::json;

namespace {

// Counts how often a flow reports its end, so a test can tell an end that happened once from one
// that happened twice or not at all.
class FlowDelegate {
public:
    void searchCriteriaCoordinatorDidFinish(SearchCriteriaCoordinator&) { ++finished; }
    int finished = 0;
};

// A place as the save's body carries it. The tests compare whole JSON values, so one differing
// field fails them, and arrays compare in order: the account's saved places are expected as Lyon,
// then Paris.
const json kLyonBody = {{"location_google_place_id", "ChIJl4foalHq9EcR8CG75CqrCAQ"},
                    {"state", "Auvergne-Rhône-Alpes"},
                    {"country", "France"},
                    {"city", "Lyon"},
                    {"sub_state", "Rhône"}};
const json kParisBody = {{"location_google_place_id", "ChIJD7fiBh9u5kcRYJSMaMOCCwQ"},
                     {"state", "Île-de-France"},
                     {"country", "France"},
                     {"city", "Paris"},
                     {"sub_state", "Paris"}};

// The first instant of the current month in Paris, as the wire writes it.
std::string currentParisMonthStart(foundation::Date now) {
    // The month is cut in Paris time but printed in GMT, so the text falls on the last day of the
    // month before. For a date in July, Paris midnight on the 1st is two hours ahead of GMT and
    // prints as 30 June, 22:00:00; in January the offset is one hour and the result is 31
    // December, 23:00:00.
    const auto start = kestrova::gregorianParis().dateInterval(foundation::CalendarComponent::month, now)->start;
    foundation::DateFormatter formatter;
    // The fixed locale keeps the digits and the calendar of the text independent of the settings
    // of the machine that runs the test.
    formatter.setLocale(foundation::Locale("en_US_POSIX"));
    formatter.setTimeZone(foundation::TimeZone::gmt());
    // The quoted T and Z are plain letters to the formatter. The Z is true because the zone was
    // set to GMT above; with another zone the text would still end in Z and name the wrong
    // instant.
    formatter.setDateFormat("yyyy-MM-dd'T'HH:mm:ss'Z'");
    return formatter.string(start);
}

// Holds one delegate for the whole test, so its count adds up over every flow the test starts. A
// test that checks the count for several flows sets it back to zero in between.
class CriteriaFlowTest : public criteriatest::CriteriaTest {
protected:
    // Builds a flow, listens for its end and shows its first step. The listener is attached before
    // the start, so even an end during the start would be counted. The caller holds the returned
    // pointer for as long as it needs the flow.
    std::shared_ptr<SearchCriteriaCoordinator> startFlow(SearchCriteriaCoordinator::NavigationType type) {
        auto flow = SearchCriteriaCoordinator::make(nav, window, type, SearchCriteriaCompletionSource::profile);
        // The callback holds the delegate weakly: it does not keep it alive, and an end reported
        // after the fixture has let go of it is ignored.
        kestrova::Coordinator::whenFlowEnds(*flow, [weak = std::weak_ptr<FlowDelegate>(delegate)](SearchCriteriaCoordinator& ended) {
            if (auto d = weak.lock()) d->searchCriteriaCoordinatorDidFinish(ended);
        });
        flow->start();
        // Settling brings up the first screen, but its choices may still be loading, which is why
        // the tests then wait for "Internship" before they tap it.
        driver.settle();
        return flow;
    }
    // Both tap helpers look the element up in the same way; the two names tell the reader whether
    // a visible text or an identifier is meant.
    void tapText(const std::string& text) { driver.tap(driver.get(text)); }
    void tapId(const std::string& id) { driver.tap(driver.get(id)); }
    // Waits for the n-th answer of the call.
    void awaitSaves(const std::string& rpc, std::size_t count) {
        // The count is a running total, not a number of new answers: after one save, the next is
        // awaited with 2. A failed assertion here returns from this helper alone, and the calling
        // test goes on.
        ASSERT_TRUE(waitUntil([&] { return answered(rpc) >= count; })) << rpc << " " << count;
    }
    // The student ticks a contract type, goes on (its save is held by `contract`), leaves the flow
    // and opens it again: the step shows the type on its way ticked.
    void reopenWithTheContractTypeOnItsWay(testsupport::HeldAnswer& contract, std::shared_ptr<SearchCriteriaCoordinator>& first,
                                          std::shared_ptr<SearchCriteriaCoordinator>& again) {
        // Both flows are handed back through references because gtest's fatal assertions need a
        // function that returns void.
        first = startFlow(SearchCriteriaCoordinator::NavigationType::update);
        ASSERT_TRUE(waitUntil([&] { return driver.findText("Internship").has_value(); }));
        tapText("Internship");
        tapId("next_step_button_title");
        // The save must have reached the server before the student leaves; otherwise the second
        // flow could open with no save on its way and the tick below would prove nothing.
        ASSERT_TRUE(contract.waitUntilHeld());
        // The step does not go on while its save is held, so a single back leaves the first step,
        // and with it the flow.
        driver.back();
        ASSERT_TRUE(first->hasEnded());
        again = startFlow(SearchCriteriaCoordinator::NavigationType::update);
        ASSERT_TRUE(waitUntil([&] { return driver.findText("Internship").has_value(); }));
        // The server has not answered yet, so the tick has to come from the save still under way
        // and not from the stored profile.
        EXPECT_TRUE(driver.get("Internship").isSelected());
    }
    // The first save's answer (`firstStatus`, none: accepted) is held while the student leaves the
    // flow, opens it again and saves a job category; `contractTypes`: what the category's save and
    // the session end with.
    void categoryWhileTheContractTypeIsOnItsWay(std::optional<int> firstStatus, const json& contractTypes) {
        signInAs(criteriatest::kCriteriaEmail);
        showRoot();
        // From here on the held save is the contract type's, the first one the flow sends. An
        // empty status lets the server accept it; a value such as 500 is the status it is refused
        // with.
        testsupport::HeldAnswer contract(platform.server(), {.path = criteriatest::rpcPath("SetSearchCriteria"), .status = firstStatus});
        std::shared_ptr<SearchCriteriaCoordinator> first, again;
        reopenWithTheContractTypeOnItsWay(contract, first, again);
        // A fatal failure inside the helper does not stop this function, so it is checked here;
        // going on could mean working with flows that were not opened.
        if (HasFatalFailure()) return;
        // Going on from the step opened again saves nothing.
        tapId("next_step_button_title");
        ASSERT_TRUE(waitUntil([&] { return driver.exists("job_category_item"); }));
        tapText("Marketing & Communication");
        tapText("Digital marketing");
        tapId("bottom_sheet_done_button");
        tapId("job_category_next_step_button_title");
        // The first answer is let go after the category has been confirmed, so the two saves
        // really overlap and the second has to wait for the outcome of the first.
        ASSERT_TRUE(contract.release());
        awaitSaves("SetSearchCriteria", 2);
        // The alert lies over the flow, so it has to be answered before the step beneath it can be
        // checked any further.
        if (firstStatus) answerRefusalNotice();
        const auto sent = bodies("SetSearchCriteria");
        ASSERT_EQ(sent.size(), 2u);
        // The second body shows what the category's save was built on: with the first save
        // accepted it carries "internship", with the first refused it carries an empty array.
        EXPECT_EQ(sent[1]["contract_types"], contractTypes);
        EXPECT_EQ(sent[1]["position_categories"], json::array({"A0000000-0000-4000-8000-000000000011"}));
        // Neither flow reached the locations step, yet both places must be in the body: a save
        // sends the whole criteria, so a place left out here would be lost.
        EXPECT_EQ(sent[1]["locations"], json::array({kLyonBody, kParisBody}));
        ASSERT_TRUE(waitUntil([&] { return driver.exists("location_item"); })) << "the step goes on with its own answer";
        EXPECT_EQ(sessionProfile().searchCriteria.positionCategories.size(), 1u);
        // The expected value is a JSON array, so its size is the number of types the session
        // should hold: 1 after an accepted first save, 0 after a refused one.
        EXPECT_EQ(sessionProfile().searchCriteria.contractTypes.size(), contractTypes.size());
    }
    // A refused save whose step was left is told where she is, the step under it waiting.
    void answerRefusalNotice() {
        ASSERT_TRUE(waitUntil([&] { return driver.topLayer().message == kRefusedCriteria; })) << "the refusal is told";
        driver.answerAlert("OK");
    }
    static constexpr const char* kRefusedCriteria = "Your job search criteria could not be saved. Please try again.";
    std::string stepTitle() const {
        const auto top = nav->topViewController();
        return top && top->navigationItem().titleView ? "step" : "";
    }

    // Shared ownership is needed because the callback in startFlow takes a weak pointer to it.
    std::shared_ptr<FlowDelegate> delegate = std::make_shared<FlowDelegate>();
};

}  // namespace

TEST_F(CriteriaFlowTest, EachStepSavesItsOwnFieldOnTopOfEverySavedOne) {
    const auto student = signInAs(criteriatest::kCriteriaEmail);
    // The rows below expect both places in the first two saves and one after the deletion, so the
    // test stops here if the account does not start with two.
    ASSERT_EQ(student.searchCriteria.locations.size(), 2u);
    showRoot();
    auto flow = startFlow(SearchCriteriaCoordinator::NavigationType::update);
    ASSERT_TRUE(waitUntil([&] { return driver.findText("Internship").has_value(); }));

    // What every save keeps as the student saved it.
    auto kept = [](const json& body) {
        // None of the steps driven here edits these four fields, so they must come out of every
        // save unchanged. A save built from the step's own field alone would lose them.
        EXPECT_EQ(body["company_categories"], json::array({"B0000000-0000-4000-8000-000000000002"}));
        // The outer parentheses keep the commas inside the braces from being read as separators of
        // the macro's arguments.
        EXPECT_EQ(body["contract_duration"], (json{{"contract_duration_min", 4}, {"contract_duration_max", 6}}));
        EXPECT_EQ(body["experience_levels"], json::array({"student"}));
        EXPECT_EQ(body["abroad_only"], false);
    };

    tapText("Internship");
    tapId("next_step_button_title");
    // Each save is awaited before the next step is touched, which fixes the order of the bodies
    // that are matched with the rows later.
    awaitSaves("SetSearchCriteria", 1);
    // What one save's body should hold. Rows are added in the order the saves are made, so the row
    // at index i describes the body at index i.
    struct Row {
        const char* step;
        json contractTypes;
        json positionCategories;
        json locations;
        bool hasStart;
    };
    std::vector<Row> rows{{"contract types", {"internship"}, json::array(), {kLyonBody, kParisBody}, false}};

    ASSERT_TRUE(waitUntil([&] { return driver.exists("job_category_item"); }));
    tapText("Marketing & Communication");
    tapText("Digital marketing");
    tapId("bottom_sheet_done_button");
    tapId("job_category_next_step_button_title");
    awaitSaves("SetSearchCriteria", 2);
    rows.push_back({"job categories", {"internship"}, {"A0000000-0000-4000-8000-000000000011"}, {kLyonBody, kParisBody}, false});

    // Locations: Paris goes on its edit screen; the step then lists Lyon alone.
    ASSERT_TRUE(waitUntil([&] { return driver.exists("location_item"); }));
    tapText("Paris, France");
    tapId("delete_location_button_title");
    // Deleting a place saves by itself, before the student goes on from the locations step.
    awaitSaves("SetSearchCriteria", 3);
    rows.push_back({"locations", {"internship"}, {"A0000000-0000-4000-8000-000000000011"}, {kLyonBody}, false});
    // Both conditions are needed: the button shows that the list is back on screen, the absent
    // text that it already reflects the deletion.
    ASSERT_TRUE(waitUntil([&] { return driver.exists("locations_next_step_button_title") && !driver.findText("Paris, France"); }));
    // Going on with the list as saved sends nothing. The next awaited save, the fourth, is that of
    // the start date, and a further one here would break the comparison of the sizes below.
    tapId("locations_next_step_button_title");

    // Start date: opening the wheel chooses the current month.
    tapId("beginning_date_month_picker");
    tapId("beginning_date_confirm_button");
    awaitSaves("SetSearchCriteria", 4);
    rows.push_back({"start date", {"internship"}, {"A0000000-0000-4000-8000-000000000011"}, {kLyonBody}, true});

    const auto sent = bodies("SetSearchCriteria");
    ASSERT_EQ(sent.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].step);
        EXPECT_EQ(sent[i]["contract_types"], rows[i].contractTypes);
        EXPECT_EQ(sent[i]["position_categories"], rows[i].positionCategories);
        EXPECT_EQ(sent[i]["locations"], rows[i].locations);
        // Before the start date is chosen the key must be absent altogether; a null value would
        // still count as contained and fail the first three rows.
        EXPECT_EQ(sent[i].contains("start_at"), rows[i].hasStart);
        kept(sent[i]);
    }
    // The expected month is worked out from the app's own clock rather than the machine's, so the
    // check does not depend on the day the test runs.
    EXPECT_EQ(sent.back()["start_at"], currentParisMonthStart(env().date()));

    // Subscribed and opted in: the flow ends back on the screen it started from, once.
    ASSERT_TRUE(waitUntil([&] { return delegate->finished == 1; }));
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_TRUE(sessionProfile().searchCriteria.startAt.has_value());
    // Four saves give three events, in the order of the steps.
    EXPECT_EQ(eventNames("search_criteria_added", "criteria_name"),
              (std::vector<std::string>{"contract_type", "function_type", "start_date"}))
        << "deleting a place is not tracked";
}

TEST_F(CriteriaFlowTest, ConfirmingAnEarlierStepAgainKeepsWhatALaterStepSaved) {
    signInAs(criteriatest::kCriteriaEmail);
    showRoot();
    auto flow = startFlow(SearchCriteriaCoordinator::NavigationType::update);
    ASSERT_TRUE(waitUntil([&] { return driver.findText("Internship").has_value(); }));
    tapText("Internship");
    tapId("next_step_button_title");
    awaitSaves("SetSearchCriteria", 1);
    ASSERT_TRUE(waitUntil([&] { return driver.exists("job_category_item"); }));
    tapText("Finance");
    tapText("Audit");
    tapId("bottom_sheet_done_button");
    tapId("job_category_next_step_button_title");
    awaitSaves("SetSearchCriteria", 2);
    ASSERT_TRUE(waitUntil([&] { return driver.exists("location_item"); }));

    // Back to the contract types, which still hold the criteria of their own save.
    driver.back();
    // The two backs lead from the locations over the job categories to the contract types.
    driver.back();
    ASSERT_TRUE(driver.exists("contract_type_item"));
    tapText("Apprenticeship");
    tapId("next_step_button_title");
    awaitSaves("SetSearchCriteria", 3);
    const auto sent = bodies("SetSearchCriteria");
    // "Internship" was still ticked when "Apprenticeship" was added, so both are sent. The
    // comparison also fixes their order.
    EXPECT_EQ(sent[2]["contract_types"], json::array({"internship", "apprenticeship"}));
    // When this step made its own first save there was no category yet. Building the new save on
    // that older state would send an empty list and wipe out the category stored by the second
    // save.
    EXPECT_EQ(sent[2]["position_categories"], json::array({"A0000000-0000-4000-8000-000000000021"}))
        << "the job categories saved after this step opened are kept";
    // Confirming the categories again without a change sends nothing: they are what is saved.
    ASSERT_TRUE(waitUntil([&] { return driver.exists("job_category_item"); }));
    tapId("job_category_next_step_button_title");
    ASSERT_TRUE(waitUntil([&] { return driver.exists("location_item"); }));
    // The count is still the 3 reached with "Apprenticeship", although the category step has been
    // confirmed once more and has gone on to the locations.
    EXPECT_EQ(bodies("SetSearchCriteria").size(), 3u);
    EXPECT_EQ(delegate->finished, 0) << "going back and forth between steps ends nothing";
}

// The contract type is still on its way when the student leaves the flow, opens it again and saves
// a job category: the category's save leaves once the contract type's answer is in, built on it;
// one the server refused is not sent again with it.
TEST_F(CriteriaFlowTest, ACategorySavedWhileTheContractTypeIsOnItsWayLeavesAfterItOnTopOfIt) {
    // The braces around a single string make a JSON array with one entry, which is the form the
    // body is compared with.
    categoryWhileTheContractTypeIsOnItsWay(std::nullopt, {"internship"});
}

TEST_F(CriteriaFlowTest, ACategorySavedWhileTheContractTypeIsOnItsWayLeavesWithoutItOnceRefused) {
    categoryWhileTheContractTypeIsOnItsWay(500, json::array());
}

// The step opened again while the contract type is on its way shows it ticked; once its answer
// lands, the step shows where the save ended: still ticked, or unticked once refused.
TEST_F(CriteriaFlowTest, AStepOpenedWhileItsFieldIsSavedShowsWhereTheSaveEnded) {
    // Refused first: the server then still holds no contract type for the accepted road.
    for (const std::optional<int> status : {std::optional<int>(500), std::optional<int>()}) {
        SCOPED_TRACE(status ? "refused" : "saved");
        signInAs(criteriatest::kCriteriaEmail);
        showRoot();
        // Each round expects exactly one save, so the requests of the round before must be out of
        // the log; otherwise the second round would find them and count too many.
        platform.server().clearRequestLog();
        testsupport::HeldAnswer contract(platform.server(), {.path = criteriatest::rpcPath("SetSearchCriteria"), .status = status});
        std::shared_ptr<SearchCriteriaCoordinator> first, again;
        reopenWithTheContractTypeOnItsWay(contract, first, again);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(contract.release());
        awaitSaves("SetSearchCriteria", 1);
        if (status) answerRefusalNotice();
        // With status 500 the right side is false and the tick must go; with no status it is true
        // and the tick must stay.
        ASSERT_TRUE(waitUntil([&] { return driver.get("Internship").isSelected() == !status.has_value(); }))
            << "the step shows what the server holds";
        // The button follows the selection: with the single type unticked nothing is chosen, and
        // the student cannot go on.
        EXPECT_EQ(driver.get("next_step_button_title").isEnabled(), !status.has_value());
        EXPECT_EQ(bodies("SetSearchCriteria").size(), 1u);
        // Both flows are let go before signing out, so neither outlives the session it was opened
        // in.
        again.reset();
        first.reset();
        signOut();
    }
}

// The same with the job categories: the step opened again from the contract types shows the
// category on its way, and leaves it unticked once refused.
TEST_F(CriteriaFlowTest, ACategoryStepOpenedWhileItsCategoryIsSavedShowsTheRefusal) {
    signInAs(criteriatest::kCriteriaEmail);
    showRoot();
    auto flow = startFlow(SearchCriteriaCoordinator::NavigationType::update);
    ASSERT_TRUE(waitUntil([&] { return driver.findText("Internship").has_value(); }));
    tapText("Internship");
    tapId("next_step_button_title");
    ASSERT_TRUE(waitUntil([&] { return driver.exists("job_category_item"); }));
    // The hold is set up after the category step has appeared, when the contract type's save is
    // already answered. Placed earlier, it would catch that save instead of the category's.
    testsupport::HeldAnswer category(platform.server(), {.path = criteriatest::rpcPath("SetSearchCriteria"), .status = 500});
    tapText("Marketing & Communication");
    tapText("Digital marketing");
    tapId("bottom_sheet_done_button");
    tapId("job_category_next_step_button_title");
    ASSERT_TRUE(category.waitUntilHeld());
    driver.back();
    ASSERT_TRUE(driver.exists("contract_type_item"));
    // The step shown again may reload its catalogue first, its button waiting meanwhile.
    ASSERT_TRUE(waitUntil([&] { return driver.get("next_step_button_title").isEnabled(); }));
    // The contract type is unchanged, so going on sends nothing; the total of two saves at the end
    // relies on this.
    tapId("next_step_button_title");
    ASSERT_TRUE(waitUntil([&] { return driver.exists("job_category_item"); }));
    // The enabled button stands in for the tick: the step lets the student go on when a category
    // is chosen, and the wait after the refusal checks the opposite with the same button.
    EXPECT_TRUE(driver.get("job_category_next_step_button_title").isEnabled()) << "the category on its way is ticked";
    ASSERT_TRUE(category.release());
    answerRefusalNotice();
    ASSERT_TRUE(waitUntil([&] { return !driver.get("job_category_next_step_button_title").isEnabled(); }))
        << "the refused category leaves the step";
    EXPECT_EQ(bodies("SetSearchCriteria").size(), 2u);
}

TEST_F(CriteriaFlowTest, TheStepsCarryTheirNumberAndLeavingTheFirstStepEndsTheFlowOnce) {
    signInAs(criteriatest::kCriteriaEmail);
    showRoot();
    auto flow = startFlow(SearchCriteriaCoordinator::NavigationType::update);
    // Reads the step bar of the top screen as one number, so a single comparison checks both the
    // step and the total. A screen without such a bar, or with another title view, gives no value.
    auto stepOf = [&]() -> std::optional<int> {
        auto top = nav->topViewController();
        auto bar = top ? std::dynamic_pointer_cast<kestrova::NavigationStepView>(top->navigationItem().titleView) : nullptr;
        if (!bar) return std::nullopt;
        // Step 1 of 4 becomes 1 * 10 + 4 = 14, and step 3 of 4 becomes 34. This stays unambiguous
        // as long as the total is below ten.
        return bar->viewModel.currentStep * 10 + bar->viewModel.totalStep;
    };
    EXPECT_EQ(stepOf(), 14);
    ASSERT_TRUE(waitUntil([&] { return driver.findText("Internship").has_value(); }));
    tapText("Internship");
    tapId("next_step_button_title");
    ASSERT_TRUE(waitUntil([&] { return stepOf() == 24; }));
    tapText("Finance");
    tapText("Audit");
    tapId("bottom_sheet_done_button");
    tapId("job_category_next_step_button_title");
    ASSERT_TRUE(waitUntil([&] { return stepOf() == 34; }));
    tapText("Lyon, France");
    EXPECT_EQ(stepOf(), std::nullopt) << "the edit-location screen has no step";
    driver.back();
    EXPECT_EQ(stepOf(), 34);
    tapId("locations_next_step_button_title");
    // No wait is needed here: the locations are unchanged, so the next step appears without a save
    // to be answered.
    EXPECT_EQ(stepOf(), 44);
    driver.back();
    driver.back();
    driver.back();
    EXPECT_EQ(stepOf(), 14) << "set again on every appearance";
    EXPECT_EQ(delegate->finished, 0);
    // The three backs before led from step 4 to step 1 without ending anything; this fourth one
    // leaves the first step and ends the flow.
    driver.back();
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_EQ(delegate->finished, 1);
    EXPECT_TRUE(flow->hasEnded());
}

TEST_F(CriteriaFlowTest, EachVisitOfTheStartDateStepReplacesItsFollowingOfTheSession) {
    signInAs(criteriatest::kCriteriaEmail);
    // Counts the subscriptions to the session that are alive.
    auto live = std::make_shared<int>(0);
    reactive::EventHandlers<kestrova::Session, reactive::Never> counting;
    // The handlers hold the counter by shared pointer, so it stays valid even if a subscription is
    // cancelled after the test's own variables are gone.
    counting.receiveSubscription = [live] { ++*live; };
    counting.receiveCancel = [live] { --*live; };
    // The publisher is replaced before the flow exists, so that what the flow subscribes to goes
    // through the counter.
    env().sessionManager->publisher = env().sessionManager->publisher.handleEvents(counting).eraseToAnyPublisher();
    showRoot();
    auto flow = startFlow(SearchCriteriaCoordinator::NavigationType::update);
    std::vector<int> following;
    for (int visit = 0; visit < 3; ++visit) {
        // Opens the last step directly, without driving the three before it, since only its
        // subscriptions matter here.
        flow->showBeginningDateStep();
        driver.settle();
        ASSERT_TRUE(driver.exists("beginning_date_confirm_button"));
        // Counted while the step is on screen. Other parts of the app may follow the session too,
        // so the number itself is not known beforehand.
        following.push_back(*live);
        driver.back();
    }
    // The visits are compared with the first one, not with a fixed number. If each visit left its
    // subscription behind, the counts would climb, for example 3, 4, 5 instead of 3, 3, 3.
    EXPECT_EQ(following, (std::vector<int>{following[0], following[0], following[0]}));
}

TEST_F(CriteriaFlowTest, OnboardingReplacesTheStackAndEndsOnlyWhenItsStepsAreDone) {
    signInAs(criteriatest::kCriteriaEmail);
    showRoot();
    // Puts a second screen on the stack, so that the single screen found after the start proves
    // the flow replaced the stack instead of pushing onto it.
    nav->pushViewController(views::UIHostingController::make(views::TextVerbatim("Onboarding")), false);
    driver.settle();
    auto flow = startFlow(SearchCriteriaCoordinator::NavigationType::onboarding);
    ASSERT_EQ(nav->viewControllers().size(), 1u) << "the contract types are the only screen";
    // The size is checked first, because the bar may be empty and its first entry must not be read
    // then.
    EXPECT_FALSE(driver.topLayer().bar.size() > 0 && driver.topLayer().bar[0].source == views::Element::Source::backButton);
    flow->leave();
    EXPECT_EQ(delegate->finished, 1);
    EXPECT_EQ(nav->viewControllers().size(), 1u) << "the parent replaces the stack itself";
}

namespace {

// A child flow that does nothing but note its start. It does not end by itself; the test ends it
// by calling the callback that was handed over when it was made.
class FakeShortlistFlow : public kestrova::Coordinator {
public:
    void start() override { started = true; }
    std::string typeName() const override { return "FakeShortlistFlow"; }
    bool started = false;
};

// The shortlist subsystem's interface, played by the test.
struct FakeShortlist {
    // Installs factories that capture this object, so it must stay where it is until its
    // destructor takes them out again.
    FakeShortlist() {
        kestrova::ShortlistFlows flows;
        flows.makeSubscriptionStep = [this](reactive::AnyPublisher<reactive::Unit, reactive::Never>) {
            ++steps;
            // The step's screen is a bare text the tests can look for, and its navigation comes
            // from the subject below, so the test decides what the step asks the flow to do.
            return kestrova::ShortlistFlows::SubscriptionStep{views::TextVerbatim("Job alerts"),
                                                               navigation.eraseToAnyPublisher()};
        };
        // Keeps the child and its end callback, so the test can check that the child was started
        // and choose the moment it ends. The other arguments are ignored.
        flows.makeShortlistEnabled = [this](auto, auto, std::function<void(kestrova::Coordinator&)> done) {
            enabled = std::make_shared<FakeShortlistFlow>();
            enabledDone = std::move(done);
            return enabled;
        };
        flows.makeOnBoardingShortlist = [this](auto, auto, auto, std::function<void(kestrova::Coordinator&, bool)> done) {
            onboarding = std::make_shared<FakeShortlistFlow>();
            onboardingDone = std::move(done);
            return onboarding;
        };
        kestrova::installShortlistFlows(std::move(flows));
    }
    // Installing an empty set puts the app back to having no shortlist flows, so nothing calls
    // into this object once it is gone.
    ~FakeShortlist() { kestrova::installShortlistFlows({}); }

    // A passthrough subject does not replay, so the tests let the step come up and subscribe
    // before they send anything.
    reactive::PassthroughSubject<kestrova::ShortlistFlows::Navigation> navigation;
    int steps = 0;
    std::shared_ptr<FakeShortlistFlow> enabled, onboarding;
    std::function<void(kestrova::Coordinator&)> enabledDone;
    std::function<void(kestrova::Coordinator&, bool)> onboardingDone;
};

}  // namespace

TEST_F(CriteriaFlowTest, AfterTheStartDateTheSubscriptionStepFollowsUnlessTheStudentHasBoth) {
    auto student = signInAs(criteriatest::kCriteriaEmail);
    using Type = SearchCriteriaCoordinator::NavigationType;
    // The two flags of the profile and the flow's type go in; whether the subscription step is
    // shown comes out.
    struct Row {
        bool subscribed;
        bool optin;
        Type type;
        bool showsStep;
    };
    // With update or onboarding, one missing flag is enough for the step, so subscribed without
    // opt-in shows it. The optinShortlist type skips it even with both flags off.
    const std::vector<Row> rows{{true, true, Type::update, false},   {false, true, Type::update, true},
                                {true, false, Type::update, true},   {false, false, Type::optinShortlist, false},
                                {true, true, Type::onboarding, false}, {false, false, Type::onboarding, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.subscribed) + std::to_string(row.optin) + std::to_string(static_cast<int>(row.type)));
        // Made anew for each row, so its step count starts at zero. It is declared before the flow
        // and therefore destroyed after it.
        FakeShortlist shortlist;
        delegate->finished = 0;
        showRoot();
        auto flow = startFlow(row.type);
        student.isSubscribedJobNewsletter = row.subscribed;
        student.isShortlistOptin = row.optin;
        // Enters the flow at the end of the start date step. The flags were set on the test's own
        // copy of the profile, and the flow decides by the profile it is given here.
        flow->beginningDateDidFinish(student);
        driver.settle();
        EXPECT_EQ(shortlist.steps, row.showsStep ? 1 : 0);
        // A flow that shows the step is still running at this point; one that skips it has already
        // ended.
        EXPECT_EQ(delegate->finished, row.showsStep ? 0 : 1);
        if (row.showsStep) {
            EXPECT_TRUE(driver.findText("Job alerts"));
            shortlist.navigation.send(kestrova::ShortlistFlows::Navigation::finish());
            driver.settle();
            EXPECT_EQ(delegate->finished, 1);
        }
    }
}

TEST_F(CriteriaFlowTest, TheSubscriptionStepOpensTheShortlistFlowsAndEndsWithoutThem) {
    auto student = signInAs(criteriatest::kCriteriaEmail);
    // One missing flag makes the subscription step due, which both parts of this test need.
    student.isShortlistOptin = false;
    {
        // Without the shortlist subsystem the step is passed as if finished.
        showRoot();
        auto flow = startFlow(SearchCriteriaCoordinator::NavigationType::update);
        flow->beginningDateDidFinish(student);
        driver.settle();
        EXPECT_EQ(delegate->finished, 1);
        EXPECT_EQ(nav->viewControllers().size(), 1u);
    }
    // Installed after the first part, which needs the shortlist flows to be absent.
    FakeShortlist shortlist;
    delegate->finished = 0;
    showRoot();
    auto flow = startFlow(SearchCriteriaCoordinator::NavigationType::update);
    flow->beginningDateDidFinish(student);
    driver.settle();
    shortlist.navigation.send(kestrova::ShortlistFlows::Navigation::shortlistEnabled());
    // Checked right after sending, without settling: the flow makes and starts the child while it
    // receives the value.
    ASSERT_TRUE(shortlist.enabled && shortlist.enabled->started);
    EXPECT_EQ(flow->childCoordinators.size(), 1u);
    // Clearing the delegate makes the check below meaningful: the flow has to set itself again
    // when the child ends, or it would no longer hear of screens being left.
    nav->delegate = std::weak_ptr<ui::UINavigationControllerDelegate>();  // the child took it
    shortlist.enabledDone(*shortlist.enabled);
    EXPECT_TRUE(flow->childCoordinators.empty());
    // The flow is converted to its delegate base first, so that two addresses of the same type are
    // compared.
    EXPECT_EQ(nav->delegate.lock().get(), static_cast<ui::UINavigationControllerDelegate*>(flow.get()));
    EXPECT_TRUE(driver.findText("Job alerts")) << "the step stays on screen";
    EXPECT_EQ(delegate->finished, 0);

    shortlist.navigation.send(kestrova::ShortlistFlows::Navigation::shortlistOnboarding());
    ASSERT_TRUE(shortlist.onboarding && shortlist.onboarding->started);
    // Unlike the end of the other child, which returned to the step, the end of this one finishes
    // the whole flow.
    shortlist.onboardingDone(*shortlist.onboarding, false);
    driver.settle();
    EXPECT_TRUE(flow->childCoordinators.empty());
    EXPECT_EQ(delegate->finished, 1);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

TEST_F(CriteriaFlowTest, TheSearchCriteriaActionOpensTheFlowThroughTheProfileAreaAndItEndsOnTheTabs) {
    signInAs(criteriatest::kCriteriaEmail);
    // As the app coordinator has them before any flow starts.
    kestrova::installAppSeams();
    auto main = kestrova::MainCoordinator::make(nav, window, kestrova::HomeViewContainerViewModel::TabIndex::home);
    main->start();
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    driver.settle();
    // The source differs from the one startFlow uses, so finding it on the flow below shows that
    // it was carried through the router and the profile area.
    env().router->navigate(kestrova::NavigationAction::searchCriteria(SearchCriteriaCompletionSource::emptySaved));
    ASSERT_TRUE(waitUntil([&] { return driver.exists("contract_type_item"); }));
    // The profile area takes the action, without showing its page, and starts the flow over the tabs.
    ASSERT_EQ(main->childCoordinators.size(), 1u);
    auto area = main->firstChild<kestrova::ProfileCoordinator>();
    ASSERT_TRUE(area);
    auto flow = area->firstChild<SearchCriteriaCoordinator>();
    ASSERT_TRUE(flow);
    // The tabs and the contract types; a page of the profile area would make it three.
    EXPECT_EQ(nav->viewControllers().size(), 2u);
    EXPECT_EQ(flow->navigationType, SearchCriteriaCoordinator::NavigationType::update);
    EXPECT_EQ(flow->source, SearchCriteriaCompletionSource::emptySaved);
    driver.back();
    // Ending the flow also ends the profile area that was opened for it, so nothing is left under
    // the main coordinator.
    EXPECT_TRUE(main->childCoordinators.empty());
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

// The contract type's answer is lost after the server stored it: the same save is sent again and
// answered, so the flow goes on as on its answer, with no refusal and nothing to read back; the
// server holds the type once, and the step opened again shows it ticked.
TEST_F(CriteriaFlowTest, AStepWhoseAnswerWasLostAfterTheServerSavedItGoesOnAsSaved) {
    signInAs(criteriatest::kCriteriaEmail);
    showRoot();
    const auto path = criteriatest::rpcPath("SetSearchCriteria");
    const auto readPath = criteriatest::rpcPath("GetProfile");
    auto first = startFlow(SearchCriteriaCoordinator::NavigationType::update);
    ASSERT_TRUE(waitUntil([&] { return driver.findText("Internship").has_value(); }));
    // Signing in and opening the flow may already have read the profile, so the later check
    // compares with this number rather than with zero.
    const auto readsBefore = platform.server().requests(readPath).size();
    platform.server().injectFault({.path = path, .actsAfterCut = true});
    tapText("Internship");
    tapId("next_step_button_title");
    // The app's clock stands still until the test moves it: the second try leaves after this.
    ASSERT_TRUE(platform.server().waitForAnswers(path, 1, std::chrono::seconds(30))) << "the server acted on the first";
    // Moves the app's clock on while waiting, which lets the second try leave. The wait above
    // comes first, so the server has stored the first send before it is repeated.
    ASSERT_TRUE(waitThroughTries([&] { return driver.exists("job_category_item"); })) << "the flow goes on";
    EXPECT_NE(driver.topLayer().message, kRefusedCriteria);
    EXPECT_FALSE(driver.findText("Something went wrong. Please try again."));
    ASSERT_EQ(sessionProfile().searchCriteria.contractTypes.size(), 1u);
    EXPECT_EQ(sessionProfile().searchCriteria.contractTypes[0].key, "internship");

    // The cut send is handled on its own thread, and logged once it is.
    ASSERT_TRUE(platform.server().waitForAnswers(path, 2, std::chrono::seconds(30))) << "both sends were handled";
    const auto sent = platform.server().requests(path);
    ASSERT_EQ(sent.size(), 2u) << "sent again once, the second send answered";
    EXPECT_EQ(sent[0].body, sent[1].body) << "the same save";
    // Counted over both entries instead of reading one by its index, since the cut send is logged
    // from its own thread and may come first or second.
    EXPECT_EQ(std::count_if(sent.begin(), sent.end(), [](const auto& request) { return request.status == 200; }), 1)
        << "one send answered, the other cut";
    EXPECT_EQ(platform.server().requests(readPath).size(), readsBefore) << "an answered save is not read back";
    // This is itself a read of the profile, so it has to come after the comparison of the read
    // counts.
    const auto held = testsupport::awaitOnMainQueue(env().services->userProfile.getProfile(), mainQueue);
    ASSERT_TRUE(held);
    ASSERT_EQ(held->searchCriteria.contractTypes.size(), 1u) << "what the server holds";
    EXPECT_EQ(held->searchCriteria.contractTypes[0].key, "internship");

    // The flow stands on the job categories, so the first back shows the contract types and the
    // second leaves the flow.
    driver.back();
    driver.back();
    ASSERT_TRUE(first->hasEnded());
    auto again = startFlow(SearchCriteriaCoordinator::NavigationType::update);
    ASSERT_TRUE(waitUntil([&] { return driver.findText("Internship").has_value(); }));
    EXPECT_TRUE(driver.get("Internship").isSelected()) << "the step shows what the server holds";
}
