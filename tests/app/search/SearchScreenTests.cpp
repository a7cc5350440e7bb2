// The search tab as a person uses it, through the driver, against the local server: typing, the
// count row and its sort menu, the filters sheet and a filter screen, the place search.
#include <gtest/gtest.h>

#include "app/jobs/JobAdSaveManager.h"
#include "app/search/SearchView.h"
#include "app/search/SearchViewModel.h"
#include "platform/lumaform/HostingScreenController.h"
#include "tests/app/search/SearchTestSupport.h"
#include "tests/support/HeldAnswer.h"

using namespace kestrova;
using testsupport::HeldAnswer;

namespace {

class SearchScreenTest : public searchtest::SearchTest {
protected:
    SearchScreenTest() {
        signIn();
        platform.server().clearRequestLog();
        model = SearchViewModel::make(std::make_shared<JobAdSaveManager>());
        show(lumaform::HostingScreenController::make(views::Node(SearchViewContainer{}).environmentObject(model)));
    }
    // The filter button reads its badge, the number of selected filters.
    std::string badge() { return driver.get("search_main_advanced_search_button_title").text(); }
    // The text of the filters list's row of a kind: its title, its selection, its count.
    std::string row(const std::string& title) {
        for (const auto& element : driver.interactiveElements())
            if (element.text().rfind(title, 0) == 0) return element.text();
        return "";
    }
    std::size_t catalogueRequests() { return platform.server().requests(searchtest::v2("GetJobSearchFilters")).size(); }
    std::size_t searches() { return platform.server().requests(searchtest::v1("SearchJobAd")).size(); }
    // The pause after a change, then its search's answer on screen.
    bool searched(std::size_t before) {
        pass(0.3);
        return waitUntil([&] { return searches() > before && model->state->kind != SearchViewModel::State::Kind::loading; });
    }

    std::shared_ptr<SearchViewModel> model;
};

}  // namespace

TEST_F(SearchScreenTest, TypeSortFilterAndReset) {
    EXPECT_TRUE(driver.exists("main_search_view_container"));
    EXPECT_TRUE(driver.exists("main_search_view_number_of_result")) << "the placeholder count row while loading";
    ASSERT_TRUE(waitUntil([&] { return model->store->searchCriterias->selectedFiltersNumber() > 0; }));
    ASSERT_TRUE(searched(0));
    EXPECT_EQ(badge(), std::to_string(model->store->searchCriterias->selectedFiltersNumber()));
    const auto first = bodies(searchtest::v1("SearchJobAd")).back();
    EXPECT_EQ(first["contract_types"], nlohmann::json::array({"INTERNSHIP"})) << "the student's saved criteria";
    EXPECT_EQ(first["locales"], nlohmann::json::array({"fr", "en", "es"}));

    // Reset from the filters sheet, then type: the count row and its sort menu.
    driver.tap(driver.get("search_main_advanced_search_button_title"));
    ASSERT_TRUE(driver.exists("reset_button_title"));
    EXPECT_EQ(row("Contract type"), "Contract type Internship 1");
    auto before = searches();
    driver.tap(driver.get("reset_button_title"));
    EXPECT_FALSE(driver.get("reset_button_title").isEnabled());
    driver.tap(driver.get("search_filters_list_see_results_button_title"));
    EXPECT_FALSE(driver.exists("reset_button_title"));
    EXPECT_FALSE(model->searchBarFilter->selectedFilters.get());
    EXPECT_EQ(badge(), "Filters") << "no count: the button reads its label, not its icon";
    ASSERT_TRUE(searched(before));

    before = searches();
    driver.type(driver.get("main_search_view_search_field"), "data");
    EXPECT_EQ(model->store->searchCriterias->searchText, "data");
    ASSERT_TRUE(searched(before));
    EXPECT_EQ(bodies(searchtest::v1("SearchJobAd")).back()["query"], "data");
    ASSERT_TRUE(driver.findText("Most recent"));
    before = searches();
    driver.tap(*driver.findText("Most recent"));
    ASSERT_TRUE(searched(before));
    EXPECT_EQ(bodies(searchtest::v1("SearchJobAd")).back()["sort"], nlohmann::json({{"first_activated_at", 1}}));

    // Editing swapped the filter button for cancel; cancel ends editing and keeps the text.
    EXPECT_FALSE(driver.exists("search_main_advanced_search_button_title"));
    driver.tap(driver.get("main_search_cancel_search_button"));
    EXPECT_FALSE(driver.exists("main_search_cancel_search_button"));
    EXPECT_EQ(model->store->searchCriterias->searchText, "data");

    // A contract type from the filters sheet: no new catalogue request while it is stored.
    const auto catalogues = catalogueRequests();
    driver.tap(driver.get("search_main_advanced_search_button_title"));
    driver.tap(*driver.findText("Contract type"));
    ASSERT_TRUE(waitUntil([&] { return driver.exists("cell_item"); }));
    EXPECT_EQ(catalogueRequests(), catalogues);
    EXPECT_FALSE(driver.get("confirm_button_title").isEnabled());
    ASSERT_TRUE(driver.findText("Graduate programme"));
    driver.tap(*driver.findText("Graduate programme"));
    EXPECT_TRUE(driver.get("confirm_button_title").isEnabled());
    before = searches();
    driver.tap(driver.get("confirm_button_title"));
    EXPECT_FALSE(driver.exists("cell_item")) << "the confirmed screen closes";
    EXPECT_EQ(row("Contract type"), "Contract type Graduate programme 1");
    driver.tap(driver.get("search_filters_list_see_results_button_title"));
    ASSERT_TRUE(searched(before));
    EXPECT_EQ(bodies(searchtest::v1("SearchJobAd")).back()["contract_types"], nlohmann::json::array({"GRADUATE_PROGRAM"}));
    EXPECT_EQ(badge(), "1");

    // Nothing found, then the reset brings results back.
    before = searches();
    driver.clear(driver.get("main_search_view_search_field"));
    driver.type(driver.get("main_search_view_search_field"), "zzzz-nothing");
    driver.tap(driver.get("main_search_cancel_search_button"));
    ASSERT_TRUE(searched(before));
    EXPECT_TRUE(driver.exists("main_search_empty_title"));
    EXPECT_FALSE(driver.exists("main_search_view_number_of_result"));
}

