// The job-search criteria flow through the built program, from the jobs tab's locked wall.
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
#include "tests/app/program/ProgramRun.h"
#include "tests/support/PlatformServerFixture.h"

namespace {

using nlohmann::json;
using programtest::ProgramRun;
using programtest::runProgram;
using programtest::script;
using programtest::writeScript;

// Runs the built program on command scripts against the fixture's platform server, then judges
// each run twice: by the text it printed and by the requests the server logged. One test walks
// through every criteria step and compares the saved bodies in order, with the expected start date
// worked out from the clock. The other launches the program twice under different LANGUAGE values,
// the second launch relying on the sign-in left by the first. Exit status is asserted before any
// output is read, so a failed script stops the test there.
class CriteriaScriptTest : public testsupport::PlatformServerTest {};

// The first instant of the current month in Paris, as the wire writes it.
std::string currentParisMonthStart() {
    const foundation::Calendar paris(foundation::Calendar::Identifier::gregorian, *foundation::TimeZone::fromIdentifier("Europe/Paris"));
    // The month is cut at Paris midnight but written in GMT, so the text names the last day of the
    // month before: 1 July 00:00 in Paris gives 30 June 22:00:00Z, and 1 January gives 31 December
    // 23:00:00Z.
    const auto start = paris.dateInterval(foundation::CalendarComponent::month, foundation::Date::now())->start;
    foundation::DateFormatter formatter;
    formatter.setLocale(foundation::Locale("en_US_POSIX"));
    formatter.setTimeZone(foundation::TimeZone::gmt());
    // The quoted Z is literal text, not a computed offset. It is true only because the formatter
    // is set to GMT above.
    formatter.setDateFormat("yyyy-MM-dd'T'HH:mm:ss'Z'");
    return formatter.string(start);
}

TEST_F(CriteriaScriptTest, AStudentCompletesTheCriteriaFromTheLockedWallAndReachesTheFeed) {
    const ProgramRun run = runProgram({"--script", script("criteria.txt")});
    ASSERT_EQ(run.status, 0) << run.output;
    for (const char* title : {"What kind of contract are you looking for?", "Which jobs interest you?", "Where do you want to work?",
                              "Edit location", "When can you start?"}) {
        EXPECT_NE(run.output.find(title), std::string::npos) << title << "\n" << run.output;
    }
    // A tap on a check mark row shows on the screen that follows.
    const auto contracts = programtest::printedAfter(run, "screen");
    // The newline right after the parenthesis matters: a selected row has " [selected]" in
    // between, so this match proves that the row starts unticked.
    EXPECT_NE(contracts.find("(Internship)\n"), std::string::npos) << contracts;
    EXPECT_NE(programtest::printedAfter(run, "tap Internship").find("(Internship) [selected]\n"), std::string::npos) << run.output;
    EXPECT_NE(programtest::printedAfter(run, "tap \"Digital marketing\"").find("(Digital marketing) [selected]\n"), std::string::npos)
        << run.output;

    std::vector<json> saves;
    for (const auto& request : platform.server().requests("/kestrova.mobile.v1/MobileService/SetSearchCriteria")) {
        saves.push_back(json::parse(request.body));
    }
    // Fatal on a mismatch, because the loop and the start date check below index saves 0 to 3.
    ASSERT_EQ(saves.size(), 4u) << run.output;
    const json lyon = {{"location_google_place_id", "ChIJl4foalHq9EcR8CG75CqrCAQ"},
                       {"state", "Auvergne-Rhône-Alpes"},
                       {"country", "France"},
                       {"city", "Lyon"},
                       {"sub_state", "Rhône"}};
    const json paris = {{"location_google_place_id", "ChIJD7fiBh9u5kcRYJSMaMOCCwQ"},
                        {"state", "Île-de-France"},
                        {"country", "France"},
                        {"city", "Paris"},
                        {"sub_state", "Paris"}};
    // Each step: the field it changed, every other one as saved before it.
    struct Row {
        json contractTypes;
        json positionCategories;
        json locations;
        bool hasStart;
    };
    // Save 0 sets the contract type with both cities present, save 1 adds the job category, save 2
    // drops Paris and save 3 adds the start date. The empty array in the first row means the field
    // must be sent even when empty: a missing key would read as null, which is not equal to [].
    const std::vector<Row> rows{{{"internship"}, json::array(), {lyon, paris}, false},
                                {{"internship"}, {"A0000000-0000-4000-8000-000000000011"}, {lyon, paris}, false},
                                {{"internship"}, {"A0000000-0000-4000-8000-000000000011"}, {lyon}, false},
                                {{"internship"}, {"A0000000-0000-4000-8000-000000000011"}, {lyon}, true}};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(saves[i]["contract_types"], rows[i].contractTypes);
        EXPECT_EQ(saves[i]["position_categories"], rows[i].positionCategories);
        EXPECT_EQ(saves[i]["locations"], rows[i].locations);
        // Only presence is compared here, since the value depends on the current month and is
        // checked after the loop.
        EXPECT_EQ(saves[i].contains("start_at"), rows[i].hasStart);
        // No step touches these two fields, so each save must carry them unchanged. A save that
        // sent just the edited field would fail here.
        EXPECT_EQ(saves[i]["company_categories"], json::array({"B0000000-0000-4000-8000-000000000002"}));
        EXPECT_EQ(saves[i]["experience_levels"], json::array({"student"}));
    }
    EXPECT_EQ(saves[3]["start_at"], currentParisMonthStart());
    EXPECT_FALSE(platform.server().requests("/kestrova.mobile.v1/MobileService/GetAdFeed").empty())
        << "the feed opened once the criteria were complete";
}

