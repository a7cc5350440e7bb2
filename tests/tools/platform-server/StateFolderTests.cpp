// The server's state folder: what one server keeps (sign-ins, saves, sign-ups) a second server
// on the same folder finds; --reset starts from the seeds; a folder it cannot read is an error,
// never a silent reset; passwords are stored hashed. And the request log stays bounded.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "tests/support/TempHome.h"
#include "tests/tools/platform-server/ServerClient.h"
#include "tools/platform-server/StateStore.h"

namespace platformserver::test {
namespace {

using ::testing::HasSubstr;

constexpr const char* kStateTokenPath = "/oauth2/v1/token";
constexpr const char* kStateSessionPath = "/api/mobile/v3/token_to_session";
constexpr const char* kSaveJobAd = "/kestrova.mobile.v1/MobileService/SaveJobAd";
constexpr const char* kSavedIds = "/kestrova.mobile.v1/MobileService/ListSavedActiveJobAdsIds";
constexpr const char* kKeptUpsertExperience = "/kestrova.mobile.v2/MobileService/UpsertExperience";
constexpr const char* kExperienceKey = "5d0c9a1e-4b2f-4c8d-9e3a-7f6b1c2d3e4f";
// Body and key are shared constants because a repeated create must carry exactly what the first
// one sent: the same key with another body is refused.
const nlohmann::json kKeptExperience = {{"experience",
                                         {{"type", "PROFESSIONAL_EXPERIENCE"},
                                          {"title", "Kept intern"},
                                          {"organization", {{"name", "Atelier Moreau"}}},
                                          {"location", {{"location_google_place_id", "lyon"}, {"country", "France"}}},
                                          {"start_time", {{"seconds", 1700000000}}}}}};

class StateFolderTest : public ::testing::Test {
protected:
    testsupport::TempHome folder;

    // Every call names the same directory, so servers started one after the other in a test share
    // their state. Without the reset argument, a server takes over what it finds there.
    ServerOptions options(bool reset = false) const {
        ServerOptions o;
        o.stateDirectory = folder.path() / "platform";
        o.resetState = reset;
        return o;
    }
    // Has to stay in step with the stateDirectory set in options(), since tests open, damage and
    // measure this file directly.
    std::filesystem::path database() const { return folder.path() / "platform" / StateStore::kFileName; }