// The saved criteria's search is still on its way when the place is confirmed, and the server
// answers it last: the log holds the searches in the order of their answers, and the screen shows
// the place's results only.
TEST_F(SearchScreenTest, APlaceFoundThroughThePlaceSearch) {
    HeldAnswer savedSearch(platform.server(), {.path = searchtest::v1("SearchJobAd")});
    ASSERT_TRUE(waitUntil([&] { return model->store->searchCriterias->selectedFiltersNumber() > 0; }));
    driver.tap(driver.get("search_main_advanced_search_button_title"));
    driver.tap(*driver.findText("Location"));
    ASSERT_TRUE(waitUntil([&] { return driver.exists("add_new_location_button_title"); }));
    ASSERT_TRUE(driver.findText("Lyon, France"));
    driver.tap(driver.get("add_new_location_button_title"));
    ASSERT_TRUE(driver.exists("search_field"));
    driver.type(driver.get("search_field"), "Munich");
    pass(0.3);
    ASSERT_TRUE(waitUntil([&] { return driver.exists("search_location_item"); }));
    EXPECT_EQ(platform.server().requests("/kestrova.mobile.v2/MobileService/LocationAutocomplete").size(), 1u);
    ASSERT_TRUE(waitUntil([&] { return savedSearch.isHeld(); })) << "the pause also let the saved criteria's search go";
    driver.tap(driver.get("search_location_item"));
    ASSERT_TRUE(waitUntil([&] { return !driver.exists("search_field"); }));
    ASSERT_TRUE(driver.findText("Munich, Germany"));
    driver.tap(driver.get("confirm_button_title"));
    ASSERT_TRUE(waitUntil([&] { return driver.exists("reset_button_title"); }));
    driver.tap(driver.get("search_filters_list_see_results_button_title"));
    pass(0.3);
    ASSERT_TRUE(waitUntil([&] { return searches() == 1u && model->state->kind != SearchViewModel::State::Kind::loading; }));
    const auto placed = bodies(searchtest::v1("SearchJobAd")).front();
    ASSERT_EQ(placed["locations"].size(), 2u);
    EXPECT_EQ(placed["locations"][1], "Germany::Bavaria::Upper Bavaria::Munich");
    EXPECT_NE(model->state->kind, SearchViewModel::State::Kind::error);

    std::size_t stateChanges = 0;
    auto watch = model->state.publisher().dropFirst().sink([&](const SearchViewModel::State&) { ++stateChanges; });
    ASSERT_TRUE(savedSearch.release());
    ASSERT_TRUE(waitUntil([&] { return searches() == 2u; }));
    EXPECT_EQ(bodies(searchtest::v1("SearchJobAd")).back()["locations"].size(), 1u) << "the saved criteria's, answered last";
    // Its answer, were it delivered, would reach the main queue within this second.
    EXPECT_FALSE(mainQueue.runUntil([&] { return stateChanges > 0; }, 1.0)) << "the earlier search's answer reached the screen";
}

namespace {

class SearchFilterScreensTest : public SearchScreenTest {
protected:
    SearchFilterScreensTest() {
        EXPECT_TRUE(waitUntil([&] { return model->store->searchCriterias->selectedFiltersNumber() > 0; }));
        driver.tap(driver.get("search_main_advanced_search_button_title"));
        EXPECT_TRUE(driver.exists("reset_button_title"));
    }
    std::vector<std::string> screenViews() const {
        std::vector<std::string> names;
        for (const auto& event : tracking->named("screen_viewed")) names.push_back(std::get<std::string>(event.data.at("screen_name")));
        return names;
    }
    void tapText(const std::string& text) {
        const auto found = driver.findText(text);
        ASSERT_TRUE(found) << text << "\n" << driver.screenText();
        driver.tap(*found);
    }
    // The edit screen of the saved place, opened from the location filter.
    void editSavedPlace() {
        ASSERT_TRUE(waitUntil([&] { return driver.exists("add_new_location_button_title"); }));
        tapText("Lyon, France");
        ASSERT_TRUE(driver.exists("delete_location_button_title"));
    }
    bool showsEditScreenWithItsBar() const {
        const auto text = driver.screenText();
        return driver.exists("delete_location_button_title") && text.find("Change the location") != std::string::npos &&
               text.find("< Back") != std::string::npos;
    }
    void searchMunich() {
        driver.tap(driver.get("location_item"));
        ASSERT_TRUE(driver.exists("search_field"));
        driver.type(driver.get("search_field"), "Munich");
        pass(0.3);
        ASSERT_TRUE(waitUntil([&] { return driver.exists("search_location_item"); }));
    }
};

}  // namespace

