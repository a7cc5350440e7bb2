// Her last change across a quit, end to end: a try whose answer was lost while the server was still
// at work on it lands after her next change, and she quits within the minute. The next launch,
// still hers, checks the thing once that try can no longer land and makes her last change again:
// the platform ends with it. A new experience whose every try was lost is brought back by the next
// launch's add form and stored once. What the platform holds is read from the platform.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "platform/foundation/FileManager.h"
#include "tests/app/program/PlatformCalls.h"
#include "tests/app/program/ProgramRun.h"
#include "tests/support/PlatformServerFixture.h"

namespace {

using nlohmann::json;
using programtest::ProgramRun;
using programtest::runProgram;
using programtest::script;

constexpr const char* kSetGoal = "/kestrova.mobile.v2/MobileService/SetUniversalJourneyStatus";
constexpr const char* kUpsertExperience = "/kestrova.mobile.v2/MobileService/UpsertExperience";

class AcrossAQuitScriptTest : public testsupport::PlatformServerTest {
protected:
    // One call of the student's own, through a web session of hers, as another device would make it.
    json callAs(const std::string& email, const std::string& path, const json& body) {
        httplib::Client client("127.0.0.1", platform.server().port());
        const auto tokens = platform.server().issueTokens(email);
        const auto session = client.Post("/api/mobile/v3/token_to_session", json{{"token", tokens.accessToken}}.dump(),
                                         "application/json");
        if (!session || session->status != 200) return json::object();
        const std::string cookie = session->get_header_value("Set-Cookie");
        const auto answer = client.Post(path, httplib::Headers{{"Cookie", cookie.substr(0, cookie.find(';'))}},
                                        body.dump(), "application/json");
        if (!answer || answer->status != 200) return json::object();
        return json::parse(answer->body);
    }
    json profileOf(const std::string& email) {
        const auto answer = callAs(email, "/kestrova.mobile.v1/MobileService/GetProfile", json::object());
        return answer.contains("profile") ? answer.at("profile") : answer;
    }
    std::vector<std::string> languagesOf(const std::string& email) {
        std::vector<std::string> codes;
        for (const auto& language : profileOf(email).value("languages", json::array())) codes.push_back(language.value("code", ""));
        return codes;
    }

    // Runs the first script with the first call to `path` cut and held: once the script says her
    // next change was answered ("report next-answered"), the held try acts, and once it has,
    // `acted` is asked for, which the script waits for before it quits. Whether the try acted.
    bool runWithALateTry(const char* name, const char* path, const char* acted, ProgramRun& run) {
        constexpr const char* kActs = "/logos/schools/late-try-acts.png";
        auto& server = platform.server();
        const auto before = server.answers(path);
        server.injectFault({.path = path, .count = 1, .holdUntil = platformserver::Fault::Hold{kActs, 1}, .actsAfterCut = true});
        bool actedLate = false;
        run = runProgram({"--script", script(name)}, std::chrono::seconds(240), true, [&](const std::string& line) {
            if (line.rfind("report next-answered:", 0) != 0 && line.rfind("report unsave-answered:", 0) != 0) return;
            server.countArrival(kActs);
            // The resend, her next change on the same path, then the held try once it acted.
            const bool samePath = std::string(path) != programtest::kSave;
            actedLate = server.waitForAnswers(path, before + (samePath ? 3 : 2), programtest::kDeadline);
            httplib::Client("127.0.0.1", server.port()).Get(acted);
        });
        return actedLate;
    }

