// A gateway call sent again with the same Idempotency-Key and body is the same call: it is answered
// as the first was, after the first if that one is still being handled; the key with another body
// is refused; and one student holds one application per offer whatever the client sends.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <vector>
#include <future>
#include <string>
#include <utility>

#include "tests/tools/platform-server/ServerClient.h"
#include "tools/platform-server/AdminClient.h"
#include "tools/platform-server/routes/JobSeed.h"

namespace platformserver::test {
namespace {

using json = nlohmann::json;
using namespace std::chrono_literals;

constexpr const char* kUpsertExperience = "/kestrova.mobile.v2/MobileService/UpsertExperience";
constexpr const char* kProfileRead = "/kestrova.mobile.v1/MobileService/GetProfile";
constexpr const char* kFastApply = "/kestrova.mobile.v2/MobileService/FastApply";
constexpr const char* kSignUp = "/kestrova.mobile.v1/MobileService/SignUp";
constexpr const char* kDelete = "/kestrova.mobile.v2/MobileService/DeleteProfile";
constexpr const char* kKeyA = "0b7e3c52-93f1-4d8e-a6a4-3f2d7c9e1a01";
constexpr const char* kKeyB = "0b7e3c52-93f1-4d8e-a6a4-3f2d7c9e1a02";
// A seeded student without experience.
constexpr const char* kFreshEmail = "fresh@kestrova.test";

json experience(const std::string& title) {
    return {{"experience",
             {{"type", "EXPERIENCE_TYPE_INTERNSHIP"},
              {"title", title},
              {"organization", {{"name", "Atelier Nord"}}},
              {"location", {{"location_google_place_id", "lyon"}, {"country", "France"}}},
              {"start_time", {{"seconds", 1700000000}}}}}};
}

class IdempotencyTest : public testsupport::PlatformServerTest {
protected:
    ServerClient client{platform};

