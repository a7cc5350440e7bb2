// The lists of the profile the server takes whole (spoken languages, job-search criteria) and the
// onboarding goal, through the built program while a save's answer is held at the local platform:
// an edit made while another is on its way keeps both on the server, a screen closes on its own
// answer only, and the goal cards take no choice while one is saved. The held answers go once the
// app has been to the background and back, which sends the analytics it holds.
#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "clients/KeyValueStorage/KeyValueStorage.h"
#include "tests/app/program/PlatformCalls.h"
#include "tests/app/program/ProgramRun.h"
#include "tests/support/HeldAnswer.h"
#include "tests/support/PlatformServerFixture.h"

namespace {

using nlohmann::json;
using programtest::ProgramRun;
using programtest::runProgram;
using programtest::script;

using programtest::kSetLanguages;
constexpr const char* kSetCriteria = "/kestrova.mobile.v1/MobileService/SetSearchCriteria";
constexpr const char* kSetGoal = "/kestrova.mobile.v2/MobileService/SetUniversalJourneyStatus";
constexpr const char* kAnalyticsUpload = "/kestrova.tracking.v2/TrackingService/BatchTrack";
// The goal cards as the screen prints them.
constexpr const char* kKnowYourselfCard = "(KNOW YOURSELF)";
constexpr const char* kExploreCard = "(EXPLORE)";
// "Digital marketing" in the seeded catalogue.
constexpr const char* kMarketingDigital = "a0000000-0000-4000-8000-000000000011";

class ListSavesScriptTest : public testsupport::PlatformServerTest {
protected:
    void SetUp() override { programtest::promptFromTheFeedForEveryone(platform.server()); }