    // Signs the demo student in with their password: the token pair.
    static nlohmann::json signIn(ServerClient& client, const std::string& password = testsupport::kDemoPassword) {
        // The status is not checked here: a refused sign-in comes back as JSON too, and callers
        // tell the two apart by looking for access_token.
        return client
            .post(kStateTokenPath,
                  withClient({{"grant_type", "password"}, {"username", testsupport::kDemoEmail}, {"password", password}}))
            .json();
    }
    // A web session for the access token: the cookie, or nothing when the token is refused.
    static std::optional<std::string> session(ServerClient& client, const std::string& accessToken) {
        Answer a = client.post(kStateSessionPath, nlohmann::json{{"token", accessToken}},
                               {{"Accept", "application/vnd.kestrova.v1+jsonpb"}});
        if (a.status != 200) return std::nullopt;
        // Only the name=value part is sent back, so the attributes after the first ';' are cut:
        // "a=b; Path=/" becomes "a=b". Without a ';', find gives npos and substr keeps the whole
        // text.
        const std::string cookie = a.header("Set-Cookie");
        return cookie.substr(0, cookie.find(';'));
    }
    static nlohmann::json savedIds(ServerClient& client, const std::string& cookie) {
        // An answer object without the list yields null here instead of throwing.
        return client.post(kSavedIds, nlohmann::json::object(), {{"Cookie", cookie}}).json()["job_ads_id"];
    }
};

// The inner block matters: the first server is destroyed at its end, before the second one opens
// the folder. What the second has to recognise is carried across in the variables declared outside
// the block.
TEST_F(StateFolderTest, ASecondServerOnTheFolderKeepsTheSignInTheSavesAndTheUploads) {
    std::string accessToken, refreshToken, cookie, saved;
    nlohmann::json added;
    {
        testsupport::LocalPlatform first(options());
        ServerClient client(first);
        const auto tokens = signIn(client);
        ASSERT_TRUE(tokens.contains("access_token")) << tokens;
        accessToken = tokens["access_token"];
        refreshToken = tokens["refresh_token"];
        cookie = session(client, accessToken).value_or("");
        ASSERT_FALSE(cookie.empty());
        // An offer the demo student has not saved yet: one the seeds list as dismissed is fine too.
        const auto before = savedIds(client, cookie);
        const auto feed = client.post("/kestrova.mobile.v1/MobileService/GetAdFeed", nlohmann::json::object(),
                                      {{"Cookie", cookie}})
                              .json();
        ASSERT_TRUE(feed.contains("job_ads") && !feed["job_ads"].empty()) << feed;
        saved = feed["job_ads"][0]["id"];
        // The offer must not be saved yet, otherwise finding it after the restart would not show
        // that this save was kept.
        ASSERT_EQ(std::find(before.begin(), before.end(), saved), before.end());
        ASSERT_EQ(client.post(kSaveJobAd, nlohmann::json{{"job_ad_id", saved}}, {{"Cookie", cookie}}).status, 200);
        // "%PDF-1.4 kept" in Base64.
        const auto upload = client.post("/kestrova.mobile.v1/MobileService/ResumeUpload",
                                        nlohmann::json{{"file_name", "cv.pdf"}, {"file_content", "JVBERi0xLjQga2VwdA=="}},
                                        {{"Cookie", cookie}});
        ASSERT_EQ(upload.status, 200) << upload.body;
        // The whole answer is kept, because the repeat sent to the second server must return the
        // same JSON.
        added = client.post(kKeptUpsertExperience, kKeptExperience, {{"Cookie", cookie}, {"Idempotency-Key", kExperienceKey}}).json();
        ASSERT_TRUE(added.contains("profile")) << added;
    }
    testsupport::LocalPlatform second(options());
    ServerClient client(second);
    // This cookie was issued by the first server and is used without signing in again. The newest
    // save is expected at the front of the list, hence at(0).
    EXPECT_EQ(savedIds(client, cookie).at(0), saved) << "the web session, and the save, outlive the server";
    // A new session is opened from the old access token, which tests the stored token apart from
    // the stored session.
    const auto fresh = session(client, accessToken);
    ASSERT_TRUE(fresh) << "the stored access token is still good";
    const auto refreshed =
        client.post(kStateTokenPath, withClient({{"grant_type", "refresh_token"}, {"refresh_token", refreshToken}}));
    EXPECT_EQ(refreshed.status, 200) << refreshed.body;
    EXPECT_TRUE(signIn(client).contains("access_token")) << "the password still signs in";
    EXPECT_FALSE(signIn(client, "wrong").contains("access_token"));

    // The uploaded resume, at a link of this server (another port than the first one's).
    const auto profile =
        client.post("/kestrova.mobile.v1/MobileService/GetProfile", nlohmann::json::object(), {{"Cookie", cookie}}).json();
    const std::string link = profile["resume"].value("url", "");
    const std::string here = "http://127.0.0.1:" + std::to_string(second.server().port()) + "/resumes/";
    // rfind with position 0 matches only at the start, so this is a "starts with" test. The
    // expected prefix holds the second server's port: a link stored as the first server worded it
    // would fail here whenever the ports differ.
    ASSERT_EQ(link.rfind(here, 0), 0u) << profile;
    // The client already holds host and port, so only the path from "/resumes/" on is requested.
    EXPECT_EQ(client.get(link.substr(link.find("/resumes/"))).body, "%PDF-1.4 kept");

    // A create sent again with its key is answered as it was before the restart, and adds nothing.
    const auto repeat = client.post(kKeptUpsertExperience, kKeptExperience, {{"Cookie", cookie}, {"Idempotency-Key", kExperienceKey}});
    EXPECT_EQ(repeat.status, 200);
    EXPECT_EQ(repeat.json(), added);
    const auto after =
        client.post("/kestrova.mobile.v1/MobileService/GetProfile", nlohmann::json::object(), {{"Cookie", cookie}}).json();
    // Compared with the list from the first server's answer: had the repeat created anything, the
    // profile would now hold one experience more.
    EXPECT_EQ(after["experiences"], added["profile"]["experiences"]);
    // The key still knows its body: another one is refused, not answered as the first.
    nlohmann::json edited = kKeptExperience;
    edited["experience"]["title"] = "Edited after the restart";
    EXPECT_EQ(client.post(kKeptUpsertExperience, edited, {{"Cookie", cookie}, {"Idempotency-Key", kExperienceKey}}).status, 422);
}

TEST_F(StateFolderTest, TheSeededResumeIsServedAtTheAddressTheProfileGivesOnEveryServerOfTheFolder) {
    std::string cookie;
    // Run 0 signs in and run 1 reuses its cookie, so the second round also depends on the session
    // being kept. The server is a local of the loop body, so the first is gone before the next one
    // starts.
    for (int run = 0; run < 2; ++run) {
        testsupport::LocalPlatform server(options());
        ServerClient client(server);
        if (cookie.empty()) cookie = session(client, signIn(client)["access_token"]).value_or("");
        ASSERT_FALSE(cookie.empty());
        const auto profile =
            client.post("/kestrova.mobile.v1/MobileService/GetProfile", nlohmann::json::object(), {{"Cookie", cookie}}).json();
        ASSERT_EQ(profile["resume"].value("file_name", ""), "CV-Camille-Roussel.pdf") << profile;
        const std::string link = profile["resume"].value("url", "");
        const std::string here = "http://127.0.0.1:" + std::to_string(server.server().port()) + "/resumes/";
        ASSERT_EQ(link.rfind(here, 0), 0u) << "run " << run << ": " << link;
        // Compares the end of the link with the file name, leaving open what stands between
        // "/resumes/" and the name.
        EXPECT_EQ(link.substr(link.size() - std::string("/CV-Camille-Roussel.pdf").size()), "/CV-Camille-Roussel.pdf");
        const auto file = client.get(link.substr(link.find("/resumes/")));
        EXPECT_EQ(file.status, 200);
        EXPECT_EQ(file.header("Content-Type"), "application/pdf");
        EXPECT_EQ(file.body.rfind("%PDF-1.4\n", 0), 0u);
        EXPECT_EQ(client.get(link.substr(link.find("/resumes/")) + "x").status, 404) << "another name is not the file";
    }
}

// A folder an older server wrote: lists without the numbers that order them now, and fewer
// accounts than the seeds hold. The lists keep their order and page; the server starts.
TEST_F(StateFolderTest, AFolderAnOlderServerWroteKeepsItsListsInTheirOrderAndPagesThem) {
    std::string cookie;
    std::vector<std::string> saved;
    {
        testsupport::LocalPlatform first(options());
        ServerClient client(first);
        cookie = session(client, signIn(client)["access_token"]).value_or("");
        ASSERT_FALSE(cookie.empty());
        const auto page = client.post("/kestrova.mobile.v1/MobileService/ListSavedJobAds", nlohmann::json{{"page_size", 100}},
                                      {{"Cookie", cookie}})
                              .json();
        for (const auto& ad : page["job_ads"]) saved.push_back(ad["id"]);
        // The second half pages by 4, so at least 5 saves are needed for the list to run over one
        // page.
        ASSERT_GT(saved.size(), 4u);
    }
    // The file is edited by hand only now that the block above has ended and the first server is
    // gone; the next one reads the changed rows when it starts.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(database().c_str(), &db), SQLITE_OK);
    sqlite3_stmt* read = nullptr;
    sqlite3_prepare_v2(db, "SELECT data FROM accounts WHERE email = ?1", -1, &read, nullptr);
    sqlite3_bind_text(read, 1, testsupport::kDemoEmail, -1, SQLITE_STATIC);
    ASSERT_EQ(sqlite3_step(read), SQLITE_ROW);
    // The text belongs to the statement and is gone after sqlite3_finalize, so it is parsed into a
    // value of its own first.
    auto data = nlohmann::json::parse(reinterpret_cast<const char*>(sqlite3_column_text(read, 0)));
    sqlite3_finalize(read);
    ASSERT_TRUE(data.contains("saved_job_ad_numbers")) << "the first server numbered the saves";
    // Taking the numbers out again turns the fresh row into the older form. The order of the
    // arrays themselves is untouched, and it is all the next server has to go by.
    for (const char* key : {"saved_job_ad_numbers", "saved_job_ad_last_number", "applied_job_ad_last_number"}) data.erase(key);
    for (auto& entry : data["applied_job_ads"]) entry.erase("n");
    sqlite3_stmt* write = nullptr;
    sqlite3_prepare_v2(db, "UPDATE accounts SET data = ?1 WHERE email = ?2", -1, &write, nullptr);
    const std::string text = data.dump();
    sqlite3_bind_text(write, 1, text.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(write, 2, testsupport::kDemoEmail, -1, SQLITE_STATIC);
    ASSERT_EQ(sqlite3_step(write), SQLITE_DONE);
    sqlite3_finalize(write);
    // Removes one seeded account, so that the folder holds fewer accounts than the seeds.
    ASSERT_EQ(sqlite3_exec(db, "DELETE FROM accounts WHERE email = 'second@kestrova.test'", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);

    testsupport::LocalPlatform second(options());
    ServerClient client(second);
    std::vector<std::string> paged;
    nlohmann::json body = {{"page_size", 4}};
    // The limit of 20 pages ends the test even if the server kept handing out tokens. It leaves
    // room for 80 saves; 9 saves, for example, would take three pages of 4, 4 and 1.
    for (int pages = 0; pages < 20; ++pages) {
        const auto page = client.post("/kestrova.mobile.v1/MobileService/ListSavedJobAds", body, {{"Cookie", cookie}});
        ASSERT_EQ(page.status, 200) << page.body;
        const auto answer = page.json();
        for (const auto& ad : answer["job_ads"]) paged.push_back(ad["id"]);
        if (!answer.contains("next_page_token")) break;
        body["page_token"] = answer["next_page_token"];
    }
    // Comparing whole vectors covers order, gaps and repeats at page borders in one check.
    EXPECT_EQ(paged, saved);
    const auto applied =
        client.post("/kestrova.mobile.v2/MobileService/ListAppliedPosts", nlohmann::json{{"page_size", 2}}, {{"Cookie", cookie}});
    EXPECT_EQ(applied.status, 200) << applied.body;
    // A token after a page of 2 shows that the applied offers, whose "n" was removed, can be paged
    // as well.
    EXPECT_TRUE(applied.json().contains("next_page_token"));
    const auto gone = client.post(kStateTokenPath, withClient({{"grant_type", "password"},
                                                               {"username", "second@kestrova.test"},
                                                               {"password", "Second-Student-2024"}}));
    // This also shows that a start without reset does not put a missing seeded account back.
    EXPECT_EQ(gone.status, 400) << "an account the folder does not hold is unknown, nothing more";
}

TEST_F(StateFolderTest, PasswordsAreStoredAsSaltedHashesOnly) {
    { testsupport::LocalPlatform server(options()); }
    // The raw bytes of the database file are searched rather than one column, so a password in
    // clear would be found whichever table held it. The server before this ran only to write the
    // seeded accounts.
    std::ifstream file(database(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes.find(testsupport::kDemoPassword), std::string::npos) << "no password in clear";
    EXPECT_THAT(bytes, HasSubstr("pbkdf2-sha256$"));

    const std::string a = password::hash("same password"), b = password::hash("same password");
    EXPECT_NE(a, b) << "each hash has its own salt";
    EXPECT_TRUE(password::matches(a, "same password"));
    EXPECT_FALSE(password::matches(a, "same passwore"));
    // A stored value that cannot be read has to give false; an exception from matches would fail
    // the test.
    EXPECT_FALSE(password::matches("pbkdf2-sha256$1$zz$00", "x")) << "a damaged hash matches nothing";
}

TEST_F(StateFolderTest, AccessTokensThatExpiredWhileTheServerWasAwayAreDropped) {
    auto accessTokens = [&] {
        sqlite3* db = nullptr;
        // EXPECT and not ASSERT: a failing ASSERT returns without a value, which does not compile
        // in a lambda that returns int.
        EXPECT_EQ(sqlite3_open(database().c_str(), &db), SQLITE_OK);
        sqlite3_stmt* count = nullptr;
        sqlite3_prepare_v2(db, "SELECT count(*) FROM tokens WHERE kind = 'access'", -1, &count, nullptr);
        sqlite3_step(count);
        const int n = sqlite3_column_int(count, 0);
        sqlite3_finalize(count);
        sqlite3_close(db);
        return n;
    };
    {
        ServerOptions o = options();
        o.accessTokenLifetime = std::chrono::seconds(0);  // expired as soon as issued
        testsupport::LocalPlatform first(o);
        ServerClient client(first);
        ASSERT_TRUE(signIn(client).contains("refresh_token"));
    }
    // The expired token is still stored after the first server has stopped. The 0 below is
    // therefore the work of the second server's start, not of the first one's shutdown.
    EXPECT_EQ(accessTokens(), 1);
    { testsupport::LocalPlatform second(options()); }
    EXPECT_EQ(accessTokens(), 0);
}

// A session of a deleted account is known as such by the next server on the folder: a deletion
// sent again after a restart learns that it was done, and the account's tokens stay ended.
TEST_F(StateFolderTest, TheSessionsOfADeletedAccountAreKnownAsSuchByTheNextServer) {
    constexpr const char* kDelete = "/kestrova.mobile.v2/MobileService/DeleteProfile";
    std::string cookie, refreshToken;
    {
        testsupport::LocalPlatform first(options());
        ServerClient client(first);
        const auto tokens = signIn(client);
        ASSERT_TRUE(tokens.contains("refresh_token")) << tokens;
        refreshToken = tokens["refresh_token"];
        cookie = session(client, tokens["access_token"]).value_or("");
        ASSERT_FALSE(cookie.empty());
        // The deletion ends the account but the cookie is kept, since the next server is asked
        // about that very session.
        ASSERT_EQ(client.post(kDelete, nlohmann::json::object(), {{"Cookie", cookie}}).status, 200);
    }
    testsupport::LocalPlatform second(options());
    ServerClient client(second);
    // 404 is the answer for an account that is gone, and it is expected both for the repeated
    // deletion and for an ordinary call with the same cookie.
    EXPECT_EQ(client.post(kDelete, nlohmann::json::object(), {{"Cookie", cookie}}).status, 404);
    EXPECT_EQ(client.post(kSavedIds, nlohmann::json::object(), {{"Cookie", cookie}}).status, 404);
    const Answer refreshed = client.post(
        kStateTokenPath, withClient({{"grant_type", "refresh_token"}, {"refresh_token", refreshToken}}));
    // The refresh token came from the sign-in before the deletion. Only success is ruled out; the
    // exact status is left open.
    EXPECT_NE(refreshed.status, 200) << refreshed.body;
}

TEST_F(StateFolderTest, ResetStartsAgainFromTheSeeds) {
    std::string accessToken;
    {
        testsupport::LocalPlatform first(options());
        ServerClient client(first);
        accessToken = signIn(client)["access_token"];
    }
    testsupport::LocalPlatform again(options(true));
    ServerClient client(again);
    // The token was issued moments ago by the first server on this folder, so its refusal comes
    // from the reset and not from its age.
    EXPECT_FALSE(session(client, accessToken)) << "the reset folder forgot the sign-in";
    EXPECT_TRUE(signIn(client).contains("access_token")) << "the seeded accounts are back";
}

TEST_F(StateFolderTest, AFolderItCannotReadIsAClearErrorAndIsLeftAsItIs) {
    // No server has run in this test, so the directory has to be made before the cases can write a
    // file into it.
    std::filesystem::create_directories(database().parent_path());
    struct Case {
        const char* name;
        std::function<void()> prepare;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"another schema version",
         [&] {
             sqlite3* db = nullptr;
             // An ASSERT in here leaves only the lambda, not the test: after a failure the loop
             // below still goes on with this case.
             ASSERT_EQ(sqlite3_open(database().c_str(), &db), SQLITE_OK);
             // user_version is the number SQLite keeps in the file header for the application; the
             // 7 set here must come back in the error message.
             sqlite3_exec(db, "CREATE TABLE accounts (id TEXT); PRAGMA user_version = 7;", nullptr, nullptr, nullptr);
             sqlite3_close(db);
         },
         "schema version 7"},
        {"not a database",
         [&] { std::ofstream(database(), std::ios::binary) << std::string(4096, 'x'); },
         "cannot"},
    };
    for (const auto& c : cases) {
        // Each case starts without the file of the one before. On the first round there is none,
        // and remove then returns false without throwing.
        std::filesystem::remove(database());
        c.prepare();
        // Measured after prepare and before the first opening, so any growth or truncation by a
        // failed opening shows in the comparison below.
        const auto size = std::filesystem::file_size(database());
        try {
            StateStore store(database().parent_path(), false);
            // Reached only if the constructor did not throw. An exception of another type passes
            // the handler below and fails the test as well.
            ADD_FAILURE() << c.name << ": opened";
        } catch (const StateStoreError& e) {
            EXPECT_THAT(e.what(), HasSubstr(c.message)) << c.name;
        }
        EXPECT_EQ(std::filesystem::file_size(database()), size) << c.name << ": the file is kept";
        // The same file is tried once more through the whole server: the store's error must come
        // out of its constructor unchanged in type, not be swallowed and answered with fresh
        // seeds.
        EXPECT_THROW(PlatformServer server(options()), StateStoreError) << c.name;
    }
}

TEST(RequestLogLimit, TheLogKeepsTheLatestRequestsAndCountsThemAll) {
    ServerOptions options;
    // With room for 3, the six requests below leave two of /api/polled and then /api/other, the
    // oldest being dropped first.
    options.requestLogLimit = 3;
    testsupport::LocalPlatform platform(options);
    ServerClient client(platform);
    for (int i = 0; i < 5; ++i) client.get("/api/polled");
    client.get("/api/other");
    // Taken before the /_admin/answered request, so that one cannot appear among the entries
    // compared here.
    const auto kept = platform.server().requests();
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(kept.back().path, "/api/other");
    const auto answered = client.get("/_admin/answered?path=/api/polled").json();
    // The count is 5 although only two of those requests are still in the log, so it cannot be
    // worked out from the kept entries.
    EXPECT_EQ(answered["answered"], 5) << answered;
}

}  // namespace
}  // namespace platformserver::test
