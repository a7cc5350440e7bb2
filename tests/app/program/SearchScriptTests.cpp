// The search tab through the built program: the saved criteria, a text, the order, a contract
// type, nothing found, a reset, the next page and a result's details; and a place found through
// the place search.
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/foundation/Calendar.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/TimeZone.h"
#include "tests/app/program/PlatformCalls.h"
#include "tests/app/program/ProgramRun.h"
#include "tests/support/PlatformServerFixture.h"

namespace {

using nlohmann::json;
using programtest::ProgramRun;
using programtest::runProgram;
using programtest::script;

using programtest::kSearch;
constexpr const char* kCatalogue = "/kestrova.mobile.v2/MobileService/GetJobSearchFilters";

class SearchScriptTest : public testsupport::PlatformServerTest {
protected:
    std::vector<json> searches() {
        std::vector<json> found;
        for (const auto& request : platform.server().requests(kSearch)) found.push_back(json::parse(request.body));
        return found;
    }
};

TEST_F(SearchScriptTest, AStudentSearchesFiltersAndPagesFromTheSearchTab) {
    const ProgramRun run = runProgram({"--script", script("search.txt")});
    ASSERT_EQ(run.status, 0) << run.output;
    const auto sent = searches();
    ASSERT_GE(sent.size(), 8u) << run.output;

    // The tab started from the student's saved criteria.
    const auto saved = std::find_if(sent.begin(), sent.end(), [](const json& body) { return !body["contract_types"].empty(); });
    ASSERT_NE(saved, sent.end()) << run.output;
    EXPECT_EQ((*saved)["contract_types"], json::array({"INTERNSHIP"}));
    EXPECT_EQ((*saved)["locales"], json::array({"fr", "en", "es"}));
    EXPECT_EQ((*saved)["locations"].size(), 1u);
    EXPECT_EQ((*saved)["position_categories"], json::array({"A0000000-0000-4000-8000-000000000011"}));
    // It finds offers: her first screen of results lists them.
    const auto results = programtest::printedAfter(run, "screen", run.output.find("> wait-for \"Trainee Digital marketing\" 30"));
    EXPECT_EQ(results.find("No job offer matches your search"), std::string::npos) << results;
    EXPECT_NE(results.find("Trainee Digital marketing"), std::string::npos) << results;

    // The text with the most recent first, then the contract type, then nothing found.
    const auto has = [&](const std::function<bool(const json&)>& test) { return std::any_of(sent.begin(), sent.end(), test); };
    EXPECT_TRUE(has([](const json& b) { return b["query"] == "data" && b.contains("sort"); })) << run.output;
    EXPECT_TRUE(has([](const json& b) { return b["query"] == "data" && b["contract_types"] == json::array({"GRADUATE_PROGRAM"}); }));
    EXPECT_TRUE(has([](const json& b) { return b["query"] == "zzzz"; }));
    EXPECT_NE(run.output.find("No job offer matches your search"), std::string::npos);

    // The sort in use and the chosen contract type show; the icon buttons read in words.
    const auto sorted = programtest::printedAfter(run, "tap \"Most recent\"");
    EXPECT_NE(sorted.find("(Sort v)\n"), std::string::npos) << sorted;
    EXPECT_NE(sorted.find("(Most relevant)\n"), std::string::npos) << sorted;
    EXPECT_NE(sorted.find("(Most recent) [selected]\n"), std::string::npos) << sorted;
    const auto contracts = programtest::printedAfter(run, "tap \"Graduate programme\"");
    const auto row = contracts.find("(Graduate programme (");  // with its number of offers
    ASSERT_NE(row, std::string::npos) << contracts;
    const auto line = contracts.substr(row, contracts.find('\n', row) - row);
    EXPECT_EQ(line.substr(line.size() - 12), ") [selected]") << contracts;
    EXPECT_NE(run.output.find("(Filters ("), std::string::npos) << "the filter button with its count";
    for (const char* leftover : {"lumaform.", "sort_enabled", "sort_disabled", "search main advanced search button title"})
        EXPECT_EQ(run.output.find(leftover), std::string::npos) << leftover;

    // The catalogue came once: the contract filter read the stored one.
    EXPECT_EQ(platform.server().requests(kCatalogue).size(), 1u);

    // After the reset: the whole catalogue, and its next page. (A reset sends one search; when the
    // catalogue lands after the first pause, the empty criteria were also searched before the saved
    // ones, so the page's place in the log is not fixed; the script waits for it.)
    const auto page = std::find_if(sent.begin(), sent.end(), [](const json& b) { return b.contains("page_token"); });
    ASSERT_NE(page, sent.end()) << run.output;
    EXPECT_EQ((*page)["query"], "");
    EXPECT_TRUE((*page)["contract_types"].empty());

    // Back from the details on the same list, where it was left: no search ran again (the last one
    // is the next page), and the rows are there, not placeholders.
    const auto last = programtest::lastScreen(run);
    EXPECT_EQ(last.find("[redacted]"), std::string::npos) << last;
    EXPECT_NE(last.find("Search"), std::string::npos) << last;
}

// Reload after a failed search sends that search again, byte for byte: without a text, no order.
// The search tab was opened at Lyon; her school is Bordeaux when she searches again: the search
// carries Bordeaux's schools, as the filters sheet's title says.
TEST_F(SearchScriptTest, ASearchAfterTheSchoolChangedCarriesTheNewSchool) {
    const ProgramRun run = runProgram({"--script", script("search-after-school-change.txt")});
    ASSERT_EQ(run.status, 0) << run.output;
    const auto sent = searches();
    ASSERT_GE(sent.size(), 2u) << run.output;
    EXPECT_NE(sent.front()["school_ids"].dump().find("universite-de-lyon"), std::string::npos) << sent.front().dump();
    const auto& last = sent.back();
    EXPECT_EQ(last["query"], "data") << last.dump();
    EXPECT_NE(last["school_ids"].dump().find("universite-de-bordeaux"), std::string::npos) << last.dump();
    EXPECT_EQ(last.dump().find("universite-de-lyon"), std::string::npos) << "nothing of Lyon is sent: " << last.dump();
    EXPECT_NE(programtest::lastScreen(run).find("Université de Bordeaux"), std::string::npos) << programtest::lastScreen(run);
}

TEST_F(SearchScriptTest, ReloadSendsTheSearchThatFailed) {
    const ProgramRun run = runProgram({"--script", script("search-retry.txt")});
    ASSERT_EQ(run.status, 0) << run.output;
    const auto requests = platform.server().requests(kSearch);
    const auto failed = std::find_if(requests.begin(), requests.end(), [](const auto& r) { return r.status == 500; });
    ASSERT_NE(failed, requests.end()) << run.output;
    ASSERT_NE(failed + 1, requests.end()) << "Reload searched again\n" << run.output;
    const auto failedBody = json::parse(failed->body);
    EXPECT_EQ(failedBody["query"], "");
    EXPECT_FALSE(failedBody.contains("sort"));
    EXPECT_EQ(json::parse((failed + 1)->body), failedBody);
    EXPECT_EQ((failed + 1)->status, 200);
    for (const auto& body : searches()) {
        EXPECT_FALSE(body["query"] == "" && body.contains("sort")) << "a search without a text is never sorted by date: " << body;
    }
}

// The edit screen of a saved place comes back with its bar however the place search is left.
TEST_F(SearchScriptTest, TheEditPlaceScreenKeepsItsBarAfterThePlaceSearch) {
    const ProgramRun run = runProgram({"--script", script("search-edit-place.txt")});
    ASSERT_EQ(run.status, 0) << run.output;  // every "back" found its button
    std::vector<std::string> screens;
    for (std::size_t at = run.output.find("> screen"); at != std::string::npos; at = run.output.find("> screen", at + 1)) {
        screens.push_back(run.output.substr(at, run.output.find("> ", at + 2) - at));
    }
    ASSERT_EQ(screens.size(), 5u) << run.output;
    for (const auto index : {0, 2, 3}) {
        EXPECT_NE(screens[index].find("Change the location"), std::string::npos) << "the edit screen's title\n" << screens[index];
    }
    EXPECT_EQ(screens[1].find("Change the location"), std::string::npos) << "the place search has no bar\n" << screens[1];
    EXPECT_NE(screens[3].find("Something went wrong. Please try again."), std::string::npos) << screens[3];
    // The location sheet, over the saved search's offers in Lyon.
    const auto sheet = screens[4].find("=== sheet ===");
    ASSERT_NE(sheet, std::string::npos) << screens[4];
    EXPECT_NE(screens[4].find("Munich, Germany", sheet), std::string::npos) << screens[4];
    EXPECT_EQ(screens[4].find("Lyon, France", sheet), std::string::npos) << "the edited place is replaced\n" << screens[4];
}

TEST_F(SearchScriptTest, APlaceFoundThroughThePlaceSearchNarrowsTheSearch) {
    const ProgramRun run = runProgram({"--script", script("search-place.txt")});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(platform.server().requests("/kestrova.mobile.v2/MobileService/LocationDetail").size(), 1u) << run.output;
    const auto sent = searches();
    // Each search goes on its own connection, so the reset's search, sent first, may reach the
    // server after the place's one: the place's search is looked for, not expected last.
    const auto withPlace = std::find_if(sent.begin(), sent.end(), [](const json& body) {
        return body["locations"] == json::array({"Germany::Bavaria::Upper Bavaria::Munich"});
    });
    EXPECT_NE(withPlace, sent.end()) << run.output;
    const auto last = programtest::lastScreen(run);
    EXPECT_NE(last.find("Munich, Germany"), std::string::npos) << last;
}

}  // namespace