    // The first save to `path` is answered only once the next analytics upload after it arrives.
    void holdFirstUntilTheNextUpload(const char* path) {
        platform.server().injectFault({.path = path, .holdUntil = platformserver::Fault::Hold{kAnalyticsUpload, 1}});
    }
    // Runs the script, letting go of the call held on `release` once the script has asked for the
    // logout ("report logout-asked") and the call is held; `released` says whether it came to that.
    ProgramRun runReleasingAtTheLogout(const char* name, const char* release, bool& released) {
        std::atomic<bool> let{false};
        auto& server = platform.server();
        auto run = runProgram({"--script", script(name)}, std::chrono::seconds(240), true,
                              [&server, &let, release](const std::string& line) {
                                  if (line.rfind("report logout-asked:", 0) != 0 || let.exchange(true)) return;
                                  // Counted before the call is held, the arrival would not let it go.
                                  server.waitForHeld(release, 1, std::chrono::minutes(3));
                                  server.countArrival(release);
                              });
        released = let.load();
        return run;
    }
    // The student's profile as the server holds it, read through the platform's own interface.
    json serverProfile(const std::string& email) {
        httplib::Client client(platform.baseURL());
        const auto tokens = platform.server().issueTokens(email);
        const auto session =
            client.Post("/api/mobile/v3/token_to_session", json{{"token", tokens.accessToken}}.dump(), "application/json");
        if (!session || session->status != 200) return json();
        const std::string cookie = session->get_header_value("Set-Cookie");
        const auto answer = client.Post("/kestrova.mobile.v1/MobileService/GetProfile",
                                        httplib::Headers{{"Cookie", cookie.substr(0, cookie.find(';'))}}, "{}", "application/json");
        if (!answer || answer->status != 200) return json();
        const auto body = json::parse(answer->body);
        return body.contains("profile") ? body.at("profile") : body;
    }
    // The first printed line of `text` that holds `part`; "" when none does.
    static std::string lineWith(const std::string& text, const std::string& part) {
        const auto at = text.find(part);
        if (at == std::string::npos) return "";
        const auto start = text.rfind('\n', at);
        const auto begin = start == std::string::npos ? 0 : start + 1;
        return text.substr(begin, text.find('\n', at) - begin);
    }
    std::vector<std::string> languageCodes(const std::string& email) {
        std::vector<std::string> codes;
        for (const auto& language : serverProfile(email).value("languages", json::array())) codes.push_back(language.value("code", ""));
        return codes;
    }
};

// Italian is on its way when Japanese is added: Japanese leaves after Italian's answer, with it.
TEST_F(ListSavesScriptTest, ALanguageAddedWhileAnotherIsSavedKeepsBoth) {
    holdFirstUntilTheNextUpload(kSetLanguages);
    const ProgramRun run = runProgram({"--script", script("lists-languages-while-saving.txt")});
    ASSERT_EQ(run.status, 0) << run.output;
    const auto saves = platform.server().requests(kSetLanguages);
    ASSERT_EQ(saves.size(), 2u) << run.output;
    EXPECT_EQ(json::parse(saves.back().body)["languages"],
              json::parse(R"([{"code": "it", "level": "2"}, {"code": "ja", "level": "0"}])"));
    EXPECT_EQ(languageCodes("fresh@kestrova.test"), (std::vector<std::string>{"it", "ja"}));
    const auto list = programtest::lastScreen(run);
    EXPECT_NE(list.find("(Italian)\n  Professional working proficiency\n"), std::string::npos) << list;
    EXPECT_NE(list.find("(Japanese)\n  Elementary proficiency\n"), std::string::npos) << list;
}

// Italian's answer lands while Japanese's own save waits for it: Japanese's screen stays up until
// its own answer (held until the script has printed it), then closes on it.
TEST_F(ListSavesScriptTest, AnAddScreenClosesOnItsOwnSavesAnswerNotOnAnEarlierOne) {
    constexpr const char* kSecondSent = "/logos/schools/lists-second-save-sent.png";
    platform.server().injectFault(
        {.path = kSetLanguages, .count = 2, .holdUntil = platformserver::Fault::Hold{kAnalyticsUpload, 1}});
    // Japanese's answer goes once its screen was printed: an arrival on the upload's path counted
    // by the test, not an upload the app may skip while the one before is still on its way.
    auto& server = platform.server();
    auto running = std::async(std::launch::async, [&server] {
        return runProgram({"--script", script("lists-languages-own-answer.txt")}, std::chrono::seconds(240), true,
                          [&server](const std::string& line) {
                              if (line.rfind("report japanese-waiting:", 0) == 0) server.countArrival(kAnalyticsUpload);
                          });
    });
    // The second save leaves once the first has its answer in the app: the screen printed then has
    // seen that answer.
    const bool sent = platform.server().waitForArrivals(kSetLanguages, 2, std::chrono::minutes(3));
    httplib::Client client(platform.baseURL());
    client.set_read_timeout(30);
    EXPECT_TRUE(client.Get(kSecondSent));
    const ProgramRun run = running.get();
    ASSERT_TRUE(sent) << run.output;
    ASSERT_EQ(run.status, 0) << run.output;
    const auto waiting = programtest::printedAfter(run, "screen");
    EXPECT_NE(waiting.find("(Japanese) [disabled]"), std::string::npos) << "Japanese's screen stays up\n" << waiting;
    EXPECT_NE(waiting.find("(loading...)"), std::string::npos) << waiting;
    const auto list = programtest::lastScreen(run);
    EXPECT_NE(list.find("(Japanese)\n  Elementary proficiency\n"), std::string::npos) << list;
    EXPECT_EQ(languageCodes("fresh@kestrova.test"), (std::vector<std::string>{"it", "ja"})) << run.output;
}

// Italian's answer is held until the list has been shown again: the list, the add screen and the
// profile's card all count Italian while it is on its way, and the list marks it until its answer.
TEST_F(ListSavesScriptTest, ALanguageOnItsWayIsListedAndCannotBeAddedTwice) {
    constexpr const char* kRelease = "/logos/schools/lists-italian-shown.png";
    platform.server().injectFault({.path = kSetLanguages, .holdUntil = platformserver::Fault::Hold{kRelease, 1}});
    std::atomic<bool> released{false};
    auto& server = platform.server();
    const ProgramRun run = runProgram({"--script", script("lists-language-on-its-way.txt")}, std::chrono::seconds(240), true,
                                      [&server, &released](const std::string& line) {
                                          if (line.rfind("report italian-shown:", 0) != 0 || released.exchange(true)) return;
                                          server.countArrival(kRelease);
                                      });
    ASSERT_TRUE(released.load()) << run.output;
    ASSERT_EQ(run.status, 0) << run.output;
    const auto onItsWay = programtest::printedAfter(run, "screen");
    EXPECT_NE(onItsWay.find("(Italian)\n  Professional working proficiency\n  Being saved\n"), std::string::npos)
        << onItsWay;
    const auto profile = programtest::printedAfter(run, "screen", run.output.find("You have already added this language."));
    EXPECT_NE(profile.find("Italian"), std::string::npos) << "the profile's card lists Italian\n" << profile;
    const auto saved = programtest::lastScreen(run);
    EXPECT_NE(saved.find("(Italian)\n  Professional working proficiency\n"), std::string::npos) << saved;
    const auto saves = platform.server().requests(kSetLanguages);
    ASSERT_EQ(saves.size(), 1u) << "Italian was sent once\n" << run.output;
    EXPECT_EQ(languageCodes("fresh@kestrova.test"), (std::vector<std::string>{"it"}));
}

// The contract type is on its way when the criteria are opened again: the step shows it ticked, and
// the job category saved next keeps it, as its own save keeps the category.
TEST_F(ListSavesScriptTest, ACategoryChosenWhileTheContractTypeIsSavedKeepsBoth) {
    holdFirstUntilTheNextUpload(kSetCriteria);
    const ProgramRun run = runProgram({"--script", script("lists-criteria-while-saving.txt")});
    ASSERT_EQ(run.status, 0) << run.output;
    const auto reopened = programtest::printedAfter(run, "screen");
    EXPECT_NE(reopened.find("(Internship) [selected]"), std::string::npos) << reopened;
    ASSERT_EQ(platform.server().requests(kSetCriteria).size(), 2u) << run.output;
    const auto criteria = serverProfile("criteria@kestrova.test").value("search_criteria", json::object());
    std::vector<std::string> types;
    for (const auto& type : criteria.value("contract_types", json::array())) types.push_back(type.value("key", ""));
    std::vector<std::string> categories;
    for (const auto& category : criteria.value("position_categories", json::array())) categories.push_back(category.value("id", ""));
    EXPECT_EQ(types, (std::vector<std::string>{"internship"})) << criteria.dump();
    EXPECT_EQ(categories, (std::vector<std::string>{kMarketingDigital})) << criteria.dump();
}

// The goal's answer is held for the whole run: the card tapped while it is saved is refused, the
// one being saved stays the one shown, and the run stops at the refused tap.
TEST_F(ListSavesScriptTest, AGoalCardTappedWhileTheGoalIsSavedIsRefused) {
    ASSERT_EQ(runProgram({"--script", script("onboarding-signin.txt")}).status, 0);
    kestrova::KeyValueStorage::live().setBool(true, kestrova::KeyValueStorage::Key::didSignedUpCcWithoutSso);
    testsupport::HeldAnswer goal(platform.server(), {.path = kSetGoal});
    const ProgramRun run = runProgram({"--script", script("lists-goal-while-saving.txt")});
    EXPECT_NE(run.status, 0) << "the second card was chosen\n" << run.output;
    EXPECT_NE(run.output.find("is disabled and cannot be tapped"), std::string::npos) << run.output;
    const auto saving = programtest::printedAfter(run, "screen");
    EXPECT_NE(lineWith(saving, kKnowYourselfCard).find("[selected]"), std::string::npos) << saving;
    // On no screen of the run is the card tapped meanwhile the chosen one.
    for (std::size_t at = run.output.find(kExploreCard); at != std::string::npos; at = run.output.find(kExploreCard, at + 1)) {
        EXPECT_EQ(lineWith(run.output.substr(at), kExploreCard).find("[selected]"), std::string::npos) << run.output;
    }
    ASSERT_TRUE(goal.release());
    ASSERT_TRUE(platform.server().waitForAnswers(kSetGoal, 1, std::chrono::seconds(30)));
    const auto goals = platform.server().requests(kSetGoal);
    ASSERT_EQ(goals.size(), 1u);
    EXPECT_EQ(json::parse(goals[0].body)["status"], "UNIVERSAL_JOURNEY_STATUS_KNOW_YOURSELF");
}

// Italian's answer is held when she logs out with Japanese waiting behind it: the logout waits,
// Japanese leaves after Italian's answer under her session, and the server keeps both.
TEST_F(ListSavesScriptTest, ALanguageWaitingBehindAnotherLeavesBeforeTheLogoutEnds) {
    constexpr const char* kRelease = "/logos/schools/lists-logout-release.png";
    platform.server().injectFault({.path = kSetLanguages, .holdUntil = platformserver::Fault::Hold{kRelease, 1}});
    bool released = false;
    const ProgramRun run = runReleasingAtTheLogout("lists-languages-then-logout.txt", kRelease, released);
    ASSERT_TRUE(released) << run.output;
    ASSERT_EQ(run.status, 0) << run.output;
    const auto saves = platform.server().requests(kSetLanguages);
    ASSERT_EQ(saves.size(), 2u) << "the save waiting behind the held one never left\n" << run.output;
    EXPECT_EQ(saves[1].status, 200) << "Japanese left without her session";
    EXPECT_GE(saves[1].arrivedAt, saves[0].answeredAt) << "Japanese left before Italian's answer";
    EXPECT_EQ(languageCodes("fresh@kestrova.test"), (std::vector<std::string>{"it", "ja"}));
    EXPECT_NE(programtest::lastScreen(run).find("Log in"), std::string::npos) << run.output;
}

// No try of Italian's save is answered, and she logs out while its last try is on its way: the
// logout waits for it, and the lost answer that lets the logout end the session is the last the
// registry hears of that write (in the sanitizer build, a read of it after the logout is a fault).
// She is told it may not have been saved when she signs in again, not over the landing screen.
TEST_F(ListSavesScriptTest, ALogoutWaitingForAWriteNoTryOfWhichIsAnsweredEndsAndSheIsToldAtHerNextSignIn) {
    constexpr const char* kRelease = "/logos/schools/lists-lost-logout-release.png";
    platform.server().injectFault({.path = kSetLanguages, .count = 3, .cutConnection = true});
    platform.server().injectFault(
        {.path = kSetLanguages, .cutConnection = true, .holdUntil = platformserver::Fault::Hold{kRelease, 1}});
    bool released = false;
    const ProgramRun run = runReleasingAtTheLogout("lists-language-lost-then-logout.txt", kRelease, released);
    ASSERT_TRUE(released) << run.output;
    ASSERT_EQ(run.status, 0) << run.output;
    const auto saves = platform.server().requests(kSetLanguages);
    ASSERT_EQ(saves.size(), 4u) << run.output;
    for (const auto& save : saves) EXPECT_EQ(save.status, 0) << "a try was answered";
    EXPECT_TRUE(languageCodes("fresh@kestrova.test").empty());
    const auto landing = programtest::printedAfter(run, "screen");
    EXPECT_NE(landing.find("Log in"), std::string::npos) << run.output;
    EXPECT_EQ(landing.find("may not have been saved"), std::string::npos) << "told over the landing\n" << landing;
    EXPECT_EQ(programtest::occurrences(programtest::lastScreen(run), "may not have been saved"), 1u) << run.output;
}

// Italian's answer is held past the program's end with Japanese waiting behind it when she quits:
// the program keeps her languages, and the next launch, still signed in, saves them for her.
TEST_F(ListSavesScriptTest, ALanguageWaitingBehindAnotherWhenSheQuitsIsSavedAtTheNextLaunch) {
    constexpr const char* kRelease = "/logos/schools/lists-quit-release.png";
    platform.server().injectFault({.path = kSetLanguages, .holdUntil = platformserver::Fault::Hold{kRelease, 1}});
    const ProgramRun run = runProgram({"--script", script("lists-languages-then-quit.txt")});
    ASSERT_EQ(run.status, 0) << run.output;
    // Italian's answer lands once the program is gone: Japanese never left.
    platform.server().countArrival(kRelease);
    ASSERT_TRUE(platform.server().waitForAnswers(kSetLanguages, 1, std::chrono::minutes(1)));
    ASSERT_EQ(platform.server().requests(kSetLanguages).size(), 1u) << run.output;
    ASSERT_EQ(languageCodes("fresh@kestrova.test"), (std::vector<std::string>{"it"}));

    const ProgramRun relaunch = runProgram({"--script", script("relaunch-sends-kept-languages.txt")});
    ASSERT_EQ(relaunch.status, 0) << "her languages were not saved at the next launch\n" << relaunch.output;
    const auto saves = platform.server().requests(kSetLanguages);
    ASSERT_EQ(saves.size(), 2u) << relaunch.output;
    EXPECT_EQ(saves[1].status, 200) << "the languages left without her session";
    EXPECT_EQ(languageCodes("fresh@kestrova.test"), (std::vector<std::string>{"it", "ja"}));
}

}  // namespace
