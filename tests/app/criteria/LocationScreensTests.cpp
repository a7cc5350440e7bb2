// The locations step and the edit-location screen, with a place search the test plays.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "UserProfileService/ProfileSettingForms.h"
#include "app/criteria/EditLocationView.h"
#include "app/criteria/LocationsView.h"
#include "platform/lumaform/HostingScreenController.h"
#include "platform/reactive/PassthroughSubject.h"
#include "tests/app/criteria/CriteriaTestSupport.h"
#include "tests/support/HeldAnswer.h"

using kestrova::GooglePlaceLocation;
using nlohmann::json;
using testsupport::HeldAnswer;

namespace {

// The arguments run city, sub-state, state, while the aggregate is filled as identifier, state,
// country, city, sub-state. They are all strings, so a swapped pair would compile and show up only
// as a failed comparison. The country is France for every place built here.
GooglePlaceLocation place(const char* id, const char* city, const char* subState, const char* state) {
    return GooglePlaceLocation{id, std::string(state), "France", std::string(city), std::string(subState)};
}
// The places of the seeded student, whole.
const GooglePlaceLocation kLyon = place("ChIJl4foalHq9EcR8CG75CqrCAQ", "Lyon", "Rhône", "Auvergne-Rhône-Alpes");
const GooglePlaceLocation kParis = place("ChIJD7fiBh9u5kcRYJSMaMOCCwQ", "Paris", "Paris", "Île-de-France");
const GooglePlaceLocation kNantes = place("ChIJt2BwZIrfmkcRmT5Cw3L2ZmA", "Nantes", "Loire-Atlantique", "Pays de la Loire");
// The same places as a place search may give them again: another identifier, other letter case.
const GooglePlaceLocation kLyonAgain = GooglePlaceLocation{"lyon-again", "AUVERGNE-RHÔNE-ALPES", "france", "LYON", "rhône"};
// The Î is a capital in kParis too, so folding plain ASCII letters is enough to match this one.
// kLyonAgain asks for more: its "RHÔNE" must match the ô in "Rhône".
const GooglePlaceLocation kParisAgain = GooglePlaceLocation{"paris-again", "ÎLE-DE-FRANCE", "FRANCE", "paris", "PARIS"};

// The place search of the job search, played by the test: each sheet answers through `choose`.
class FakePlaceSearch {
public:
    // The installed factory holds `this`, so it must not outlive this object; the destructor takes
    // it out again.
    FakePlaceSearch() {
        kestrova::installPlaceSearchSheetFactory([this] {
            auto sheet = std::make_shared<kestrova::PlaceSearchSheet>();
            answer = {};  // each sheet answers for itself
            // Taken after the reset, so that the sheet listens to the new subject. In the other
            // order it would keep the previous one and `choose` would not reach it.
            sheet->didChooseLocation = answer.eraseToAnyPublisher();
            sheet->content = [] { return views::TextVerbatim("Place search"); };
            ++opened;
            return sheet;
        });
    }
    ~FakePlaceSearch() { kestrova::installPlaceSearchSheetFactory(nullptr); }

    // A passthrough subject stores nothing, so a sheet must be open and listening before this is
    // called; an earlier choice is lost.
    void choose(const GooglePlaceLocation& location) { answer.send(location); }
    // A failure ends the subject, and no choice can follow it on the same sheet. The next sheet
    // can answer again because the factory gives it a fresh subject.
    void failLookup() { answer.send(reactive::Completion<kestrova::NewGooglePlaceServiceError>::failure(kestrova::NewGooglePlaceServiceError::unknown())); }

    reactive::PassthroughSubject<GooglePlaceLocation, kestrova::NewGooglePlaceServiceError> answer;
    int opened = 0;
};

// The JSON a place must have in a SetSearchCriteria request. A part the place lacks is left out
// rather than sent as null, so the comparisons with whole arrays also catch a stray key.
json wire(const GooglePlaceLocation& location) {
    json j = {{"location_google_place_id", location.locationGooglePlaceId}, {"country", location.country}};
    if (location.state) j["state"] = *location.state;
    if (location.city) j["city"] = *location.city;
    if (location.subState) j["sub_state"] = *location.subState;
    return j;
}

// The place search is a member, so its factory is in place before each test body runs and is
// removed before the base fixture is destroyed.
class LocationScreensTest : public criteriatest::CriteriaTest {
protected:
    LocationScreensTest() { signInAs(criteriatest::kCriteriaEmail); }

