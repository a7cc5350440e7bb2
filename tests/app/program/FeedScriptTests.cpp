// The home feed end to end: the built program signs the demo student in, saves and dismisses
// job cards by swiping, pulls the feed to refresh and pages it, against a fresh local platform.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/program/PlatformCalls.h"
#include "tests/app/program/ProgramRun.h"
#include "tests/support/PlatformServerFixture.h"

namespace {

using programtest::kGetAdFeed;

class FeedScriptTest : public testsupport::PlatformServerTest {
protected:
    void SetUp() override { programtest::promptFromTheFeedForEveryone(platform.server()); }
};

TEST_F(FeedScriptTest, TheFeedSavesAndDismissesBySwipeAndRefreshes) {
    const auto run = programtest::runProgram({"--script", programtest::script("feed.txt")});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(platform.server().requests("/kestrova.mobile.v1/MobileService/SaveJobAd").size(), 1u) << run.output;
    EXPECT_EQ(platform.server().requests("/kestrova.mobile.v1/MobileService/DismissJobAd").size(), 1u) << run.output;
    EXPECT_EQ(platform.server().requests(kGetAdFeed).size(), 2u) << "the first page, then the refresh";
    EXPECT_NE(programtest::lastScreen(run).find("Jobs*"), std::string::npos) << run.output;
}

// The page each feed request asked for: "" for the first, else its page token.
std::vector<std::string> pagesAsked(const std::vector<platformserver::LoggedRequest>& requests) {
    std::vector<std::string> pages;
    for (const auto& request : requests) {
        const auto key = request.body.find("\"page_token\"");
        if (key == std::string::npos) {
            pages.emplace_back();
            continue;
        }
        const auto open = request.body.find('"', request.body.find(':', key) + 1);
        pages.push_back(request.body.substr(open + 1, request.body.find('"', open + 1) - open - 1));
    }
    return pages;
}

TEST_F(FeedScriptTest, AFailedNextPageShowsInTheListAndTheRefreshedFeedPagesAgain) {
    platform.server().injectFault({.path = kGetAdFeed, .skip = 1, .status = 500});
    const auto run = programtest::runProgram({"--script", programtest::script("feed-paging.txt")});
    ASSERT_EQ(run.status, 0) << run.output;

    const auto requests = platform.server().requests(kGetAdFeed);
    ASSERT_GE(requests.size(), 4u) << run.output;
    const auto pages = pagesAsked(requests);
    // The first page, its next page (refused), the first page again, then that next page anew.
    EXPECT_EQ(pages[0], "");
    EXPECT_FALSE(pages[1].empty());
    EXPECT_EQ(pages[2], "");
    EXPECT_EQ(pages[3], pages[1]) << "the refreshed first page ends where the first one did";
    EXPECT_EQ(requests[1].status, 500);
    EXPECT_EQ(requests[3].status, 200);
    for (std::size_t i = 4; i < pages.size(); ++i) EXPECT_NE(pages[i], "") << "no further reload, only later pages";

    // The failure showed at the top of the list while the rows stayed.
    const auto failed = run.output.find("> screen");
    ASSERT_NE(failed, std::string::npos) << run.output;
    const auto failedScreen = run.output.substr(failed, run.output.find("> refresh") - failed);
    EXPECT_NE(failedScreen.find("The job offers could not be loaded."), std::string::npos) << failedScreen;
    EXPECT_NE(failedScreen.find("Not for me"), std::string::npos) << failedScreen;
    const auto last = programtest::lastScreen(run);
    EXPECT_EQ(last.find("The job offers could not be loaded."), std::string::npos) << last;
    EXPECT_NE(last.find("Jobs*"), std::string::npos) << last;
}

// The program's texts in French while LANG stays English: the cards' dates and the offers'
// contract types read in French too.
TEST_F(FeedScriptTest, AFrenchRunShowsTheCardsDatesAndContractsInFrench) {
    programtest::ProgramLocale locale;
    locale.set("fr_FR", "en_US.UTF-8");
    const auto run = programtest::runProgram({"--script", programtest::writeScript(platform.home(), "feed-french.txt", programtest::afterDemoSignInAndThePrompt({
        "wait-for jobad_card_view_cell 60",
        "screen",
        "quit",
    }))});
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string feed = programtest::printedAfter(run, "screen");
    EXPECT_NE(feed.find("il y a 1 mois"), std::string::npos) << feed;
    EXPECT_EQ(feed.find(" ago"), std::string::npos) << feed;
    for (const char* english : {"Internship", "Apprenticeship", "Fixed-term contract", "Permanent contract", "Student job"})
        EXPECT_EQ(feed.find(english), std::string::npos) << english << "\n" << feed;
}

// Whether a line of the screen, its indent aside, reads exactly so.
bool hasLine(const std::string& screen, const std::string& text) {
    std::size_t start = 0;
    while (start < screen.size()) {
        auto end = screen.find('\n', start);
        if (end == std::string::npos) end = screen.size();
        const auto first = screen.find_first_not_of(' ', start);
        if (first < end && screen.compare(first, end - first, text) == 0) return true;
        start = end + 1;
    }
    return false;
}

// What a French student reads from the sign-in page to the events, screen by screen: the
// platform's own words (its sign-in page, an offer's experience and remote work, a company's
// sector, an event's kind) and the program's (a save button's state, a sheet's close button) are
// French, none of them left in English.
TEST_F(FeedScriptTest, AFrenchRunLeavesNoEnglishOnItsScreens) {
    programtest::ProgramLocale locale;
    locale.set("fr_FR", "en_US.UTF-8");
    const auto run = programtest::runProgram({"--script", programtest::writeScript(platform.home(), "french-screens.txt", {
        "wait-for landing_log_in_button_title 30",
        "tap landing_log_in_button_title",
        "type signin_email_textfield_placeholder demo@kestrova.test",
        "tap next_step_button_title",
        "wait-for password 30",
        "screen",
        "type password Demo-Student-2024",
        "tap submit",
        // The pre-prompt comes a moment after the feed shows, its cards or not: not now.
        "wait-for skip_navigation_button_title 60",
        "tap skip_navigation_button_title",
        "wait-for jobad_card_view_cell 60",
        "wait 8",
        "tap jobad_card_view_action_button",
        "wait-for job_details_title 60",
        "wait-for \"À propos de l'entreprise\" 60",
        "screen",
        "back",
        "wait-for bottom_navigation_jobs_item_search 30",
        "tap bottom_navigation_jobs_item_search",
        "tap search_main_advanced_search_button_title",
        "wait-for reset_button_title 30",
        "screen",
        "tap Fermer",
        "tap bottom_navigation_events_item",
        "wait 0.3",
        "wait-for \"Événements épinglés\" 30",
        "screen",
        "quit",
    })});
    ASSERT_EQ(run.status, 0) << run.output;
    struct Screen {
        const char* name;
        std::string after;                     // the command whose printed screen is read
        std::vector<std::string> french;       // found in it
        std::vector<std::string> english;      // found nowhere in it
        std::vector<std::string> englishLines; // no whole line reads so
    };
    const std::vector<std::string> sectors{"Technology", "Software", "Hardware and semiconductors", "Finance", "Banking",
                                           "Insurance", "Consulting", "Energy and environment", "Luxury", "Food and drinks", "Health"};
    const Screen screens[] = {
        {"the sign-in page", "screen", {"Se connecter", "Comptes de démonstration"}, {"Sign in", "Demo accounts", "Password"}, {}},
        {"the feed", "wait-for jobad_card_view_cell 60", {"non enregistrée"}, {": not saved", ": saved", "(loading"}, {}},
        {"an offer's details", "wait-for \"À propos de l'entreprise\" 60", {"Description du poste"},
         {"No experience required", "Less than 6 months", "6 months to 1 year", "1 to 2 years",
          "Partial remote work possible", "Full remote work possible", "(loading"}, sectors},
        {"the filters sheet", "wait-for reset_button_title 30", {"(Fermer)"}, {"(close)", "(Close)", "(loading"}, {}},
        {"the events", "wait-for \"Événements épinglés\" 30", {}, {"(loading"}, {}},
    };
    // A wait that finds its text at once changes nothing on screen, so prints nothing of it: the
    // "screen" the script gives right after it prints what is read.
    const auto shownAfter = [&run](const std::string& command) {
        if (command.rfind("wait-for", 0) != 0) return programtest::printedAfter(run, command);
        return programtest::printedAfter(run, "screen", run.output.find("> " + command + "\n"));
    };
    for (const auto& screen : screens) {
        SCOPED_TRACE(screen.name);
        const std::string text = shownAfter(screen.after);
        ASSERT_FALSE(text.empty()) << run.output;
        for (const auto& french : screen.french) EXPECT_NE(text.find(french), std::string::npos) << french << "\n" << text;
        for (const auto& english : screen.english) EXPECT_EQ(text.find(english), std::string::npos) << english << "\n" << text;
        for (const auto& line : screen.englishLines) EXPECT_FALSE(hasLine(text, line)) << line << "\n" << text;
    }
    // An event's title is its organiser's ("Career fair: Retail with …"); its kind is the platform's.
    const std::string events = shownAfter("wait-for \"Événements épinglés\" 30");
    for (const std::string kind : {"Job dating", "Conference", "Workshop", "Career fair", "Webinar", "Company visit"}) {
        for (auto at = events.find(kind); at != std::string::npos; at = events.find(kind, at + 1))
            EXPECT_EQ(events.substr(at + kind.size(), 1), ":") << kind << " outside a title\n" << events;
    }
    int frenchKinds = 0;
    for (const char* kind : {"Entretiens express", "Conférence", "Atelier", "Salon de l'emploi", "Webinaire", "Visite d'entreprise"})
        frenchKinds += events.find(kind) != std::string::npos;
    EXPECT_GT(frenchKinds, 0) << events;
}

}  // namespace
