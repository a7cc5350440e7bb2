// The home feed end to end: the built program signs the demo student in, saves and dismisses
// job cards by swiping, pulls the feed to refresh and pages it, against a fresh local platform.
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/program/ProgramRun.h"
#include "tests/support/PlatformServerFixture.h"

namespace {

constexpr const char* kGetAdFeed = "/kestrova.mobile.v1/MobileService/GetAdFeed";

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

// Sets the locale variables the programs start with, and puts them back as they were.
class ProgramLocale {
public:
    ProgramLocale() {
        for (std::size_t i = 0; i < std::size(kNames); ++i)
            if (const char* value = std::getenv(kNames[i])) previous_[i] = value;
    }
    ~ProgramLocale() {
        for (std::size_t i = 0; i < std::size(kNames); ++i) {
            if (previous_[i]) ::setenv(kNames[i], previous_[i]->c_str(), 1);
            else ::unsetenv(kNames[i]);
        }
    }
    ProgramLocale(const ProgramLocale&) = delete;
    ProgramLocale& operator=(const ProgramLocale&) = delete;
    void set(const char* language, const char* lang) {
        ::setenv("LANGUAGE", language, 1);
        ::unsetenv("LC_ALL");
        ::setenv("LANG", lang, 1);
    }

private:
    static constexpr const char* kNames[] = {"LANGUAGE", "LC_ALL", "LANG"};
    std::optional<std::string> previous_[std::size(kNames)];
};

// The program's texts in French while LANG stays English: the cards' dates and the offers'
// contract types read in French too.
TEST_F(FeedScriptTest, AFrenchRunShowsTheCardsDatesAndContractsInFrench) {
    ProgramLocale locale;
    locale.set("fr_FR", "en_US.UTF-8");
    const auto run = programtest::runProgram({"--script", programtest::writeScript(platform.home(), "feed-french.txt", {
        "wait-for landing_log_in_button_title 30",
        "tap landing_log_in_button_title",
        "type signin_email_textfield_placeholder demo@kestrova.test",
        "tap next_step_button_title",
        "wait-for password 30",
        "type password Demo-Student-2024",
        "tap submit",
        "wait-for jobad_card_view_cell 60",
        "screen",
        "quit",
    })});
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string feed = programtest::printedAfter(run, "screen");
    EXPECT_NE(feed.find("il y a 1 mois"), std::string::npos) << feed;
    EXPECT_EQ(feed.find(" ago"), std::string::npos) << feed;
    for (const char* english : {"Internship", "Apprenticeship", "Fixed-term contract", "Permanent contract", "Student job"})
        EXPECT_EQ(feed.find(english), std::string::npos) << english << "\n" << feed;
}

}  // namespace