namespace {

TEST_F(SearchScriptTest, TheCriteriaLocationsStepAddsAPlaceThroughThePlaceSearch) {
    // The feed's own pre-prompt would show over the place search when the script's clock runs.
    programtest::promptAfterTheFirstJobDetailsForEveryone(platform.server());
    const ProgramRun run = runProgram({"--script", script("criteria-place.txt")});
    ASSERT_EQ(run.status, 0) << run.output;
    std::vector<json> saves;
    for (const auto& request : platform.server().requests("/kestrova.mobile.v1/MobileService/SetSearchCriteria"))
        saves.push_back(json::parse(request.body));
    ASSERT_FALSE(saves.empty()) << run.output;
    const auto& locations = saves.back()["locations"];
    ASSERT_EQ(locations.size(), 3u) << run.output;
    EXPECT_EQ(locations[2]["city"], "Nantes");
    EXPECT_EQ(locations[2]["sub_state"], "Loire-Atlantique") << "the place as the place service gave it";
    EXPECT_EQ(run.output.find("not available"), std::string::npos);
}

}  // namespace

namespace {

// The environment's TZ for the program this test starts, restored after.
class ProgramZone {
public:
    explicit ProgramZone(const char* zone) {
        if (const char* value = std::getenv("TZ")) previous_ = value;
        ::setenv("TZ", zone, 1);
    }
    ~ProgramZone() {
        if (previous_) ::setenv("TZ", previous_->c_str(), 1);
        else ::unsetenv("TZ");
    }
    ProgramZone(const ProgramZone&) = delete;
    ProgramZone& operator=(const ProgramZone&) = delete;

private:
    std::optional<std::string> previous_;
};

// "January 2027" for the Paris month `offset` months after now's.
std::vector<std::string> parisMonthsFromNow(int count) {
    const foundation::TimeZone paris = *foundation::TimeZone::fromIdentifier("Europe/Paris");
    const foundation::Calendar calendar(foundation::Calendar::Identifier::gregorian, paris);
    foundation::DateFormatter formatter;
    formatter.setLocale(foundation::Locale("en_US"));
    formatter.setTimeZone(paris);
    formatter.setDateFormat("MMMM yyyy");
    std::vector<std::string> months;
    const auto now = foundation::Date::now();
    for (int offset = 0; offset < count; ++offset) months.push_back(formatter.string(*calendar.dateByAdding(foundation::CalendarComponent::month, offset, now)));
    return months;
}

// The catalogue's months begin at midnight in Paris, the evening before in UTC: a program running
// in UTC still lists the next fourteen Paris months after "As soon as possible", and a month chosen
// there reads as that month on the filters list.
TEST_F(SearchScriptTest, TheStartDateMonthsAreTheParisMonthsInUtc) {
    const auto before = parisMonthsFromNow(15);
    ProgramZone zone("UTC");
    const ProgramRun run = runProgram({"--script", programtest::writeScript(platform.home(), "search-months-utc.txt", programtest::afterDemoSignIn({
        "wait-for bottom_navigation_jobs_item_search 30",
        "tap bottom_navigation_jobs_item_search",
        "tap search_main_advanced_search_button_title",
        "wait-for \"Contract type Internship\" 30",
        "tap \"Start date\"",
        "wait-for \"As soon as possible\" 30",
        "screen",
        "tap \"" + before[1] + "\"",
        "tap confirm_button_title",
        "wait-for reset_button_title 30",
        "screen",
        "quit",
    }))});
    if (parisMonthsFromNow(15) != before) GTEST_SKIP() << "a Paris month ended during the run";
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string months = programtest::printedAfter(run, "screen");
    std::size_t at = months.find("As soon as possible");
    ASSERT_NE(at, std::string::npos) << months;
    for (std::size_t offset = 1; offset < before.size(); ++offset) {
        const auto next = months.find("(" + before[offset] + " (", at);
        EXPECT_NE(next, std::string::npos) << before[offset] << "\n" << months;
        if (next != std::string::npos) at = next;
    }
    EXPECT_EQ(months.find("(" + before[0] + " ("), std::string::npos) << "the current month is not a start month\n" << months;
    const std::string filters = programtest::printedAfter(run, "screen", run.output.find("> tap confirm_button_title"));
    EXPECT_NE(filters.find(before[1]), std::string::npos) << filters;
    EXPECT_EQ(filters.find(before[0]), std::string::npos) << filters;
}

}  // namespace