    std::string sessionFor(const std::string& email) {
        const auto tokens = platform.server().issueTokens(email);
        const Answer session = client.post("/api/mobile/v3/token_to_session", json{{"token", tokens.accessToken}});
        EXPECT_EQ(session.status, 200) << session.body;
        const std::string set = session.header("Set-Cookie");
        return set.substr(0, set.find(';'));
    }
    Answer call(const std::string& cookie, const char* path, const json& body, const char* key = nullptr) {
        httplib::Headers headers{{"Cookie", cookie}};
        if (key) headers.emplace("Idempotency-Key", key);
        return client.post(path, body, headers);
    }
    std::size_t experiencesNamed(const std::string& cookie, const std::string& title) {
        std::size_t count = 0;
        const json profile = call(cookie, kProfileRead, json::object()).json();
        for (const auto& e : profile["experiences"])
            count += e.value("title", "") == title;
        return count;
    }
    json applications(const std::string& email) {
        const Answer answer = client.get("/_admin/accounts/applications?email=" + email);
        EXPECT_EQ(answer.status, 200) << answer.body;
        return answer.json()["applications"];
    }
};

bool refusedAsKeyReused(const Answer& answer) {
    const json body = answer.json();
    return answer.status == 422 && body.is_object() && body["details"].is_array() && !body["details"].empty() &&
           body["details"][0].value("code", "") == "idempotency_key";
}

// A key is one body: the same body again is the first call, another body with it is refused and
// changes nothing, another key (or none) is another call.
TEST_F(IdempotencyTest, AKeyAnswersItsOwnBodyAsTheFirstAndRefusesAnother) {
    const std::string cookie = sessionFor(testsupport::kDemoEmail);
    const Answer first = call(cookie, kUpsertExperience, experience("Audit intern"), kKeyA);
    ASSERT_EQ(first.status, 200) << first.body;

    struct Case {
        const char* what;
        std::string body;  // as sent
        const char* key;
        int status;
        std::size_t firstTitles, otherTitles;
    };
    // The first body as another client may write it: its members in another order, spaced.
    std::string reordered = experience("Audit intern").dump(1);
    const std::string title = "\"title\": \"Audit intern\",";
    ASSERT_NE(reordered.find(title), std::string::npos) << reordered;
    reordered.erase(reordered.find(title), title.size());
    reordered.insert(reordered.find('{', 1) + 1, title);
    const Case cases[] = {
        {"same key, same body", experience("Audit intern").dump(), kKeyA, 200, 1, 0},
        {"same key, the same body written otherwise", reordered, kKeyA, 200, 1, 0},
        {"same key, another body", experience("Audit intern, edited").dump(), kKeyA, 422, 1, 0},
        {"new key, another body", experience("Audit intern, edited").dump(), kKeyB, 200, 1, 1},
        {"no key", experience("Audit intern").dump(), nullptr, 200, 2, 1},
    };
    for (const Case& c : cases) {
        httplib::Headers headers{{"Cookie", cookie}};
        if (c.key) headers.emplace("Idempotency-Key", c.key);
        const Answer answer = client.post(kUpsertExperience, c.body, "application/json", headers);
        EXPECT_EQ(answer.status, c.status) << c.what << ": " << answer.body;
        if (c.status == 200 && c.key == kKeyA) {
            EXPECT_EQ(answer.json(), first.json()) << c.what;
        }
        if (c.status == 422) {
            EXPECT_TRUE(refusedAsKeyReused(answer)) << c.what << ": " << answer.body;
        }
        EXPECT_EQ(experiencesNamed(cookie, "Audit intern"), c.firstTitles) << c.what;
        EXPECT_EQ(experiencesNamed(cookie, "Audit intern, edited"), c.otherTitles) << c.what;
    }
    // The refusal kept nothing: the key still answers its first body as the first send.
    EXPECT_EQ(call(cookie, kUpsertExperience, experience("Audit intern"), kKeyA).json(), first.json());

    // The key is the account's own: the same key from another student is her own call.
    const std::string second = sessionFor("second@kestrova.test");
    ASSERT_EQ(call(second, kUpsertExperience, experience("Audit intern, edited"), kKeyA).status, 200);
    EXPECT_EQ(experiencesNamed(second, "Audit intern, edited"), 1u);
}

TEST_F(IdempotencyTest, ARefusalBeforeTheCallIsHandledIsNotKeptForItsRepeat) {
    const std::string cookie = sessionFor(testsupport::kDemoEmail);
    EXPECT_EQ(call("_kestrova_session=expired", kUpsertExperience, experience("Audit intern"), kKeyA).status, 401);
    EXPECT_EQ(call(cookie, kUpsertExperience, experience("Audit intern"), kKeyA).status, 200);
    EXPECT_EQ(experiencesNamed(cookie, "Audit intern"), 1u);
}

// The first send is cut off from its client and acted on only once the repeat has arrived: the
// repeat waits for it and gets its answer, and the server keeps one experience.
TEST_F(IdempotencyTest, ARepeatWhileTheFirstIsStillHandledWaitsForItsAnswer) {
    const std::string cookie = sessionFor(testsupport::kDemoEmail);
    platform.server().injectFault(
        {.path = kUpsertExperience, .holdUntil = Fault::Hold{kUpsertExperience, 1}, .actsAfterCut = true});

    ServerClient firstClient{platform};
    auto first = std::async(std::launch::async, [&] {
        return firstClient.post(kUpsertExperience, experience("Audit intern"),
                                {{"Cookie", cookie}, {"Idempotency-Key", kKeyA}});
    });
    ASSERT_TRUE(platform.server().waitForHeld(kUpsertExperience, 1, 10s));
    EXPECT_EQ(first.get().status, 0) << "the first send's client was cut off";
    EXPECT_EQ(experiencesNamed(cookie, "Audit intern"), 0u) << "nothing acted on yet";

    // Another body with the key is refused at once, without waiting for the first.
    const Answer other = call(cookie, kUpsertExperience, experience("Audit intern, edited"), kKeyA);
    EXPECT_TRUE(refusedAsKeyReused(other)) << other.status << " " << other.body;
    const Answer repeat = call(cookie, kUpsertExperience, experience("Audit intern"), kKeyA);
    EXPECT_EQ(repeat.status, 200) << repeat.body;
    EXPECT_TRUE(platform.server().waitForAnswers(kUpsertExperience, 2, 10s)) << "the first send was acted on";
    EXPECT_EQ(experiencesNamed(cookie, "Audit intern"), 1u);
    std::vector<int> statuses;
    for (const auto& logged : platform.server().requests(kUpsertExperience)) statuses.push_back(logged.status);
    std::sort(statuses.begin(), statuses.end());
    EXPECT_EQ(statuses, (std::vector<int>{0, 200, 422})) << "the late send is logged unanswered";
}

// The faults a driven program arms through the admin client: a call cut is never acted on; a call
// acted on after its cut is carried out all the same, a moment later, its client cut off.
TEST_F(IdempotencyTest, AFaultArmedThroughTheAdminClientCutsACallOrActsOnItAfterTheCut) {
    const std::string cookie = sessionFor(testsupport::kDemoEmail);
    using Kind = FaultToArm::Kind;
    const auto cut = armFault(platform.baseURL(), kUpsertExperience, FaultToArm{.kind = Kind::cut});
    ASSERT_EQ(cut.kind, AdminOutcome::Kind::done) << cut.detail;
    EXPECT_EQ(call(cookie, kUpsertExperience, experience("Audit intern"), kKeyA).status, 0);
    EXPECT_EQ(platform.server().answers(kUpsertExperience), 0u) << "a cut call was acted on";

    const auto late =
        armFault(platform.baseURL(), kUpsertExperience, FaultToArm{.kind = Kind::actAfterCut, .delaySeconds = 0.2});
    ASSERT_EQ(late.kind, AdminOutcome::Kind::done) << late.detail;
    EXPECT_EQ(call(cookie, kUpsertExperience, experience("Audit intern"), kKeyB).status, 0) << "not cut off";
    ASSERT_TRUE(platform.server().waitForAnswers(kUpsertExperience, 1, 10s)) << "never acted on";
    EXPECT_EQ(experiencesNamed(cookie, "Audit intern"), 1u);
}

// An addition corrected after its first send lost its answer goes with a key of its own naming the
// first: the experience the first added takes the new body, whether the first was answered before,
// was still being handled (the correction waits for it), or never came (it then adds one, and the
// first, arriving late, is answered 409 and changes nothing).
TEST_F(IdempotencyTest, ACorrectedAdditionGivesTheExperienceTheReplacedCallAddedItsBody) {
    const std::string cookie = sessionFor(kFreshEmail);
    const auto experiences = [&] { return call(cookie, kProfileRead, json::object()).json()["experiences"]; };
    const auto correct = [&](const std::string& title, const std::string& key, const std::string& replaces) {
        return client.post(kUpsertExperience, experience(title),
                           {{"Cookie", cookie}, {"Idempotency-Key", key}, {"Replaces-Idempotency-Key", replaces}});
    };
    struct Case {
        const char* what;
        const char* first;
        const char* correction;
        enum { answered, handled, neverCame } road;
    };
    const Case cases[] = {
        {"the first was answered", "0b7e3c52-93f1-4d8e-a6a4-3f2d7c9e1d01", "0b7e3c52-93f1-4d8e-a6a4-3f2d7c9e1d02", Case::answered},
        {"the first is still handled", "0b7e3c52-93f1-4d8e-a6a4-3f2d7c9e1d03", "0b7e3c52-93f1-4d8e-a6a4-3f2d7c9e1d04", Case::handled},
        {"the first never came", "0b7e3c52-93f1-4d8e-a6a4-3f2d7c9e1d05", "0b7e3c52-93f1-4d8e-a6a4-3f2d7c9e1d06", Case::neverCame},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(experiences().empty());
        std::future<Answer> first;
        ServerClient firstClient{platform};
        if (c.road == Case::answered) {
            ASSERT_EQ(call(cookie, kUpsertExperience, experience("Audit intern"), c.first).status, 200);
        } else if (c.road == Case::handled) {
            // Acted on once the correction has arrived.
            platform.server().injectFault({.path = kUpsertExperience,
                                           .holdUntil = Fault::Hold{kUpsertExperience, 1},
                                           .actsAfterCut = true});
            first = std::async(std::launch::async, [&] {
                return firstClient.post(kUpsertExperience, experience("Audit intern"), {{"Cookie", cookie}, {"Idempotency-Key", c.first}});
            });
            // Cut off once the server has taken it on, just before it acts.
            ASSERT_EQ(first.get().status, 0) << "the first send's client was cut off";
            EXPECT_TRUE(experiences().empty()) << "nothing acted on yet";
        }
        const Answer corrected = correct("Audit intern, Lyon", c.correction, c.first);
        ASSERT_EQ(corrected.status, 200) << corrected.body;
        const json held = experiences();
        ASSERT_EQ(held.size(), 1u) << held.dump();
        EXPECT_EQ(held[0]["title"], "Audit intern, Lyon");
        EXPECT_EQ(corrected.json()["profile"]["experiences"], held) << "answered with what the server holds";
        EXPECT_EQ(correct("Audit intern, Lyon", c.correction, c.first).json()["profile"]["experiences"], held)
            << "the correction sent again is answered as the first";
        if (c.road == Case::neverCame) {
            const Answer late = call(cookie, kUpsertExperience, experience("Audit intern"), c.first);
            EXPECT_EQ(late.status, 409) << late.body;
            EXPECT_EQ(experiences(), held) << "the replaced call, arriving late, changes nothing";
        }
        const json removed = call(cookie, "/kestrova.mobile.v2/MobileService/DeleteExperience", {{"id", held[0]["id"]}}).json();
        ASSERT_TRUE(removed["profile"]["experiences"].empty());
    }
}

// A deleted account's session finds nothing: a deletion sent again, or a read, is answered "not
// found", never 401 (there is no session to refresh); a call without a session is still 401.
TEST_F(IdempotencyTest, TheSessionOfADeletedAccountIsAnsweredNotFound) {
    const std::string cookie = sessionFor(kFreshEmail);
    ASSERT_EQ(call(cookie, kDelete, json::object()).status, 200);
    EXPECT_EQ(call(cookie, kDelete, json::object()).status, 404);
    EXPECT_EQ(call(cookie, kProfileRead, json::object()).status, 404);
    EXPECT_EQ(client.post(kDelete, json::object()).status, 401);
}

// Every send of a keyed call armed to act late is cut off, the repeats answered from what the first
// left included: the client hears none of them, and the server acted once.
TEST_F(IdempotencyTest, ARepeatArmedToActLateLosesItsAnswerAsTheFirstDid) {
    const std::string cookie = sessionFor(testsupport::kDemoEmail);
    platform.server().injectFault({.path = kUpsertExperience, .count = 3, .actsAfterCut = true});
    for (int send = 1; send <= 3; ++send) {
        const Answer cut = call(cookie, kUpsertExperience, experience("Audit intern"), kKeyA);
        EXPECT_EQ(cut.status, 0) << "send " << send << " was heard";
        ASSERT_TRUE(platform.server().waitForAnswers(kUpsertExperience, static_cast<std::size_t>(send), 10s));
    }
    const Answer heard = call(cookie, kUpsertExperience, experience("Audit intern"), kKeyA);
    EXPECT_EQ(heard.status, 200) << "the fault is used up: " << heard.body;
    EXPECT_EQ(experiencesNamed(cookie, "Audit intern"), 1u);
    std::vector<int> statuses;
    for (const auto& logged : platform.server().requests(kUpsertExperience)) statuses.push_back(logged.status);
    EXPECT_EQ(statuses, (std::vector<int>{0, 0, 0, 200}));
}

// Whatever the client sends (a repeat without the key, another body, a key of its own), one student
// holds one application to an offer, the first; a second is refused as existing already and shows
// the application held, as sent, so that the client can tell its own earlier send from another.
TEST_F(IdempotencyTest, OneApplicationPerStudentAndOfferOnEveryWayToApply) {
    const std::string cookie = sessionFor(testsupport::kDemoEmail);
    const JobSeed seed(std::chrono::system_clock::now());
    struct Case {
        int applyType;
        int applyFormat;
        json first;
        json second;
        const char* key;  // a key is one body: one per offer
    };
    const Case cases[] = {
        {1, 0, json::object(), json::object(), "0b7e3c52-93f1-4d8e-a6a4-3f2d7c9e1b01"},
        {2, 2, {{"file_name", "letter.pdf"}, {"file_content", "JVBERi0x"}},
         {{"file_name", "other.pdf"}, {"file_content", "JVBERi0y"}}, "0b7e3c52-93f1-4d8e-a6a4-3f2d7c9e1b02"},
        {2, 1, {{"cover_letter_text", "First message"}}, {{"cover_letter_text", "Second message"}},
         "0b7e3c52-93f1-4d8e-a6a4-3f2d7c9e1b03"},
    };
    for (const Case& c : cases) {
        const SeedAd* ad = nullptr;
        for (const auto& candidate : seed.ads())
            if (!ad && !candidate.archived && candidate.applyType == c.applyType &&
                (c.applyType == 1 || candidate.applyFormat == c.applyFormat))
                ad = &candidate;
        ASSERT_NE(ad, nullptr) << c.applyType << "/" << c.applyFormat;
        json first = c.first, second = c.second;
        first["job_ad_id"] = second["job_ad_id"] = ad->id;
        const std::size_t before = applications(testsupport::kDemoEmail).size();
        EXPECT_EQ(call(cookie, kFastApply, first).status, 200) << ad->id;
        // Another body without a key, the first body with a key of its own.
        for (const auto& [again, key] : {std::pair<json, const char*>{second, nullptr}, {first, c.key}}) {
            const Answer refused = call(cookie, kFastApply, again, key);
            EXPECT_EQ(refused.status, 409) << ad->id << ": " << refused.body;
            const json details = refused.json()["details"];
            ASSERT_EQ(details.size(), 1u) << refused.body;
            json held = details[0];
            EXPECT_EQ(held["@type"], "type.googleapis.com/kestrova.mobile.v2.FastApplyRequest");
            held.erase("@type");
            EXPECT_EQ(held, first) << "the application held, as it was sent";
        }
        const json after = applications(testsupport::kDemoEmail);
        ASSERT_EQ(after.size(), before + 1) << ad->id;
        EXPECT_EQ(after.back(), first) << "the first application is the one kept";
    }
}

// A sign-up of a new student at a seeded school, from the staging client.
json signUpBody(const std::string& email, const std::string& password, const std::string& firstName,
                const std::string& lastName) {
    return {{"email", email},
            {"password", password},
            {"first_name", firstName},
            {"last_name", lastName},
            {"year_of_graduation", 2027},
            {"terms_of_service", "1"},
            {"school_id", "2876"},
            {"course_ids", json::array()},
            {"curriculum_ids", json::array()},
            {"study_level_id", "8d4e5f6a-7b8c-4d9e-8f0a-2b3c4d5e6f04"},
            {"connect_key", kStagingClient["client_id"]},
            {"connect_secret", kStagingClient["client_secret"]}};
}

TEST_F(IdempotencyTest, ASignUpSentAgainWithItsKeyAnswersTheAccountItCreated) {
    const json sent = signUpBody("nina.roy@kestrova.test", "Nina-Roy-Student-2024", "Nina", "Roy");
    const Answer first = client.post(kSignUp, sent, {{"Idempotency-Key", kKeyA}});
    ASSERT_EQ(first.status, 200) << first.body;
    const Answer repeat = client.post(kSignUp, sent, {{"Idempotency-Key", kKeyA}});
    EXPECT_EQ(repeat.status, 200) << repeat.body;
    EXPECT_EQ(repeat.json()["access_token"], first.json()["access_token"]);
    json otherPassword = sent;
    otherPassword["password"] = "Nina-Roy-Other-2024";
    EXPECT_TRUE(refusedAsKeyReused(client.post(kSignUp, otherPassword, {{"Idempotency-Key", kKeyA}})))
        << "the account holds the first password: the key does not answer the other one as taken";
    const Answer taken = client.post(kSignUp, sent, {{"Idempotency-Key", kKeyB}});
    EXPECT_EQ(taken.status, 422) << "another send: the address is taken";
    EXPECT_FALSE(refusedAsKeyReused(taken)) << taken.body;
}

// A deleted account's sign-ins end with it. An account made again with the same address gets the
// same id, and none of the first account's session, access token or refresh token reaches it; the
// old session still learns that its account is gone.
TEST_F(IdempotencyTest, AnAccountMadeAgainWithItsAddressIsReachedByNoneOfTheDeletedOnesSignIns) {
    const json sent = signUpBody("noa.petit@kestrova.test", "Noa-Petit-Student-2024", "Noa", "Petit");
    const json first = client.post(kSignUp, sent, {{"Idempotency-Key", kKeyA}}).json();
    ASSERT_TRUE(first.contains("refresh_token")) << first;
    // A new account opens sessions once its address is confirmed, as the student's link does.
    const auto confirm = [&] {
        const Answer confirmed = client.post("/_admin/accounts/confirm", json{{"email", sent["email"]}});
        EXPECT_EQ(confirmed.status, 200) << confirmed.body;
    };
    const auto sessionOf = [&](const json& tokens) {
        const Answer session = client.post("/api/mobile/v3/token_to_session", json{{"token", tokens["access_token"]}});
        const std::string set = session.header("Set-Cookie");
        return session.status == 200 ? set.substr(0, set.find(';')) : std::string();
    };
    confirm();
    const std::string oldCookie = sessionOf(first);
    ASSERT_FALSE(oldCookie.empty());
    ASSERT_EQ(call(oldCookie, kDelete, json::object()).status, 200);

    const json again = client.post(kSignUp, sent, {{"Idempotency-Key", kKeyB}}).json();
    ASSERT_TRUE(again.contains("access_token")) << again;
    confirm();
    const std::string newCookie = sessionOf(again);
    ASSERT_FALSE(newCookie.empty());
    ASSERT_EQ(call(newCookie, kProfileRead, json::object()).status, 200) << "the new account's own session";

    EXPECT_EQ(call(oldCookie, kProfileRead, json::object()).status, 404) << "the deleted account's session";
    EXPECT_EQ(call(oldCookie, kDelete, json::object()).status, 404);
    EXPECT_TRUE(sessionOf(first).empty()) << "the deleted account's access token opened a session";
    const Answer refreshed = client.post(
        "/oauth2/v1/token", withClient({{"grant_type", "refresh_token"}, {"refresh_token", first["refresh_token"]}}));
    EXPECT_NE(refreshed.status, 200) << "the deleted account's refresh token: " << refreshed.body;
    EXPECT_EQ(call(newCookie, kProfileRead, json::object()).status, 200) << "the new account is untouched";
}

// A sign-up sent with a new key in place of one whose answer was lost is refused under the one
// account per address; the refusal names the replaced call as the one that made the account only
// to a caller of the same client that names its key.
TEST_F(IdempotencyTest, ATakenAddressNamesTheReplacedCallThatMadeTheAccountToItsCallerOnly) {
    const json sent = signUpBody("lea.vidal@kestrova.test", "Lea-Vidal-Student-2024", "Lea", "Vidal");
    ASSERT_EQ(client.post(kSignUp, sent, {{"Idempotency-Key", kKeyA}}).status, 200);
    json corrected = sent;
    corrected["first_name"] = "Léa";
    struct Case {
        const char* what;
        const char* key;
        const char* replaces;  // none: no header
        json body;
        bool namesTheCall;
    };
    // Another client registered with this server, one the account was not made by.
    json otherClient = corrected;
    otherClient["connect_key"] = "b7e4a913-2c5d-4f86-a0b1-9d3e7c2f5a18";
    otherClient["connect_secret"] = "Hn4tW9qE2rY7uI1oP6aS3dF8gK5jL0zX";
    const Case cases[] = {
        {"names the call that made it, among others", "0b7e3c52-93f1-4d8e-a6a4-3f2d7c9e1c01",
         "0b7e3c52-93f1-4d8e-a6a4-3f2d7c9e1a09, 0b7e3c52-93f1-4d8e-a6a4-3f2d7c9e1a01", corrected, true},
        {"names no call", "0b7e3c52-93f1-4d8e-a6a4-3f2d7c9e1c02", nullptr, corrected, false},
        {"names another call", "0b7e3c52-93f1-4d8e-a6a4-3f2d7c9e1c03", "0b7e3c52-93f1-4d8e-a6a4-3f2d7c9e1a09", corrected, false},
        {"another client naming the key", "0b7e3c52-93f1-4d8e-a6a4-3f2d7c9e1c04", kKeyA, otherClient, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        httplib::Headers headers{{"Idempotency-Key", c.key}};
        if (c.replaces) headers.emplace("Replaces-Idempotency-Key", c.replaces);
        const Answer refused = client.post(kSignUp, c.body, headers);
        ASSERT_EQ(refused.status, 422) << refused.body;
        const json details = refused.json()["details"];
        ASSERT_GE(details.size(), 1u) << refused.body;
        EXPECT_EQ(details[0]["code"], "base") << "first: the address is taken";
        if (c.namesTheCall) {
            ASSERT_EQ(details.size(), 2u) << refused.body;
            EXPECT_EQ(details[1]["code"], "created_by_replaced_call");
            EXPECT_EQ(details[1]["idempotency_key"], kKeyA);
        } else {
            EXPECT_EQ(details.size(), 1u) << refused.body;
        }
    }
}

}  // namespace
}  // namespace platformserver::test
