// What the student did just before a logout or a quit, and a refusal on My jobs, through the built
// program against the local platform: her actions leave for her, under her session, before the
// session or the program ends, in the order she made them; a refused unsave is told where she made
// it, and the list shows the offer again. The answers that matter are held, released when the
// script reports where it is.
#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <csignal>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "platform/foundation/FileManager.h"
#include "tests/app/program/PlatformCalls.h"
#include "tests/app/program/ProgramRun.h"
#include "tests/support/PlatformServerFixture.h"
#include "tools/platform-server/routes/JobSeed.h"

namespace {

using programtest::ProgramRun;
using programtest::runProgram;
using programtest::script;

using programtest::kSave;
using programtest::kSavedList;
using programtest::kUnsave;
constexpr const char* kKeptSavedIds = "/kestrova.mobile.v1/MobileService/ListSavedActiveJobAdsIds";
constexpr const char* kReadJobAd = "/kestrova.mobile.v1/MobileService/GetJobAd";
constexpr const char* kNeverAsked = "/logos/schools/never-asked.png";
// The first offer of the demo student's feed, and the first job of her saved list.
using programtest::kFirstOffer;
using programtest::kFirstSaved;
constexpr const char* kUnsaveRefused = "The job could not be removed from your saved jobs. Please try again.";
// A path nothing asks for: the held answer goes once the test counts an arrival on it.
constexpr const char* kRelease = "/logos/schools/saves-released.png";
using programtest::kDeadline;

// Runs the script; the answer held until kRelease goes once the script prints "report <label>".
ProgramRun runReleasingAt(testsupport::LocalPlatform& platform, const char* name, const std::string& label) {
    auto released = std::make_shared<std::atomic<bool>>(false);
    auto& server = platform.server();
    const auto run = runProgram({"--script", script(name)}, std::chrono::seconds(240), true,
                                [&server, released, label](const std::string& line) {
                                    if (line.rfind("report " + label + ":", 0) != 0 || released->exchange(true)) return;
                                    // Counted before the call is held, the arrival would not let it go.
                                    server.waitForHeld(kRelease, 1, kDeadline);
                                    server.countArrival(kRelease);
                                });
    EXPECT_TRUE(released->load()) << "the script never reported " << label;
    return run;
}

// Runs the script with the demo's save held until it reports `label`, then refused (500).
ProgramRun runWithSaveRefusedAt(testsupport::LocalPlatform& platform, const char* name, const std::string& label) {
    platform.server().injectFault({.path = kSave, .status = 500, .holdUntil = platformserver::Fault::Hold{kRelease, 1}});
    return runReleasingAt(platform, name, label);
}

std::string demoSavedList(testsupport::LocalPlatform& platform) { return programtest::demoSavedList(platform.server()); }

bool demoHolds(testsupport::LocalPlatform& platform, const char* title) {
    return demoSavedList(platform).find(title) != std::string::npos;
}

// Each road on a platform and a home of its own, every student getting the feed's pre-prompt.
class SavesBeforeTheEndTest : public ::testing::Test {
protected:
    static std::unique_ptr<testsupport::LocalPlatform> freshPlatform() {
        auto platform = std::make_unique<testsupport::LocalPlatform>();
        programtest::promptFromTheFeedForEveryone(platform->server());
        return platform;
    }
};

// A card's save still in its half second, or a swipe's still under its "Saved!", when she quits:
// the program sends it, and ends once it has its answer.
TEST_F(SavesBeforeTheEndTest, AnActionStillInItsDelayWhenSheQuitsIsSavedForHer) {
    for (const char* name : {"saves-toggle-then-quit.txt", "saves-swipe-then-quit.txt"}) {
        SCOPED_TRACE(name);
        const auto platform = freshPlatform();
        ASSERT_FALSE(demoHolds(*platform, kFirstOffer)) << "the seeds already save the offer";
        const ProgramRun run = runProgram({"--script", script(name)});
        ASSERT_EQ(run.status, 0) << run.output;
        const auto saves = platform->server().requests(kSave);
        ASSERT_EQ(saves.size(), 1u) << "the save never left before the program ended\n" << run.output;
        EXPECT_EQ(saves[0].status, 200) << "the save left without her session";
        EXPECT_TRUE(demoHolds(*platform, kFirstOffer)) << demoSavedList(*platform);
    }
}

// Save held, unsave behind it, logout: the logout waits for the save's answer, the unsave leaves
// after it under her session, and the platform ends with the offer unsaved, as she left it.
TEST_F(SavesBeforeTheEndTest, AnUnsaveWaitingBehindAHeldSaveLeavesBeforeTheLogoutEnds) {
    const auto platform = freshPlatform();
    platform->server().injectFault({.path = kSave, .holdUntil = platformserver::Fault::Hold{kRelease, 1}});
    const ProgramRun run = runReleasingAt(*platform, "saves-held-save-then-logout.txt", "logout-asked");
    ASSERT_EQ(run.status, 0) << run.output;
    const auto saves = platform->server().requests(kSave);
    const auto unsaves = platform->server().requests(kUnsave);
    ASSERT_EQ(saves.size(), 1u) << run.output;
    ASSERT_EQ(unsaves.size(), 1u) << "the unsave behind the save was stranded\n" << run.output;
    EXPECT_EQ(saves[0].status, 200);
    EXPECT_EQ(unsaves[0].status, 200) << "the unsave left without her session";
    EXPECT_GE(unsaves[0].arrivedAt, saves[0].answeredAt) << "the unsave left before the save it follows";
    EXPECT_FALSE(demoHolds(*platform, kFirstOffer)) << demoSavedList(*platform);
    EXPECT_NE(programtest::lastScreen(run).find("Log in"), std::string::npos) << run.output;
}

// She logs out while her save's answer is held, and quits before it comes: the program's end waits
// its few seconds, then the logout ends all the same, so the next start finds nobody signed in and
// tells her then (nothing shown as the program ends is seen) that her last action may not have been
// saved (it left: the server may hold it), never that it could not be sent; it is not sent again.
TEST_F(SavesBeforeTheEndTest, ALogoutStillWaitingWhenSheQuitsEndsBeforeTheProgramDoes) {
    const auto platform = freshPlatform();
    platform->server().injectFault({.path = kSave, .holdUntil = platformserver::Fault::Hold{kRelease, 1}});
    const ProgramRun run = runProgram({"--script", script("saves-held-save-logout-then-quit.txt")});
    platform->server().countArrival(kRelease);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(platform->server().waitForArrivals(kSave, 1, kDeadline)) << run.output;
    const ProgramRun relaunch = runProgram({"--script", script("relaunch-told-signed-out.txt")});
    ASSERT_EQ(relaunch.status, 0) << "she was still signed in, or not told\n" << relaunch.output;
    const auto told = programtest::printedAfter(relaunch, "screen");
    EXPECT_NE(told.find("may not have been saved before the app closed"), std::string::npos) << told;
    EXPECT_EQ(told.find("could not be sent"), std::string::npos) << "a save that left told as never sent\n" << told;
    EXPECT_EQ(platform->server().requests(kSave).size(), 1u) << "an action of an ended session was sent again";
}

// She logs out while her save's answer is held, the logout's wait runs out (the sign-in shows),
// and she quits before the answer comes: the next start tells her, once, that her last change to
// her saved jobs may not have been saved, and sends nothing again.
TEST_F(SavesBeforeTheEndTest, ASaveStillOnItsWayWhenALogoutEndedIsToldAtTheNextLaunch) {
    const auto platform = freshPlatform();
    platform->server().injectFault({.path = kSave, .holdUntil = platformserver::Fault::Hold{kRelease, 1}});
    const ProgramRun run = runProgram({"--script", script("saves-logout-wait-runs-out-then-quit.txt")});
    ASSERT_EQ(run.status, 0) << run.output;
    platform->server().countArrival(kRelease);
    ASSERT_TRUE(platform->server().waitForAnswers(kSave, 1, kDeadline)) << run.output;

    const ProgramRun relaunch = runProgram({"--script", script("relaunch-told-signed-out.txt")});
    ASSERT_EQ(relaunch.status, 0) << "she was not told\n" << relaunch.output;
    const auto told = programtest::printedAfter(relaunch, "screen");
    EXPECT_NE(told.find("Some of your last changes to your saved jobs may not have been saved before the app closed. "
                        "Check My jobs."),
              std::string::npos)
        << told;
    EXPECT_EQ(programtest::lastScreen(relaunch).find("=== alert"), std::string::npos) << "told more than once\n"
                                                                                    << relaunch.output;
    EXPECT_EQ(platform->server().requests(kSave).size(), 1u) << "an action of an ended session was sent again";
}

// She logs out while her save's answer is held, and the program is sent SIGTERM during the logout's
// wait; the server answers the save then. The next launch tells her nothing of it: the save holds.
TEST_F(SavesBeforeTheEndTest, ASaveAnsweredAfterASigtermEndedALogoutsWaitIsToldNothingAtTheNextLaunch) {
    const auto platform = freshPlatform();
    auto& server = platform->server();
    server.injectFault({.path = kSave, .holdUntil = platformserver::Fault::Hold{kRelease, 1}});
    std::atomic<int> pid{0};
    bool signalled = false;
    const ProgramRun run = runProgram(
        {"--script", script("saves-held-save-logout-then-sigterm.txt")}, std::chrono::seconds(240), true,
        [&](const std::string& line) {
            if (line.rfind("report logout-asked:", 0) != 0 || signalled) return;
            signalled = server.waitForHeld(kRelease, 1, kDeadline) && ::kill(pid.load(), SIGTERM) == 0;
            server.countArrival(kRelease);
        },
        {}, [&](int started) { pid = started; });
    ASSERT_TRUE(signalled) << run.output;
    ASSERT_TRUE(server.waitForAnswers(kSave, 1, kDeadline)) << run.output;
    ASSERT_TRUE(demoHolds(*platform, kFirstOffer)) << demoSavedList(*platform);

    const ProgramRun relaunch = runProgram({"--script", script("relaunch-after-a-sigterm-during-a-logout.txt")});
    ASSERT_EQ(relaunch.status, 0) << relaunch.output;
    EXPECT_EQ(relaunch.output.find("may not have been saved"), std::string::npos) << "run:\n" << run.output << "\nrelaunch:\n"
                                                                                  << relaunch.output;
    EXPECT_EQ(server.requests(kSave).size(), 1u);
}

// An unsave refused on My jobs, its answer landing with the list on screen or while she is on her
// feed: My jobs tells her, and lists the offer again where the platform lists it, first. On screen,
// the list's reads stay held: the row is back at once, not when the list is read again (nor below
// a next page asked for while it was away, whose first row bears the same title).
TEST_F(SavesBeforeTheEndTest, AnUnsaveRefusedOnMyJobsIsToldThereAndTheOfferIsListedAgain) {
    struct Case {
        const char* script;
        const char* reportedAt;  // none: the refusal is not held
    };
    for (const auto& c : {Case{"saves-unsave-refused-on-my-jobs.txt", nullptr},
                          Case{"saves-unsave-refused-elsewhere.txt", "left-my-jobs"}}) {
        SCOPED_TRACE(c.script);
        const auto platform = freshPlatform();
        platformserver::Fault refusal{.path = kUnsave, .status = 500};
        if (c.reportedAt) refusal.holdUntil = platformserver::Fault::Hold{kRelease, 1};
        platform->server().injectFault(refusal);
        if (!c.reportedAt) {
            // Never released: the server's end lets them go.
            platform->server().injectFault({.path = kSavedList, .count = 2, .skip = 1,
                                            .holdUntil = platformserver::Fault::Hold{kNeverAsked, 1}});
        }
        const ProgramRun run =
            c.reportedAt ? runReleasingAt(*platform, c.script, c.reportedAt) : runProgram({"--script", script(c.script)});
        ASSERT_EQ(run.status, 0) << run.output;
        const auto unsaves = platform->server().requests(kUnsave);
        ASSERT_EQ(unsaves.size(), 1u) << run.output;
        EXPECT_EQ(unsaves[0].status, 500);
        const auto screen = programtest::lastScreen(run);
        EXPECT_NE(screen.find(kUnsaveRefused), std::string::npos) << screen;
        const auto first = screen.find("[3] (");
        ASSERT_NE(first, std::string::npos) << screen;
        EXPECT_EQ(screen.substr(first, screen.find('\n', first) - first), std::string("[3] (") + kFirstSaved + ")") << screen;
        EXPECT_TRUE(demoHolds(*platform, kFirstSaved)) << demoSavedList(*platform);
    }
}

}  // namespace

