// Places and job categories of the job-search criteria as a seeded student meets them in the built
// program: a saved place found again is the same place on every road, and a category without
// sub-categories can be chosen.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/app/program/ProgramRun.h"
#include "tests/support/PlatformServerFixture.h"

namespace {

using nlohmann::json;
using programtest::occurrences;
using programtest::ProgramRun;
using programtest::runProgram;
using programtest::script;

constexpr const char* kSetSearchCriteria = "/kestrova.mobile.v1/MobileService/SetSearchCriteria";

class PlacesScriptTest : public testsupport::PlatformServerTest {
protected:
    std::vector<json> saves() {
        std::vector<json> bodies;
        for (const auto& request : platform.server().requests(kSetSearchCriteria)) bodies.push_back(json::parse(request.body));
        return bodies;
    }
};

// The saved Lyon and the Lyon of the place search are one place, in the search's location filter
// and on the criteria flow's locations step alike: listed once, and never saved a second time.
void expectLyonOnce(const ProgramRun& run, const std::vector<json>& saves) {
    ASSERT_EQ(run.status, 0) << run.output;
    // The top-most sheet, not the search results it covers, which name places too.
    auto last = programtest::lastScreen(run);
    if (const auto sheet = last.rfind("=== sheet ==="); sheet != std::string::npos) last = last.substr(sheet);
    EXPECT_EQ(occurrences(last, "Lyon, France"), 1u) << last;
    EXPECT_EQ(occurrences(last, "Paris, France"), 1u) << last;
    for (const auto& save : saves) EXPECT_EQ(save["locations"].size(), 2u) << save.dump();
}

TEST_F(PlacesScriptTest, ASavedPlaceFoundAgainInTheLocationFilterIsListedOnce) {
    // The feed's notification pre-prompt would otherwise come over the sheets these scripts read.
    programtest::promptAfterTheFirstJobDetailsForEveryone(platform.server());
    const ProgramRun run = runProgram({"--script", script("places-filter-lyon.txt")});
    expectLyonOnce(run, saves());
}

TEST_F(PlacesScriptTest, ASavedPlaceFoundAgainOnTheCriteriaLocationsStepIsListedOnce) {
    // The feed's notification pre-prompt would otherwise come over the sheets these scripts read.
    programtest::promptAfterTheFirstJobDetailsForEveryone(platform.server());
    const ProgramRun run = runProgram({"--script", script("places-criteria-lyon.txt")});
    expectLyonOnce(run, saves());
    EXPECT_EQ(saves().size(), 2u) << "the contract type and the job category only";
}

TEST_F(PlacesScriptTest, ACategoryWithoutSubCategoriesIsChosenAsItselfAndTheStudentGoesOn) {
    // The feed's notification pre-prompt would otherwise come over the sheets these scripts read.
    programtest::promptAfterTheFirstJobDetailsForEveryone(platform.server());
    // The catalogue as a platform may give it: a group with sub-categories and one without.
    const json catalogue = {
        {"position_categories",
         {{{"position_category_id", "a0000000-0000-4000-8000-000000000001"},
           {"name", "Marketing & Communication"},
           {"sub_categories", {{{"position_category_id", "a0000000-0000-4000-8000-000000000011"}, {"name", "Marketing digital"}}}}},
          {{"position_category_id", "a0000000-0000-4000-8000-000000000003"}, {"name", "Data & Informatique"}, {"sub_categories", json::array()}}}},
        {"company_categories", json::array()},
        {"company_business_types", json::array()},
        {"contract_types", {{{"key", "internship"}, {"name", "Stage"}}}}};
    platform.server().injectFault({.path = "/kestrova.mobile.v1/MobileService/GetAvailableSearchCriteria",
                                   .count = 100,
                                   .status = 200,
                                   .body = catalogue.dump(),
                                   .contentType = "application/vnd.kestrova.v1+jsonpb"});
    const ProgramRun run = runProgram({"--script", script("places-category-itself.txt")});
    ASSERT_EQ(run.status, 0) << run.output;
    const auto chosen = programtest::printedAfter(run, "screen");
    EXPECT_NE(chosen.find("(Data & Informatique) [selected]"), std::string::npos) << chosen;
    EXPECT_EQ(chosen.find("Select all"), std::string::npos) << "no sheet opened\n" << chosen;
    EXPECT_NE(programtest::lastScreen(run).find("Where do you want to work?"), std::string::npos) << run.output;
    const auto sent = saves();
    ASSERT_EQ(sent.size(), 2u) << run.output;
    EXPECT_EQ(sent[1]["position_categories"], json::array({"A0000000-0000-4000-8000-000000000003"}));
}

}  // namespace
