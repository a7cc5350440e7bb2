// The program's lists page on after the student's own actions, and its students are told apart:
// the feed's and the saved list's next pages after dismissals and an unsave, a student of a school
// other than the demo's saving her profile form, and the second seeded student's own profile.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "tests/app/program/ProgramRun.h"
#include "tests/support/PlatformServerFixture.h"

namespace {

using nlohmann::json;
using programtest::ProgramRun;
using programtest::runProgram;
using programtest::script;

constexpr const char* kGetAdFeed = "/kestrova.mobile.v1/MobileService/GetAdFeed";
constexpr const char* kListSaved = "/kestrova.mobile.v1/MobileService/ListSavedJobAds";
constexpr const char* kUpdateProfile = "/kestrova.mobile.v1/MobileService/UpdateProfile";
constexpr const char* kGetProfile = "/kestrova.mobile.v1/MobileService/GetProfile";

class ListsAndProfilesScriptTest : public testsupport::PlatformServerTest {
protected:
    // The test's own web session of a student, beside the program's, to read what the server holds.
    json ask(const std::string& email, const char* path, const json& body) {
        httplib::Client client("127.0.0.1", platform.server().port());
        client.set_read_timeout(30);
        if (cookie_.empty() || email != cookieEmail_) {
            const auto tokens = platform.server().issueTokens(email);
            const auto session = client.Post("/api/mobile/v3/token_to_session", json{{"token", tokens.accessToken}}.dump(),
                                              "application/json");
            if (!session || session->status != 200) {
                ADD_FAILURE() << "no web session for " << email;
                return json();
            }
            const std::string set = session->get_header_value("Set-Cookie");
            cookie_ = set.substr(0, set.find(';'));
            cookieEmail_ = email;
        }
        const auto answer = client.Post(path, {{"Cookie", cookie_}}, body.dump(), "application/json");
        if (!answer || answer->status != 200) {
            ADD_FAILURE() << path << " answered " << (answer ? answer->status : 0);
            return json();
        }
        return json::parse(answer->body);
    }
    static std::vector<std::string> ids(const json& page) {
        std::vector<std::string> out;
        for (const auto& ad : page.value("job_ads", json::array())) out.push_back(ad.at("id").get<std::string>());
        return out;
    }
    // The page token of the one request to the path that carried one: the next page the program asked for.
    std::string nextPageTokenSent(const char* path) {
        std::vector<std::string> tokens;
        for (const auto& request : platform.server().requests(path)) {
            const auto body = json::parse(request.body, nullptr, false);
            if (body.is_object() && body.contains("page_token")) tokens.push_back(body["page_token"].get<std::string>());
        }
        EXPECT_EQ(tokens.size(), 1u) << path;
        return tokens.empty() ? std::string() : tokens.front();
    }

private:
    std::string cookie_;
    std::string cookieEmail_;
};

TEST_F(ListsAndProfilesScriptTest, TheFeedsNextPageAfterTwoDismissalsStartsWithTheOfferAfterTheFirstPage) {
    programtest::promptFromTheFeedForEveryone(platform.server());
    const auto feed = ids(ask(testsupport::kDemoEmail, kGetAdFeed, json{{"page_size", 20}}));
    ASSERT_EQ(feed.size(), 20u);

    const ProgramRun run = runProgram({"--script", script("paging-feed-after-dismissals.txt")});
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_EQ(platform.server().requests("/kestrova.mobile.v1/MobileService/DismissJobAd").size(), 2u);
    // What the server answers the token the program passed back: the page it was given.
    const std::string token = nextPageTokenSent(kGetAdFeed);
    ASSERT_FALSE(token.empty());
    const auto next = ids(ask(testsupport::kDemoEmail, kGetAdFeed, json{{"page_size", 10}, {"page_token", token}}));
    EXPECT_EQ(next, std::vector<std::string>(feed.begin() + 10, feed.end())) << "no offer skipped for the two dismissed";
}

TEST_F(ListsAndProfilesScriptTest, TheSavedListsNextPageAfterAnUnsaveHoldsEveryOfferLeft) {
    const auto saved = ids(ask(testsupport::kDemoEmail, kListSaved, json{{"page_size", 100}}));
    ASSERT_GT(saved.size(), 10u);

    const ProgramRun run = runProgram({"--script", script("paging-saved-after-unsave.txt")});
    ASSERT_EQ(run.status, 0) << run.output;
    const auto unsaves = platform.server().requests("/kestrova.mobile.v1/MobileService/DismissJobAd");
    ASSERT_EQ(unsaves.size(), 1u);
    ASSERT_EQ(json::parse(unsaves[0].body).value("job_ad_id", ""), saved[0]) << "the first card was unsaved";
    const std::string token = nextPageTokenSent(kListSaved);
    ASSERT_FALSE(token.empty());
    const auto next = ids(ask(testsupport::kDemoEmail, kListSaved, json{{"page_size", 10}, {"page_token", token}}));
    EXPECT_EQ(next, std::vector<std::string>(saved.begin() + 10, saved.end())) << "no offer skipped for the one unsaved";
}

TEST_F(ListsAndProfilesScriptTest, AStudentOfAnotherSchoolSavesHerProfileForm) {
    const ProgramRun run = runProgram({"--script", script("profile-other-school.txt")});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("Something went wrong"), std::string::npos) << run.output;
    const auto updates = platform.server().requests(kUpdateProfile);
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0].status, 200) << updates[0].body;
    const json profile = ask("bordeaux@kestrova.test", kGetProfile, json::object());
    EXPECT_EQ(profile.value("full_name", ""), "Manon-Lou Dubois");
    EXPECT_EQ(profile["school"].value("id", ""), "universite-de-bordeaux");
}

TEST_F(ListsAndProfilesScriptTest, TheSecondStudentsProfileIsHerOwn) {
    const ProgramRun run = runProgram({"--script", script("profile-second-student.txt")});
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string page = programtest::lastScreen(run);
    EXPECT_NE(page.find("Léa Martin"), std::string::npos) << page;
    EXPECT_EQ(page.find("Camille"), std::string::npos) << "nothing of the demo student: " << page;
    EXPECT_EQ(page.find("Roussel"), std::string::npos) << page;
}

}  // namespace