    // Saves the locations through the service, as another screen would, and publishes the answer.
    void saveLocations(const std::vector<GooglePlaceLocation>& locations) {
        // Starts from the session's criteria and replaces the locations only, so the other
        // criteria go back as they were.
        kestrova::SetSearchCriteriaForm form(sessionProfile().searchCriteria);
        form.locations = locations;
        const auto profile = testsupport::awaitOnMainQueue(env().services->userProfile.setSearchCriteria(form), mainQueue);
        // A failed assertion returns from this helper only: the test is marked as failed, but its
        // body carries on.
        ASSERT_TRUE(profile.has_value());
        publish(*profile);
        // Forgets the request made here, so that `bodies` gives only what the screen under test
        // sends.
        platform.server().clearRequestLog();
    }
    bool sheetShown() { return driver.findText("Place search").has_value(); }

    FakePlaceSearch search;
};

}  // namespace

TEST_F(LocationScreensTest, APlaceIsAddedOnceAndAFailureKeepsTheRows) {
    auto model = kestrova::LocationsViewModel::make(kestrova::SearchCriteriaCompletionSource::feedLocked);
    show(lumaform::HostingScreenController::make(views::Node(kestrova::LocationsViewContainer{}).environmentObject(model)));
    ASSERT_EQ(model->locationItems->size(), 2u);
    EXPECT_EQ(model->locationItems.get()[0].title, "Location 1");
    // A row shows the city and the country; the state and sub-state matter for matching but are
    // not displayed.
    EXPECT_EQ(model->locationItems.get()[1].value, "Paris, France");
    EXPECT_TRUE(driver.findText("Paris, France"));

    // A saved place found again, by its parts whatever its identifier and letter case: the sheet
    // closes, nothing is saved.
    for (const auto& again : {kParis, kParisAgain}) {
        driver.tap(driver.get("add_new_location_button_title"));
        ASSERT_TRUE(sheetShown());
        search.choose(again);
        // Nothing is expected to be sent, so there is no answer to wait for: the queue is settled
        // before checking that no request went out.
        driver.settle();
        EXPECT_FALSE(sheetShown()) << again.locationGooglePlaceId;
        EXPECT_TRUE(bodies("SetSearchCriteria").empty()) << again.locationGooglePlaceId;
    }

    // Another place: appended, every other criterion as saved.
    driver.tap(driver.get("add_new_location_button_title"));
    search.choose(kNantes);
    ASSERT_TRUE(waitUntil([&] { return driver.findText("Nantes, France").has_value(); }));
    EXPECT_FALSE(sheetShown());
    auto sent = bodies("SetSearchCriteria");
    ASSERT_EQ(sent.size(), 1u);
    // The whole list is sent, not just the addition: Lyon and Paris keep their order and Nantes
    // comes last.
    EXPECT_EQ(sent[0]["locations"], json::array({wire(kLyon), wire(kParis), wire(kNantes)}));
    EXPECT_EQ(sent[0]["contract_types"], json::array());
    EXPECT_EQ(sent[0]["experience_levels"], json::array({"student"}));
    EXPECT_EQ(model->locationItems.get()[2].title, "Location 3");
    // One event for three choices so far: the two repeats of Paris saved nothing and so count as
    // no addition.
    EXPECT_EQ(eventNames("search_criteria_added", "context"), std::vector<std::string>{"feed_locked"});

    // A failed save: the banner, the sheet closed, the rows as they were; a new search clears it.
    platform.server().injectFault({.path = criteriatest::rpcPath("SetSearchCriteria"), .status = 500});
    driver.tap(driver.get("add_new_location_button_title"));
    search.choose(place("ChIJgcpR9-gnVQ0RiXo5ewOGY3k", "Bordeaux", "Gironde", "Nouvelle-Aquitaine"));
    ASSERT_TRUE(waitUntil([&] { return driver.exists("locations_error_alert_banner"); }));
    EXPECT_FALSE(sheetShown());
    EXPECT_FALSE(driver.findText("Bordeaux, France"));
    driver.tap(driver.get("add_new_location_button_title"));
    // The sheet is still unanswered here, so it is opening the search that clears the banner, not
    // a later success.
    EXPECT_FALSE(driver.exists("locations_error_alert_banner"));
    search.failLookup();
    driver.settle();
    EXPECT_TRUE(driver.exists("locations_error_alert_banner")) << "a failed lookup shows the same banner";
    // Two repeats of Paris, then Nantes, Bordeaux and the failed lookup: 2 + 1 + 1 + 1 = 5.
    EXPECT_EQ(search.opened, 5);
}