namespace {

constexpr const char* kApply = "/kestrova.mobile.v2/MobileService/FastApply";

// A save refused while the logout waits for it: the session ends, and the sign-in says the offer
// was not saved, as the platform shows.
TEST_F(SavesBeforeTheEndTest, ASaveRefusedWhileTheLogoutWaitsIsToldOverTheSignIn) {
    const auto platform = freshPlatform();
    const ProgramRun run = runWithSaveRefusedAt(*platform, "saves-refused-while-logout-waits.txt", "logout-asked");
    ASSERT_EQ(run.status, 0) << run.output;
    const auto saves = platform->server().requests(kSave);
    ASSERT_EQ(saves.size(), 1u) << run.output;
    EXPECT_EQ(saves[0].status, 500);
    const auto screen = programtest::lastScreen(run);
    EXPECT_NE(screen.find("Log in"), std::string::npos) << screen;
    EXPECT_FALSE(demoHolds(*platform, kFirstOffer)) << demoSavedList(*platform);
}

// A save made on an offer's details, refused once she went back to her feed: the details are gone,
// so she is told where she is, once, and the platform does not hold it.
TEST_F(SavesBeforeTheEndTest, ASaveRefusedAfterItsDetailsWereLeftIsToldWhereSheIs) {
    const auto platform = freshPlatform();
    const ProgramRun run = runWithSaveRefusedAt(*platform, "saves-details-refused-after-back.txt", "back-on-feed");
    ASSERT_EQ(run.status, 0) << "she was not told\n" << run.output;
    const auto saves = platform->server().requests(kSave);
    ASSERT_EQ(saves.size(), 1u) << run.output;
    EXPECT_EQ(saves[0].status, 500);
    const auto told = programtest::printedAfter(run, "screen");
    EXPECT_NE(told.find("A job offer you saved could not be saved."), std::string::npos) << told;
    EXPECT_EQ(programtest::lastScreen(run).find("=== alert"), std::string::npos) << "told more than once\n" << run.output;
    EXPECT_FALSE(demoHolds(*platform, kFirstOffer)) << demoSavedList(*platform);
}

// The demo's save refused once her logout's wait ran out, while the second student signs in:
// nothing of it is shown over the second student's sign-in or in her session; the demo is told
// when she signs in again.
TEST_F(SavesBeforeTheEndTest, ASaveRefusedAfterHerLogoutIsToldToHerNotToTheNextStudent) {
    const auto platform = freshPlatform();
    const ProgramRun run = runWithSaveRefusedAt(*platform, "saves-late-refusal-next-student.txt", "second-signing-in");
    ASSERT_EQ(run.status, 0) << "she was never told\n" << run.output;
    const std::string refused = "Some of your last changes to your saved jobs could not be saved.";
    const auto herSignInAgain = run.output.rfind("> type password Demo-Student-2024");
    ASSERT_NE(herSignInAgain, std::string::npos) << run.output;
    EXPECT_EQ(run.output.substr(0, herSignInAgain).find(refused), std::string::npos)
        << "told to the second student\n" << run.output;
    EXPECT_NE(programtest::lastScreen(run).find(refused), std::string::npos) << run.output;
}

// An application on its way when she logs out: the logout waits for it. Its first answer refuses
// her token: under her session still, the token is refreshed and the application sent again, and
// the platform holds it. Refused outright, the sign-in tells her.
TEST_F(SavesBeforeTheEndTest, AnApplicationOnItsWayIsWaitedForByTheLogoutAndARefusalIsTold) {
    struct Case {
        const char* script;
        int status;
    };
    for (const auto& c : {Case{"apply-held-then-logout.txt", 401}, Case{"apply-refused-while-logout-waits.txt", 500}}) {
        SCOPED_TRACE(c.script);
        const auto platform = freshPlatform();
        platform->server().injectFault({.path = kApply, .status = c.status, .holdUntil = platformserver::Fault::Hold{kRelease, 1}});
        const ProgramRun run = runReleasingAt(*platform, c.script, "logout-asked");
        ASSERT_EQ(run.status, 0) << run.output;
        const auto applications = platform->server().requests(kApply);
        ASSERT_FALSE(applications.empty()) << run.output;
        EXPECT_EQ(applications[0].status, c.status);
        if (c.status == 401) {
            ASSERT_EQ(applications.size(), 2u) << "the application was not sent again under her session\n" << run.output;
            EXPECT_EQ(applications[1].status, 200);
        } else {
            EXPECT_EQ(applications.size(), 1u) << run.output;
        }
        EXPECT_NE(programtest::lastScreen(run).find("Log in"), std::string::npos) << run.output;
    }
}

// A launch still signed in after a run that kept what this launch cannot send for her (another
// student's writes, her own cut short with a sign-in that is not hers any more, a sign-up left
// without its answer): a script that lets the launch's time pass meets the home and the notice, as
// a person at the terminal does, and the file is not told twice.
TEST_F(SavesBeforeTheEndTest, ASignedInLaunchTellsWhatTheLastRunKeptOverTheHome) {
    struct Case {
        const char* what;
        const char* kept;
        const char* notice;
    };
    const Case cases[] = {
        {"another student's writes",
         R"({"userId":"11111111-2222-4333-8444-555555555555","signIn":"0","refused":0,"writes":[{"left":false}],"elsewhere":[]})",
         "the session they belong to has ended"},
        {"a file cut short", R"({"userId":"6F1C2B9E-3D4A-4E8B-9C7D-1A2B3C4D5E60","signIn":"0","refused":0,"writes":[{"le)",
         "may not have been saved before the app closed"},
        {"a sign-up's", R"({"signIn":"","refused":0,"writes":[],"elsewhere":[{"signUp":true}]})",
         "Your account may have been created before the app closed."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto platform = freshPlatform();
        const ProgramRun signIn = runProgram({"--script", script("signin.txt")});
        ASSERT_EQ(signIn.status, 0) << signIn.output;
        const auto group = foundation::FileManager::defaultManager().containerURL("group.com.kestrova.app");
        ASSERT_TRUE(group);
        std::ofstream(*group / "unanswered-writes.json", std::ios::binary) << c.kept;

        const ProgramRun relaunch = runProgram({"--script", script("relaunch-told-kept-signed-in.txt")});
        ASSERT_EQ(relaunch.status, 0) << "she was not told over the home\n" << relaunch.output;
        const auto told = programtest::printedAfter(relaunch, "screen");
        EXPECT_NE(told.find(c.notice), std::string::npos) << told;
        EXPECT_FALSE(std::filesystem::exists(*group / "unanswered-writes.json")) << "told, the file is dropped";
    }
}

// A save held past the program's end with an unsave behind it: the quit keeps both, and the next
// launch, still signed in, reads the save back (the platform saved it meanwhile) and sends the
// unsave under her session. The platform ends with the offer unsaved, as she left it.
TEST_F(SavesBeforeTheEndTest, WhatAQuitLeftWithoutAnAnswerIsSentAtTheNextLaunch) {
    const auto platform = freshPlatform();
    platform->server().injectFault({.path = kSave, .holdUntil = platformserver::Fault::Hold{kRelease, 1}});
    const ProgramRun run = runProgram({"--script", script("quit-held-save-then-unsave.txt")});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(platform->server().requests(kUnsave).empty()) << "the unsave left before the save's answer\n" << run.output;
    // The save's answer lands once the program is gone.
    platform->server().countArrival(kRelease);
    ASSERT_TRUE(platform->server().waitForAnswers(kSave, 1, kDeadline));
    ASSERT_TRUE(demoHolds(*platform, kFirstOffer));

    const ProgramRun relaunch = runProgram({"--script", script("relaunch-sends-kept-unsave.txt")});
    ASSERT_EQ(relaunch.status, 0) << "the kept unsave never left\n" << relaunch.output;
    const auto unsaves = platform->server().requests(kUnsave);
    ASSERT_EQ(unsaves.size(), 1u) << relaunch.output;
    EXPECT_EQ(unsaves[0].status, 200) << "the unsave left without her session";
    EXPECT_EQ(platform->server().requests(kSave).size(), 1u) << "the save read back as landed was sent again";
    EXPECT_FALSE(demoHolds(*platform, kFirstOffer)) << demoSavedList(*platform);
}

// A save, or an unsave, held past the program's end and carried out by the platform only once the
// next launch has read her saved ids: the launch reads the kept action back, finds it landed and does
// not send it again. The offer then reads as she left it in the search, as in My jobs.
TEST_F(SavesBeforeTheEndTest, AKeptActionReadBackAsLandedAfterTheLaunchShowsInTheSearch) {
    constexpr const char* kReadBackRelease = "/logos/schools/saves-read-back-released.png";
    constexpr const char* kReadBackAnswered = "/logos/schools/saves-read-back.png";
    const platformserver::JobSeed seed(std::chrono::system_clock::now());
    struct Case {
        const char* quit;
        const char* relaunch;
        const char* path;
        bool saved;
    };
    for (const Case& c : {Case{"saves-held-save-then-quit.txt", "relaunch-search-kept-save.txt", kSave, true},
                          Case{"saves-held-unsave-then-quit.txt", "relaunch-search-kept-unsave.txt", kUnsave, false}}) {
        SCOPED_TRACE(c.quit);
        const auto platform = freshPlatform();
        auto& server = platform->server();
        const ProgramRun run = programtest::runWithHeld(server, {"--script", script(c.quit)},
                                                        {.path = c.path, .holdUntil = platformserver::Fault::Hold{kRelease, 1}},
                                                        "/logos/schools/saves-save-held.png");
        ASSERT_EQ(run.status, 0) << run.output;
        server.injectFault({.path = kReadJobAd, .holdUntil = platformserver::Fault::Hold{kReadBackRelease, 1}});
        std::atomic<bool> ordered{false};
        const ProgramRun relaunch = runProgram(
            {"--script", script(c.relaunch)}, std::chrono::seconds(240), true, [&](const std::string& line) {
                if (line.rfind("report launched:", 0) != 0) return;
                // Her saved ids are read, then the platform acts, then the kept action is read back.
                if (!server.waitForAnswers(kKeptSavedIds, 2, kDeadline)) return;
                server.countArrival(kRelease);
                if (!server.waitForAnswers(c.path, 1, kDeadline) || !server.waitForHeld(kReadBackRelease, 1, kDeadline)) return;
                server.countArrival(kReadBackRelease);
                if (!server.waitForAnswers(kReadJobAd, 1, kDeadline)) return;
                ordered = httplib::Client("127.0.0.1", server.port()).Get(kReadBackAnswered) != nullptr;
            });
        ASSERT_TRUE(ordered) << relaunch.output;
        ASSERT_EQ(relaunch.status, 0) << relaunch.output;
        // Logged once answered.
        const auto held = server.requests(c.path);
        ASSERT_EQ(held.size(), 1u) << "the action read back as landed was sent again";
        const auto body = nlohmann::json::parse(held[0].body, nullptr, false);
        ASSERT_TRUE(body.is_object() && body.contains("job_ad_id")) << held[0].body;
        std::string id = body["job_ad_id"].get<std::string>();
        std::transform(id.begin(), id.end(), id.begin(), [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
        const auto ad = std::find_if(seed.ads().begin(), seed.ads().end(), [&](const auto& seeded) { return seeded.id == id; });
        ASSERT_NE(ad, seed.ads().end()) << id;
        ASSERT_EQ(demoSavedList(*platform).find(id) != std::string::npos, c.saved);
        // Other offers share the title: hers is the one of her offer's company.
        const auto results = programtest::printedAfter(relaunch, "screen");
        const auto card = results.find(ad->title + ")\n  " + seed.companies()[ad->company].name + "\n");
        ASSERT_NE(card, std::string::npos) << results;
        const auto toggle = results.find("Save the offer: ", card);
        ASSERT_NE(toggle, std::string::npos) << results;
        EXPECT_EQ(results.substr(toggle, results.find('\n', toggle) - toggle),
                  c.saved ? "Save the offer: saved" : "Save the offer: not saved")
            << results;
        if (c.saved) {
            EXPECT_NE(programtest::lastScreen(relaunch).find(ad->title), std::string::npos) << programtest::lastScreen(relaunch);
        }
    }
}

}  // namespace

namespace {

// A save whose every try in the run was cut, and which the platform never carried out: its outcome
// stays unknown and the offer shown saved. The quit, inside the window its lost tries opened, keeps
// it, and the next launch reads the offer and, not found saved, makes her save again: the platform
// ends holding what she was shown.
TEST_F(SavesBeforeTheEndTest, ASaveWhoseOutcomeStayedUnknownIsKeptByTheQuitAndSentAtTheNextLaunch) {
    const auto platform = freshPlatform();
    auto& server = platform->server();
    server.injectFault({.path = kSave, .count = 100, .cutConnection = true});
    const ProgramRun run = runProgram({"--script", script("quit-save-outcome-unknown.txt")});
    ASSERT_EQ(run.status, 0) << run.output;
    const auto details = programtest::printedAfter(run, "screen");
    ASSERT_NE(details.find("Save the offer: saved"), std::string::npos) << details;
    ASSERT_FALSE(demoHolds(*platform, kFirstOffer));
    const auto triedInTheRun = server.requests(kSave).size();
    server.clearFaults();

    const ProgramRun relaunch = runProgram({"--script", script("relaunch-sends-kept-save.txt")});
    ASSERT_EQ(relaunch.status, 0) << "the kept save was never sent again\n" << relaunch.output;
    const auto saves = server.requests(kSave);
    ASSERT_EQ(saves.size(), triedInTheRun + 1) << relaunch.output;
    EXPECT_EQ(saves.back().status, 200) << "the save left without her session";
    EXPECT_TRUE(demoHolds(*platform, kFirstOffer)) << demoSavedList(*platform);
}

// What a quit kept stays kept until its answer: she quits again while the launch reads the kept save
// back, or while it sends the kept unsave again (that call held, and refused if it ever went on),
// and the launch after that still sends the unsave for her. The platform ends with the offer
// unsaved, as she left it, the save sent once.
TEST_F(SavesBeforeTheEndTest, WhatAQuitKeptIsKeptAgainByAQuitBeforeItsAnswer) {
    constexpr const char* kNeverReleased = "/logos/schools/kept-never-released.png";
    struct Case {
        const char* road;
        const char* held;
        std::optional<int> status;
    };
    for (const Case& c : {Case{"a quit during the read-back", kReadJobAd, std::nullopt},
                          Case{"a quit during the resend", kUnsave, 500}}) {
        SCOPED_TRACE(c.road);
        const auto platform = freshPlatform();
        auto& server = platform->server();
        server.injectFault({.path = kSave, .holdUntil = platformserver::Fault::Hold{kRelease, 1}});
        const ProgramRun run = runProgram({"--script", script("quit-held-save-then-unsave.txt")});
        ASSERT_EQ(run.status, 0) << run.output;
        server.countArrival(kRelease);
        ASSERT_TRUE(server.waitForAnswers(kSave, 1, kDeadline));
        ASSERT_TRUE(demoHolds(*platform, kFirstOffer));

        const ProgramRun quitAgain = programtest::runWithHeld(
            server, {"--script", script("relaunch-quit-before-kept-answer.txt")},
            {.path = c.held, .status = c.status, .holdUntil = platformserver::Fault::Hold{kNeverReleased, 1}},
            "/logos/schools/kept-held.png");
        ASSERT_EQ(quitAgain.status, 0) << quitAgain.output;

        const ProgramRun third = runProgram({"--script", script("relaunch-sends-kept-unsave.txt")});
        ASSERT_EQ(third.status, 0) << "what the second quit should have kept was lost\n" << third.output;
        const auto unsaves = server.requests(kUnsave);
        ASSERT_FALSE(unsaves.empty());
        EXPECT_EQ(unsaves.back().status, 200) << "the unsave left without her session";
        EXPECT_EQ(server.requests(kSave).size(), 1u) << "the save read back as landed was sent again";
        EXPECT_FALSE(demoHolds(*platform, kFirstOffer)) << demoSavedList(*platform);
    }
}

// A kept unsave sent again at the launch goes through the actions the lists follow: My jobs, read
// while it is on its way and shown again once it is answered, lists the offer no more than the
// platform does.
TEST_F(SavesBeforeTheEndTest, MyJobsFollowsAKeptUnsaveSentAtTheLaunch) {
    constexpr const char* kUnsaveRelease = "/logos/schools/kept-unsave-released.png";
    const auto platform = freshPlatform();
    auto& server = platform->server();
    server.injectFault({.path = kSave, .holdUntil = platformserver::Fault::Hold{kRelease, 1}});
    const ProgramRun run = runProgram({"--script", script("quit-held-save-then-unsave.txt")});
    ASSERT_EQ(run.status, 0) << run.output;
    server.countArrival(kRelease);
    ASSERT_TRUE(server.waitForAnswers(kSave, 1, kDeadline));

    server.injectFault({.path = kUnsave, .holdUntil = platformserver::Fault::Hold{kUnsaveRelease, 1}});
    std::atomic<bool> answered{false};
    const ProgramRun relaunch =
        runProgram({"--script", script("relaunch-my-jobs-kept-unsave.txt")}, std::chrono::seconds(240), true,
                   [&](const std::string& line) {
                       if (line.rfind("report my-jobs:", 0) != 0) return;
                       if (!server.waitForHeld(kUnsaveRelease, 1, kDeadline)) return;
                       server.countArrival(kUnsaveRelease);
                       if (!server.waitForAnswers(kUnsave, 1, kDeadline)) return;
                       answered = httplib::Client("127.0.0.1", server.port()).Get("/logos/schools/kept-unsave-answered.png") != nullptr;
                   });
    ASSERT_TRUE(answered) << relaunch.output;
    ASSERT_EQ(relaunch.status, 0) << relaunch.output;
    ASSERT_FALSE(demoHolds(*platform, kFirstOffer)) << demoSavedList(*platform);
    const auto myJobs = programtest::lastScreen(relaunch);
    EXPECT_NE(myJobs.find(kFirstSaved), std::string::npos) << myJobs;
    EXPECT_EQ(myJobs.find(kFirstOffer), std::string::npos) << "listed against the platform\n" << myJobs;
}

}  // namespace
