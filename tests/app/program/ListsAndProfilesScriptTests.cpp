// The program's lists page on after the student's own actions, and its students are told apart:
// the feed's and the saved list's next pages after dismissals and an unsave, a student of a school
// other than the demo's saving her profile form, and the second seeded student's own profile.
#include <algorithm>
#include <cctype>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "tests/app/program/PlatformCalls.h"
#include "tests/app/program/ProgramRun.h"
#include "tests/support/PlatformServerFixture.h"

namespace {

using nlohmann::json;
using programtest::ProgramRun;
using programtest::runProgram;
using programtest::script;

using programtest::kGetAdFeed;
constexpr const char* kListSaved = "/kestrova.mobile.v1/MobileService/ListSavedJobAds";
using programtest::kGetProfile;
using programtest::kUpdateProfile;
// Sign-up, confirmation and the final read must all name this one account, so they share the
// address.
constexpr const char* kBordeauxEmail = "manon.dubois@u-bordeaux.test";

// The program under test and the test itself call the same server, so its request log holds the
// calls of both. Each paging test reads the list before the run, then the token out of the log,
// and only then asks for the next page.
class ListsAndProfilesScriptTest : public testsupport::PlatformServerTest {
protected:
    // The test's own web session of a student, beside the program's, to read what the server holds.
    json ask(const std::string& email, const char* path, const json& body) {
        httplib::Client client("127.0.0.1", platform.server().port());
        client.set_read_timeout(30);
        // The session is kept for as long as the same student asks; another e-mail signs in anew
        // and replaces it.
        if (cookie_.empty() || email != cookieEmail_) {
            const auto tokens = platform.server().issueTokens(email);
            const auto session = client.Post("/api/mobile/v3/token_to_session", json{{"token", tokens.accessToken}}.dump(),
                                              "application/json");
            if (!session || session->status != 200) {
                // A fatal assertion cannot be used in a function that returns a value, so the
                // failure is recorded and a null JSON handed back.
                ADD_FAILURE() << "no web session for " << email;
                return json();
            }
            const std::string set = session->get_header_value("Set-Cookie");
            // Only the name and value go back to the server, not the attributes: "sid=abc; Path=/"
            // becomes "sid=abc". Without a semicolon the whole header is kept.
            cookie_ = set.substr(0, set.find(';'));
            cookieEmail_ = email;
        }
        const auto answer = client.Post(path, {{"Cookie", cookie_}}, body.dump(), "application/json");
        if (!answer || answer->status != 200) {
            // Status 0 here means that no answer came at all.
            ADD_FAILURE() << path << " answered " << (answer ? answer->status : 0);
            return json();
        }
        return json::parse(answer->body);
    }
    static std::vector<std::string> ids(const json& page) {
        std::vector<std::string> out;
        // A page without "job_ads" gives an empty list, while an ad without an "id" throws.
        for (const auto& ad : page.value("job_ads", json::array())) out.push_back(ad.at("id").get<std::string>());
        return out;
    }
    // The page token of the one request to the path that carried one: the next page the program asked for.
    std::string nextPageTokenSent(const char* path) {
        std::vector<std::string> tokens;
        for (const auto& request : platform.server().requests(path)) {
            // With exceptions off, a body that is not JSON parses to a discarded value, which
            // fails the object check below and is passed over.
            const auto body = json::parse(request.body, nullptr, false);
            if (body.is_object() && body.contains("page_token")) tokens.push_back(body["page_token"].get<std::string>());
        }
        // The test's own first read of a list is logged under the same path but carries no token,
        // so it does not count here. A second request with a token would.
        EXPECT_EQ(tokens.size(), 1u) << path;
        return tokens.empty() ? std::string() : tokens.front();
    }

private:
    std::string cookie_;
    std::string cookieEmail_;
};

TEST_F(ListsAndProfilesScriptTest, TheFeedsNextPageAfterTwoDismissalsStartsWithTheOfferAfterTheFirstPage) {
    programtest::promptFromTheFeedForEveryone(platform.server());
    // Read before the program dismisses anything: twenty offers, the first page of ten and the ten
    // that should follow it.
    const auto feed = ids(ask(testsupport::kDemoEmail, kGetAdFeed, json{{"page_size", 20}}));
    ASSERT_EQ(feed.size(), 20u);

    const ProgramRun run = runProgram({"--script", script("paging-feed-after-dismissals.txt")});
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_EQ(platform.server().requests("/kestrova.mobile.v1/MobileService/DismissJobAd").size(), 2u);
    // What the server answers the token the program passed back: the page it was given.
    const std::string token = nextPageTokenSent(kGetAdFeed);
    ASSERT_FALSE(token.empty());
    // This request carries the token too, so it has to come after the log was searched for the
    // single one.
    const auto next = ids(ask(testsupport::kDemoEmail, kGetAdFeed, json{{"page_size", 10}, {"page_token", token}}));
    // If both dismissed offers came from the first ten and the next page were counted by position
    // in the shortened feed, it would start at feed[12] and lose two offers. It has to be feed[10]
    // to feed[19].
    EXPECT_EQ(next, std::vector<std::string>(feed.begin() + 10, feed.end())) << "no offer skipped for the two dismissed";
}

TEST_F(ListsAndProfilesScriptTest, TheSavedListsNextPageAfterAnUnsaveHoldsEveryOfferLeft) {
    const auto saved = ids(ask(testsupport::kDemoEmail, kListSaved, json{{"page_size", 100}}));
    // Without an eleventh offer there would be no next page. The comparison at the end asks for
    // ten offers, so it also relies on the list holding no more than twenty.
    ASSERT_GT(saved.size(), 10u);

    const ProgramRun run = runProgram({"--script", script("paging-saved-after-unsave.txt")});
    ASSERT_EQ(run.status, 0) << run.output;
    // Unsaving from the list goes out as the same call as dismissing from the feed.
    const auto unsaves = platform.server().requests("/kestrova.mobile.v1/MobileService/DismissJobAd");
    ASSERT_EQ(unsaves.size(), 1u);
    std::string unsaved = json::parse(unsaves[0].body).value("job_ad_id", "");
    // The id is compared in lower case, whatever case the program sent. The unsigned char matters
    // because std::tolower is undefined for negative values.
    std::transform(unsaved.begin(), unsaved.end(), unsaved.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    ASSERT_EQ(unsaved, saved[0]) << "the first card was unsaved";
    const std::string token = nextPageTokenSent(kListSaved);
    ASSERT_FALSE(token.empty());
    const auto next = ids(ask(testsupport::kDemoEmail, kListSaved, json{{"page_size", 10}, {"page_token", token}}));
    // With saved[0] gone, a page counted by position would begin at saved[11]; the expected one
    // still begins at saved[10].
    EXPECT_EQ(next, std::vector<std::string>(saved.begin() + 10, saved.end())) << "no offer skipped for the one unsaved";
}

TEST_F(ListsAndProfilesScriptTest, AStudentWhoSignedUpAtAnotherSchoolSavesHerProfileForm) {
    httplib::Client client("127.0.0.1", platform.server().port());
    client.set_read_timeout(30);
    const auto schools = client.Post("/kestrova.mobile.v1/MobileService/SearchSchools",
                                     json{{"name", "Université de Bordeaux"}}.dump(), "application/json");
    ASSERT_TRUE(schools && schools->status == 200);
    // The school has two identifiers: its "uuid" asks for the courses, its "id" goes into the
    // sign-up.
    const json bordeaux = json::parse(schools->body)["schools"][0];
    const auto courses = client.Post("/kestrova.mobile.v1/MobileService/GetCourses", json{{"school_id", bordeaux["uuid"]}}.dump(),
                                     "application/json");
    ASSERT_TRUE(courses && courses->status == 200);
    // The platform's own seed holds the app's registered clients.
    std::ifstream seed(std::string(KESTROVA_TEST_DATA_DIR) + "/../../../tools/platform-server/seed/config.json");
    // If the seed file cannot be opened, the parse throws and the test fails here.
    const json config = json::parse(seed);
    const json& app = config.at("oauth_clients").at(0);
    const auto signedUp = client.Post("/kestrova.mobile.v1/MobileService/SignUp",
                                      json{{"email", kBordeauxEmail},
                                           {"password", "Manon-Dubois-2024"},
                                           {"first_name", "Manon"},
                                           {"last_name", "Dubois"},
                                           {"year_of_graduation", 2027},
                                           {"terms_of_service", "1"},
                                           {"school_id", bordeaux["id"]},
                                           {"course_ids", json::array({json::parse(courses->body)["courses"][0]["id"]})},
                                           {"curriculum_ids", json::array()},
                                           {"study_level_id", "8d4e5f6a-7b8c-4d9e-8f0a-2b3c4d5e6f04"},
                                           {"connect_key", app.at("client_id")},
                                           {"connect_secret", app.at("client_secret")}}
                                          .dump(),
                                      "application/json");
    ASSERT_TRUE(signedUp && signedUp->status == 200) << (signedUp ? signedUp->body : "");
    // The account is confirmed through the platform's admin route, after the sign-up that creates
    // it and before the program runs.
    const auto confirmed = client.Post("/_admin/accounts/confirm", json{{"email", kBordeauxEmail}}.dump(), "application/json");
    ASSERT_TRUE(confirmed && confirmed->status == 200);

    const ProgramRun run = runProgram({"--script", script("profile-other-school.txt")});
    ASSERT_EQ(run.status, 0) << run.output;
    // The whole output is searched, not just the last screen, so an error that was shown and then
    // closed still fails the test.
    EXPECT_EQ(run.output.find("Something went wrong"), std::string::npos) << run.output;
    const auto updates = platform.server().requests(kUpdateProfile);
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0].status, 200) << updates[0].body;
    const json profile = ask(kBordeauxEmail, kGetProfile, json::object());
    // She signed up as "Manon", so "Manon-Lou" can only come from the saved form.
    EXPECT_EQ(profile.value("full_name", ""), "Manon-Lou Dubois");
    // The save must also leave her at her own school.
    EXPECT_EQ(profile["school"].value("id", ""), "universite-de-bordeaux");
}

TEST_F(ListsAndProfilesScriptTest, TheSecondStudentsProfileIsHerOwn) {
    const ProgramRun run = runProgram({"--script", script("profile-second-student.txt")});
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string page = programtest::lastScreen(run);
    EXPECT_NE(page.find("Léa Martin"), std::string::npos) << page;
    // The demo student's first and last names are looked for separately, so either one left on the
    // page is caught.
    EXPECT_EQ(page.find("Camille"), std::string::npos) << "nothing of the demo student: " << page;
    EXPECT_EQ(page.find("Roussel"), std::string::npos) << page;
}

}  // namespace