    // "Audit intern" added with every try's answer lost, the server acting on the first only once
    // the next create arrives, and she quits.
    static constexpr int kTries = 4;
    void loseEveryTryOfAnExperienceThenQuit() {
        programtest::promptAfterTheFirstJobDetailsForEveryone(platform.server());
        platform.server().injectFault({.path = kUpsertExperience,
                                       .holdUntil = platformserver::Fault::Hold{kUpsertExperience, kTries},
                                       .actsAfterCut = true});
        platform.server().injectFault({.path = kUpsertExperience, .count = kTries - 1, .cutConnection = true});
        const ProgramRun run = runProgram({"--script", script("lost-experience-then-quit.txt")});
        ASSERT_EQ(run.status, 0) << run.output;
    }
    // The launch that sent it again sent it once, under the first key, and the server holds it once.
    void expectTheLastLaunchSentTheSameCreateStoredOnce() {
        ASSERT_TRUE(platform.server().waitForAnswers(kUpsertExperience, 2, std::chrono::seconds(30))) << "the first and the launch's";
        const auto sent = platform.server().requests(kUpsertExperience);
        ASSERT_EQ(sent.size(), static_cast<std::size_t>(kTries + 1)) << "sent by no launch, or by more than one";
        EXPECT_EQ(sent.back().header("Idempotency-Key"), sent.front().header("Idempotency-Key")) << "the same create";
        std::vector<std::string> titles;
        for (const auto& experience : profileOf("fresh@kestrova.test").value("experiences", json::array())) {
            titles.push_back(experience.value("title", ""));
        }
        EXPECT_EQ(titles, std::vector<std::string>{"Audit intern"}) << "stored once";
    }
};

// Her save's first try lands after her unsave, and she quits: the next launch unsaves it again.
TEST_F(AcrossAQuitScriptTest, ASaveSheUndidThatLandedLateIsUndoneByTheNextLaunch) {
    using programtest::kUnsave;
    programtest::promptFromTheFeedForEveryone(platform.server());
    ProgramRun run;
    ASSERT_TRUE(runWithALateTry("late-save-after-unsave-then-quit.txt", programtest::kSave, "/logos/schools/late-save-acted.png", run))
        << run.output;
    ASSERT_EQ(run.status, 0) << run.output;
    const auto savedList = [&] { return callAs(testsupport::kDemoEmail, programtest::kSavedList, {{"page_size", 20}}).dump(); };
    ASSERT_NE(savedList().find(programtest::kFirstOffer), std::string::npos) << "the late try saved it again";
    ASSERT_EQ(platform.server().requests(kUnsave).size(), 1u);

    const ProgramRun relaunch = runProgram({"--script", script("relaunch-undoes-late-save.txt")});
    ASSERT_EQ(relaunch.status, 0) << relaunch.output;
    const auto unsaves = platform.server().requests(kUnsave);
    ASSERT_EQ(unsaves.size(), 2u) << "her unsave made again once";
    EXPECT_EQ(unsaves[1].status, 200);
    EXPECT_EQ(savedList().find(programtest::kFirstOffer), std::string::npos) << "the server keeps the save she undid";
    EXPECT_EQ(relaunch.output.find("may not have been"), std::string::npos) << "nothing told of it\n" << relaunch.output;
}

// Italian's first try lands after she added Japanese, and she quits: the next launch saves both again.
TEST_F(AcrossAQuitScriptTest, LanguagesALateTryCutBackAreSavedAgainByTheNextLaunch) {
    programtest::promptAfterTheFirstJobDetailsForEveryone(platform.server());
    ProgramRun run;
    ASSERT_TRUE(runWithALateTry("late-languages-then-quit.txt", programtest::kSetLanguages, "/logos/schools/late-languages-acted.png", run))
        << run.output;
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_EQ(languagesOf("fresh@kestrova.test"), std::vector<std::string>{"it"}) << "the late try left Italian alone";

    const ProgramRun relaunch = runProgram({"--script", script("relaunch-undoes-late-languages.txt")});
    ASSERT_EQ(relaunch.status, 0) << relaunch.output;
    EXPECT_EQ(languagesOf("fresh@kestrova.test"), (std::vector<std::string>{"it", "ja"}));
    EXPECT_EQ(relaunch.output.find("may not have been"), std::string::npos) << relaunch.output;
}

// Every try of her Italian is cut before the server acts, and she quits; German is added from
// another device before the next launch. That launch makes her change on what the server holds:
// Italian is saved, and German kept.
TEST_F(AcrossAQuitScriptTest, LanguagesWhoseEveryTryWasCutAreHerChangeAtTheNextLaunch) {
    programtest::promptAfterTheFirstJobDetailsForEveryone(platform.server());
    platform.server().injectFault({.path = programtest::kSetLanguages, .count = 4, .cutConnection = true});
    const ProgramRun run = runProgram({"--script", script("languages-every-try-cut-then-quit.txt")});
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_EQ(platform.server().requests(programtest::kSetLanguages).size(), 4u) << run.output;
    ASSERT_TRUE(languagesOf("fresh@kestrova.test").empty());
    callAs("fresh@kestrova.test", programtest::kSetLanguages, {{"languages", json::array({json{{"code", "de"}, {"level", "0"}}})}});
    ASSERT_EQ(languagesOf("fresh@kestrova.test"), std::vector<std::string>{"de"});

    const ProgramRun relaunch = runProgram({"--script", script("relaunch-makes-her-languages-again.txt")});
    ASSERT_EQ(relaunch.status, 0) << relaunch.output;
    ASSERT_TRUE(platform.server().waitForAnswers(programtest::kSetLanguages, 2, std::chrono::seconds(30))) << "the other device's and hers";
    EXPECT_EQ(languagesOf("fresh@kestrova.test"), (std::vector<std::string>{"de", "it"}));
}

// Her first goal's try lands after she chose another, and she quits: the next launch stores her
// last goal again.
TEST_F(AcrossAQuitScriptTest, AGoalALateTryReplacedIsStoredAgainByTheNextLaunch) {
    programtest::promptAfterTheFirstJobDetailsForEveryone(platform.server());
    const auto goal = [&] { return callAs(testsupport::kDemoEmail, "/kestrova.mobile.v2/MobileService/GetUniversalJourneyStatus", json::object()).value("status", ""); };
    ProgramRun run;
    ASSERT_TRUE(runWithALateTry("late-goal-then-quit.txt", kSetGoal, "/logos/schools/late-goal-acted.png", run)) << run.output;
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_EQ(goal(), "UNIVERSAL_JOURNEY_STATUS_EXPLORE_MARKET") << "the late try stored her first goal again";

    const ProgramRun relaunch = runProgram({"--script", script("relaunch-undoes-late-goal.txt")});
    ASSERT_EQ(relaunch.status, 0) << relaunch.output;
    EXPECT_EQ(goal(), "UNIVERSAL_JOURNEY_STATUS_KNOW_YOURSELF");
    EXPECT_EQ(relaunch.output.find("may not have been"), std::string::npos) << relaunch.output;
}

// Every try of "Audit intern" loses its answer, the server acting on the first only once the next
// create arrives, and she quits. The next launch's add form brings it back under its key: sent as
// it is, the server holds it once.
TEST_F(AcrossAQuitScriptTest, ANewExperienceWhoseEveryTryWasLostIsBroughtBackByTheNextLaunchAndStoredOnce) {
    ASSERT_NO_FATAL_FAILURE(loseEveryTryOfAnExperienceThenQuit());

    const ProgramRun relaunch = runProgram({"--script", script("relaunch-brings-back-lost-experience.txt")});
    ASSERT_EQ(relaunch.status, 0) << "the form did not bring it back\n" << relaunch.output;
    EXPECT_NE(programtest::printedAfter(relaunch, "screen").find("Role: \"Audit intern\""), std::string::npos) << relaunch.output;
    expectTheLastLaunchSentTheSameCreateStoredOnce();
}

// The same, with a launch in between that takes what the quit kept and is killed before its own
// quit: the launch after it still brings the create back, and the server holds it once.
TEST_F(AcrossAQuitScriptTest, ALaunchKilledBeforeItsQuitLeavesTheNextOneTheKeptCreate) {
    ASSERT_NO_FATAL_FAILURE(loseEveryTryOfAnExperienceThenQuit());

    const ProgramRun killed = runProgram({"--script", script("relaunch-killed-after-taking-the-carry.txt")}, std::chrono::seconds(240),
                                         true, {}, [](const std::string& line) { return line.rfind("report launched", 0) == 0; });
    ASSERT_TRUE(killed.killed) << killed.output;

    const ProgramRun relaunch = runProgram({"--script", script("relaunch-after-a-kill-brings-back-lost-experience.txt")});
    ASSERT_EQ(relaunch.status, 0) << "the form did not bring it back\n" << relaunch.output;
    expectTheLastLaunchSentTheSameCreateStoredOnce();
}

// Five saves whose every try is cut, and a quit; then a launch that, past their window, reads the
// offers and makes the saves again, which the server holds. Killed while those are out (no quit runs),
// it has left them in the kept file; the launch after it, the server answering, makes all five.
TEST_F(AcrossAQuitScriptTest, ALaunchKilledWhileItMakesCarriedSavesAgainLeavesThemToTheNextLaunch) {
    using programtest::kSave;
    programtest::promptFromTheFeedForEveryone(platform.server());
    auto& server = platform.server();
    // Each save's first try is held until the five are made, so that none is told lost before the
    // next swipe; then every try is cut.
    constexpr const char* kSwiped = "/logos/schools/five-saves-swiped.png";
    server.injectFault({.path = kSave, .count = 5, .cutConnection = true, .holdUntil = platformserver::Fault::Hold{kSwiped, 1}});
    server.injectFault({.path = kSave, .count = 1000, .cutConnection = true});
    bool fiveHeld = false;
    const ProgramRun run = runProgram({"--script", script("carry-five-saves-every-try-cut-then-quit.txt")}, std::chrono::seconds(240),
                                      true, [&](const std::string& line) {
                                          if (line.rfind("report swiped", 0) != 0) return;
                                          fiveHeld = server.waitForHeld(kSwiped, 5, programtest::kDeadline);
                                          server.countArrival(kSwiped);
                                      });
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_TRUE(fiveHeld) << "five saves not made\n" << run.output;
    ASSERT_EQ(server.requests(kSave).size(), 20u) << "five saves, four tries each\n" << run.output;

    const auto group = foundation::FileManager::defaultManager().containerURL("group.com.kestrova.app");
    ASSERT_TRUE(group);
    const auto keptFile = *group / "unanswered-writes.json";
    // The offers the file lists as made again and still unsettled (the thing's round counted).
    const auto remadeInTheFile = [&] {
        std::vector<std::string> offers;
        std::ifstream in(keptFile, std::ios::binary);
        const auto kept = nlohmann::json::parse(in, nullptr, false);
        if (!kept.is_object()) return offers;
        for (const auto& thing : kept.value("unsettled", json::array())) {
            const auto name = thing.value("thing", "");
            if (name.rfind("jobAd:", 0) == 0 && thing.value("rounds", 0) >= 1) offers.push_back(name.substr(6));
        }
        return offers;
    };
    std::vector<std::string> remade;
    std::string keptAtTheKill;
    bool heldAtTheKill = false;
    // The launch's saves made again are held out, then cut once it is killed: the kill comes while
    // they are out, and none of them acts.
    constexpr const char* kKilled = "/logos/schools/the-launch-was-killed.png";
    server.clearFaults();
    server.injectFault({.path = kSave, .count = 5, .cutConnection = true, .holdUntil = platformserver::Fault::Hold{kKilled, 1}});
    server.injectFault({.path = kSave, .count = 1000, .cutConnection = true});
    const ProgramRun killed = runProgram(
        {"--script", script("relaunch-remakes-carried-saves-then-killed.txt")}, std::chrono::seconds(240), true, {},
        [&](const std::string& line) {
            if (line.rfind("report remade", 0) != 0) return false;
            // The state the kill must come in: each save made again and out, and listed so. The file
            // is written as they are made; the deadline stays well inside their tries' time-out, past
            // which a lost try would list them again.
            heldAtTheKill = server.waitForHeld(kKilled, 5, programtest::kDeadline);
            for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
                 remadeInTheFile().size() < 5 && std::chrono::steady_clock::now() < until;) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            remade = remadeInTheFile();
            std::ifstream in(keptFile, std::ios::binary);
            keptAtTheKill.assign(std::istreambuf_iterator<char>(in), {});
            return true;
        });
    EXPECT_TRUE(heldAtTheKill) << "each made again once, at the end of its window";
    server.countArrival(kKilled);
    ASSERT_TRUE(killed.killed) << killed.output;
    ASSERT_EQ(remade.size(), 5u) << "the file does not list the saves made again: " << keptAtTheKill << "\n" << killed.output;

    server.clearFaults();
    const ProgramRun relaunch = runProgram({"--script", script("relaunch-makes-carried-saves-after-a-kill.txt")});
    ASSERT_EQ(relaunch.status, 0) << relaunch.output;
    auto saved = callAs(testsupport::kDemoEmail, programtest::kSavedList, {{"page_size", 50}}).dump();
    std::transform(saved.begin(), saved.end(), saved.begin(), [](unsigned char c) { return std::tolower(c); });
    for (auto offer : remade) {
        std::transform(offer.begin(), offer.end(), offer.begin(), [](unsigned char c) { return std::tolower(c); });
        EXPECT_NE(saved.find(offer), std::string::npos) << offer << " not saved\n" << relaunch.output;
    }
}

}  // namespace