// The place search over the edit screen hides the bar; cancelled, failed or answered, the screen
// under it has its title and back button again.
TEST_F(SearchFilterScreensTest, TheEditPlaceScreenHasItsBarWhicheverWayThePlaceSearchIsLeft) {
    tapText("Location");
    editSavedPlace();
    EXPECT_TRUE(showsEditScreenWithItsBar());

    driver.tap(driver.get("location_item"));
    ASSERT_TRUE(driver.exists("search_field"));
    EXPECT_EQ(driver.screenText().find("< Back"), std::string::npos) << "the place search has no bar";
    driver.tap(driver.get("button_cancel_title"));
    ASSERT_TRUE(showsEditScreenWithItsBar()) << "cancelled\n" << driver.screenText();
    driver.back();
    editSavedPlace();

    searchMunich();
    platform.server().injectFault({.path = "/kestrova.mobile.v2/MobileService/LocationDetail", .status = 500});
    driver.tap(driver.get("search_location_item"));
    ASSERT_TRUE(waitUntil([&] { return driver.exists("locations_error_alert_banner"); }));
    ASSERT_TRUE(showsEditScreenWithItsBar()) << "the look-up failed\n" << driver.screenText();
    driver.back();
    editSavedPlace();

    // Another place replaces the saved one, and the search asks for it.
    searchMunich();
    driver.tap(driver.get("search_location_item"));
    ASSERT_TRUE(waitUntil([&] { return driver.findText("Munich, Germany").has_value(); }));
    EXPECT_FALSE(driver.findText("Lyon, France"));
    const auto before = searches();
    driver.tap(driver.get("confirm_button_title"));
    driver.tap(driver.get("search_filters_list_see_results_button_title"));
    ASSERT_TRUE(searched(before));
    EXPECT_EQ(bodies(searchtest::v1("SearchJobAd")).back()["locations"],
              nlohmann::json::array({"Germany::Bavaria::Upper Bavaria::Munich"}));
}

// A list filter and a category filter as a person uses them, and the screen views of the tab and
// of the filters list (again each time the list shows after a filter screen).
TEST_F(SearchFilterScreensTest, AListAndACategoryFilterTickConfirmAndSearch) {
    EXPECT_EQ(screenViews(), (std::vector<std::string>{"search", "filters"}));

    tapText("Language of the offer");
    ASSERT_TRUE(waitUntil([&] { return driver.exists("cell_item"); }));
    EXPECT_FALSE(driver.get("confirm_button_title").isEnabled()) << "nothing changed yet";
    tapText("French (0)");
    tapText("German (0)");
    EXPECT_TRUE(driver.get("confirm_button_title").isEnabled());
    driver.tap(driver.get("confirm_button_title"));
    EXPECT_FALSE(driver.exists("cell_item")) << "the confirmed screen closes";
    std::vector<std::string> languages;
    for (const auto& language : model->store->searchCriterias->languages) languages.push_back(language.name);
    EXPECT_EQ(languages.size(), 3u);
    EXPECT_NE(std::find(languages.begin(), languages.end(), "German"), languages.end());
    EXPECT_EQ(std::find(languages.begin(), languages.end(), "French"), languages.end());
    EXPECT_EQ(screenViews(), (std::vector<std::string>{"search", "filters", "filters"}));

    // A group of the job categories: Select all in its sheet, Done, then Confirm.
    tapText("Job category");
    ASSERT_TRUE(waitUntil([&] { return driver.exists("cell_item"); }));
    tapText("Engineering (0)");
    tapText("Select all");
    tapText("Done");
    EXPECT_FALSE(driver.findText("Select all")) << "Done closes the sheet";
    EXPECT_TRUE(driver.get("confirm_button_title").isEnabled());
    driver.tap(driver.get("confirm_button_title"));
    EXPECT_FALSE(driver.exists("cell_item"));
    const auto categories = model->store->searchCriterias->positionCategories.size();
    EXPECT_EQ(categories, 4u) << "the saved category and the three of the group";

    const auto before = searches();
    driver.tap(driver.get("search_filters_list_see_results_button_title"));
    ASSERT_TRUE(searched(before));
    const auto sent = bodies(searchtest::v1("SearchJobAd")).back();
    EXPECT_EQ(sent["position_categories"].size(), categories);
    EXPECT_EQ(sent["locales"].size(), 3u);
    EXPECT_EQ(screenViews().front(), "search");
}