// Starts the programs in a language of the test's choosing (LANGUAGE ranks first among the locale
// variables), and puts the variable back as it was.
class ProgramLanguage {
public:
    ProgramLanguage() {
        // Copied into a string because a later setenv may invalidate the pointer getenv returned.
        if (const char* value = std::getenv("LANGUAGE")) previous_ = value;
    }
    ~ProgramLanguage() {
        // A variable that was unset is removed again rather than left empty.
        if (previous_) ::setenv("LANGUAGE", previous_->c_str(), 1);
        else ::unsetenv("LANGUAGE");
    }
    // A copy would restore the variable a second time, when its own lifetime ended.
    ProgramLanguage(const ProgramLanguage&) = delete;
    ProgramLanguage& operator=(const ProgramLanguage&) = delete;
    // Can be called repeatedly: the value to restore was taken in the constructor, so a second
    // call does not replace it.
    void set(const char* languages) { ::setenv("LANGUAGE", languages, 1); }

private:
    // Empty optional when LANGUAGE was not set at all, which differs from being set to an empty
    // string.
    std::optional<std::string> previous_;
};

TEST_F(CriteriaScriptTest, ALaunchInFrenchAfterOneInEnglishNamesTheCriteriaInFrench) {
    // Scoped to the test, so the variable is restored even when a fatal assertion returns early.
    ProgramLanguage language;
    language.set("en_GB");
    const ProgramRun english = runProgram({"--script", writeScript(platform.home(), "criteria-english.txt", {
        "wait-for landing_log_in_button_title 30",
        "tap landing_log_in_button_title",
        "type signin_email_textfield_placeholder criteria@kestrova.test",
        "tap next_step_button_title",
        "wait-for password 30",
        "type password Criteria-Student-2024",
        "tap submit",
        "wait-for feed 30",
        "tap feed",
        "wait-for contract_type_item 30",
        "screen",
        "quit",
    })});
    ASSERT_EQ(english.status, 0) << english.output;
    EXPECT_NE(programtest::printedAfter(english, "screen").find("(Internship)\n"), std::string::npos) << english.output;

    // Still signed in: the second launch goes straight to the same step, the catalogue asked in French.
    language.set("fr_FR");
    // Has no sign-in commands, so it depends on the first launch having finished signed in.
    // Waiting for Retour to be enabled holds back the screen command until the French back button
    // is usable.
    const ProgramRun french = runProgram({"--script", writeScript(platform.home(), "criteria-french.txt", {
        "wait-for feed 30",
        "tap feed",
        "wait-for contract_type_item 30",
        "wait-enabled Retour",
        "screen",
        "quit",
    })});
    ASSERT_EQ(french.status, 0) << french.output;
    const std::string contracts = programtest::printedAfter(french, "screen");
    EXPECT_NE(contracts.find("(Stage)\n"), std::string::npos) << contracts;
    EXPECT_EQ(contracts.find("Internship"), std::string::npos) << contracts;
    EXPECT_NE(contracts.find("[1] < Retour\n"), std::string::npos) << "the system's back button speaks French too\n" << contracts;
    // Two launches must give two requests; a catalogue reused from the English launch would leave
    // the count at one.
    EXPECT_EQ(platform.server().requests("/kestrova.mobile.v1/MobileService/GetAvailableSearchCriteria").size(), 2u)
        << "each launch asked for the catalogue in its own language";
}

}  // namespace