TEST_F(LocationScreensTest, TheEditScreenReplacesOrDeletesTheEditedPlace) {
    struct Row {
        const char* name;
        std::optional<GooglePlaceLocation> chosen;  // none: the delete button
        std::optional<std::vector<GooglePlaceLocation>> saved;  // none: nothing sent
    };
    // Each row starts from Lyon and Paris, with Paris edited. Choosing Nantes drops Paris and
    // appends Nantes, giving Lyon, Nantes. Choosing Lyon drops Paris without listing Lyon twice,
    // and for kLyonAgain the saved Lyon is sent, with its own identifier and spelling.
    const std::vector<Row> rows{
        {"another place comes last", kNantes, std::vector{kLyon, kNantes}},
        {"the edited place itself", kParis, std::nullopt},
        {"the edited place found again", kParisAgain, std::nullopt},
        // The place was already saved: the edited one goes, as the screen shows the change made.
        {"a place already saved", kLyon, std::vector{kLyon}},
        {"a place already saved, found again", kLyonAgain, std::vector{kLyon}},
        {"deleted", std::nullopt, std::vector{kLyon}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Puts both places back, since the row before may have changed them. It must come before
        // the model is made, which takes the criteria as they are at that moment.
        saveLocations({kLyon, kParis});
        showRoot();
        auto model = kestrova::EditLocationViewModel::make(kParis, sessionProfile().searchCriteria);
        int finished = 0;
        auto watch = model->didFinish.sink([&](reactive::Unit) { ++finished; });
        nav->pushViewController(lumaform::HostingScreenController::make(views::Node(kestrova::EditLocationViewContainer{}).environmentObject(model)),
                                false);
        driver.settle();
        EXPECT_EQ(driver.get("location_to_edit_item").text(), "Paris, France");
        if (row.chosen) {
            driver.tap(driver.get("location_to_edit_item"));
            search.choose(*row.chosen);
        } else {
            driver.tap(driver.get("delete_location_button_title"));
        }
        // The screen finishes even when nothing is sent, so this one wait serves every row.
        ASSERT_TRUE(waitUntil([&] { return finished == 1; }));
        const auto sent = bodies("SetSearchCriteria");
        if (row.saved) {
            ASSERT_EQ(sent.size(), 1u);
            json expected = json::array();
            for (const auto& location : *row.saved) expected.push_back(wire(location));
            EXPECT_EQ(sent[0]["locations"], expected);
            // The session's profile must follow too, not just the request.
            EXPECT_EQ(sessionProfile().searchCriteria.locations.size(), row.saved->size());
        } else {
            EXPECT_TRUE(sent.empty());
        }
    }
}

TEST_F(LocationScreensTest, DeletingTheOnlyPlaceEmptiesTheLocationsStep) {
    saveLocations({kParis});
    auto locations = kestrova::LocationsViewModel::make(kestrova::SearchCriteriaCompletionSource::profile);
    show(lumaform::HostingScreenController::make(views::Node(kestrova::LocationsViewContainer{}).environmentObject(locations)));
    // The starting point for the last check: with one place the step can be left, with none it
    // can't.
    ASSERT_TRUE(driver.get("locations_next_step_button_title").isEnabled());

    auto model = kestrova::EditLocationViewModel::make(kParis, sessionProfile().searchCriteria);
    // Held, so that the deletion's wait shows.
    HeldAnswer failedDeletion(platform.server(), {.path = criteriatest::rpcPath("SetSearchCriteria"), .status = 500});
    nav->pushViewController(lumaform::HostingScreenController::make(views::Node(kestrova::EditLocationViewContainer{}).environmentObject(model)), false);
    driver.settle();
    driver.tap(driver.get("delete_location_button_title"));
    EXPECT_FALSE(driver.exists("delete_location_button_title")) << "no second deletion while one runs";
    ASSERT_TRUE(failedDeletion.release());
    ASSERT_TRUE(waitUntil([&] { return driver.exists("edit_location_error_alert_banner"); }));
    EXPECT_TRUE(driver.exists("delete_location_button_title"));

    // The refusal was spent on the first request, so this second try goes through.
    driver.tap(driver.get("delete_location_button_title"));
    // This is the model of the step underneath, which took no part in the deletion: the change has
    // to reach it from the edit screen's save.
    ASSERT_TRUE(waitUntil([&] { return locations->locationItems->empty(); }));
    EXPECT_EQ(bodies("SetSearchCriteria").back()["locations"], json::array());
    nav->popViewController(false);
    driver.settle();
    EXPECT_TRUE(driver.exists("location_search_placeholder"));
    EXPECT_FALSE(driver.get("locations_next_step_button_title").isEnabled());
}

TEST_F(LocationScreensTest, AnEmptyPlaceSearchIsAWiringFaultInTheLogNotASilentButton) {
    kestrova::installPlaceSearchSheetFactory(nullptr);
    auto model = kestrova::LocationsViewModel::make(kestrova::SearchCriteriaCompletionSource::onboarding);
    show(lumaform::HostingScreenController::make(views::Node(kestrova::LocationsViewContainer{}).environmentObject(model)));
    driver.tap(driver.get("add_new_location_button_title"));
    EXPECT_FALSE(sheetShown());
    std::vector<std::string> seams;
    for (const auto& entry : probe.logs->entries(logging::Level::error)) {
        // Other errors may be logged as well; only the wiring entries count, and exactly one seam
        // must be named.
        if (entry.label != "Wiring") continue;
        for (const auto& [key, value] : entry.metadata) {
            if (key == "seam") seams.push_back(value.description());
        }
    }
    EXPECT_EQ(seams, std::vector<std::string>{"place search"});
}

// Nantes is on its way when the student closes the place search: the step lists it, marked as
// being saved, until its answer; a refused Nantes leaves the rows, with the step's banner.
TEST_F(LocationScreensTest, APlaceOnItsWayIsListedUntilItsAnswer) {
    // Without a status the held answer is the server's normal one; with 500 it is a refusal.
    for (const std::optional<int> status : {std::optional<int>(), std::optional<int>(500)}) {
        SCOPED_TRACE(status ? "refused" : "saved");
        saveLocations({kLyon, kParis});
        auto model = kestrova::LocationsViewModel::make(kestrova::SearchCriteriaCompletionSource::profile);
        show(lumaform::HostingScreenController::make(views::Node(kestrova::LocationsViewContainer{}).environmentObject(model)));
        HeldAnswer nantes(platform.server(), {.path = criteriatest::rpcPath("SetSearchCriteria"), .status = status});
        driver.tap(driver.get("add_new_location_button_title"));
        search.choose(kNantes);
        // The save must have reached the server before the search is closed, or there would be no
        // place on its way to list.
        ASSERT_TRUE(nantes.waitUntilHeld());
        // Closed through the model, as the played sheet holds only a text and has no button to
        // tap.
        model->closeSearch();
        driver.settle();
        ASSERT_EQ(model->locationItems->size(), 3u) << "the step shows what the next save counts";
        EXPECT_EQ(model->locationItems.get()[2].value, "Nantes, France");
        EXPECT_TRUE(driver.findText("Being saved"));

        ASSERT_TRUE(nantes.release());
        // The mark goes away on success and on refusal alike, so both passes can wait for it.
        ASSERT_TRUE(waitUntil([&] { return !driver.findText("Being saved"); }));
        EXPECT_EQ(driver.findText("Nantes, France").has_value(), !status.has_value());
        EXPECT_EQ(driver.exists("locations_error_alert_banner"), status.has_value());
        // Both passes had three rows while the answer was held; a refusal takes Nantes out again,
        // leaving two.
        EXPECT_EQ(model->locationItems->size(), status ? 2u : 3u);
    }
}
