// Saves, unsaves and applications through the built program, with the answers held at the local
// platform: an action counts from the moment the student made it (her session, its place among the
// offer's actions), and every screen shows where the offer's actions ended.
#include <chrono>
#include <future>
#include <string>

#include <gtest/gtest.h>
#include <httplib.h>

#include "tests/app/program/PlatformCalls.h"
#include "tests/app/program/ProgramRun.h"
#include "tests/support/PlatformServerFixture.h"

namespace {

using programtest::ProgramRun;
using programtest::runProgram;
using programtest::script;

using programtest::kSave;
using programtest::kSavedList;
using programtest::kUnsave;
constexpr const char* kAppliedList = "/kestrova.mobile.v2/MobileService/ListAppliedPosts";
using programtest::kFastApply;
using programtest::kSearch;
// The first offer of the demo student's feed.
using programtest::kFirstOffer;
// How a screen prints a save toggle that is on, and one that is off.
constexpr const char* kSavedState = ": saved";
constexpr const char* kUnsavedState = ": not saved";
using programtest::kDeadline;

class SaveMomentScriptTest : public testsupport::PlatformServerTest {
protected:
    void SetUp() override { programtest::promptFromTheFeedForEveryone(platform.server()); }

    std::future<ProgramRun> start(const char* name) {
        return std::async(std::launch::async, [name] { return runProgram({"--script", script(name)}); });
    }
    // Asks the server for `path`: a signal a script waits for, or the release of a call held on it.
    void ask(const std::string& path) {
        httplib::Client client(platform.baseURL());
        client.set_read_timeout(30);
        EXPECT_TRUE(client.Get(path)) << path;
    }
    // Until every call to `path` that has arrived so far has its answer.
    bool allAnswered(const char* path) {
        return platform.server().waitForAnswers(path, platform.server().requests(path).size(), kDeadline);
    }
    // Until a call to `path` whose body holds `text` has its answer.
    bool answeredWith(const char* path, const std::string& text) {
        for (std::size_t count = 1; platform.server().waitForAnswers(path, count, kDeadline); ++count) {
            for (const auto& request : platform.server().requests(path)) {
                if (request.status != 0 && request.body.find(text) != std::string::npos) return true;
            }
        }
        return false;
    }
};

// The demo's swipe is made before her logout and reported after it: the logout sends it for her,
// under her session, before it ends; it is never the next student's.
TEST_F(SaveMomentScriptTest, ASwipeMadeBeforeALogoutIsSavedForHerAndNotForTheNextStudent) {
    const ProgramRun run = runProgram({"--script", script("saves-swipe-then-second-student.txt")});
    ASSERT_EQ(run.status, 0) << run.output;
    const auto saves = platform.server().requests(kSave);
    ASSERT_EQ(saves.size(), 1u) << "the demo's save never left\n" << run.output;
    EXPECT_EQ(saves[0].status, 200) << "the demo's save left without her session";
    EXPECT_NE(programtest::lastScreen(run).find("No saved jobs yet"), std::string::npos) << run.output;
}

TEST_F(SaveMomentScriptTest, ASwipeMadeBeforeALogoutIsSentUnderHerSessionBeforeItEnds) {
    const ProgramRun run = runProgram({"--script", script("saves-swipe-then-logout.txt")});
    ASSERT_EQ(run.status, 0) << run.output;
    const auto saves = platform.server().requests(kSave);
    ASSERT_EQ(saves.size(), 1u) << "the demo's save never left\n" << run.output;
    EXPECT_EQ(saves[0].status, 200) << "the demo's save left without her session";
    EXPECT_NE(programtest::lastScreen(run).find(kFirstOffer), std::string::npos) << "signed in again, she finds it saved\n"
                                                                                << run.output;
}

// The card's save waits out its half second; the unsave made on the details meanwhile comes after
// it, so the server and every screen end unsaved.
TEST_F(SaveMomentScriptTest, ACardsSaveKeepsItsPlaceBeforeAnUnsaveMadeAfterItOnTheDetails) {
    const ProgramRun run = runProgram({"--script", script("saves-card-then-details.txt")});
    ASSERT_EQ(run.status, 0) << run.output;
    const auto saves = platform.server().requests(kSave);
    const auto unsaves = platform.server().requests(kUnsave);
    ASSERT_EQ(saves.size(), 1u);
    ASSERT_EQ(unsaves.size(), 1u);
    EXPECT_GE(unsaves[0].arrivedAt, saves[0].answeredAt) << "the unsave left before the save it follows";
    const auto details = programtest::printedAfter(run, "screen");
    EXPECT_NE(details.find(kUnsavedState), std::string::npos) << details;
    EXPECT_EQ(details.find(kSavedState), std::string::npos) << details;
    EXPECT_EQ(details.find("Job saved"), std::string::npos) << details;
    EXPECT_EQ(programtest::lastScreen(run).find(kFirstOffer), std::string::npos) << run.output;
}

// Save, unsave, save on the details while the first save's refusal is held: the later actions
// replace it, so no screen rolls back to it.
TEST_F(SaveMomentScriptTest, ARefusalThatLaterActionsReplacedIsShownNowhere) {
    // The offer's company page on the web site, which "See the company page" loads.
    constexpr const char* kCompany = "/fr/companies/iris-partners";
    platform.server().injectFault({.path = kSave, .status = 500, .holdUntil = platformserver::Fault::Hold{kCompany, 1}});
    auto running = start("saves-refused-then-replaced.txt");
    bool held = platform.server().waitForHeld(kCompany, 1, kDeadline);
    if (held) {
        ask("/logos/schools/saves-save-held.png");
        held = platform.server().waitForArrivals(kSave, 2, kDeadline);
        if (held) ask("/logos/schools/saves-second-save.png");
    }
    const ProgramRun run = running.get();
    ASSERT_TRUE(held) << "the first save was never held, or the second never came\n" << run.output;
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(platform.server().requests(kUnsave).size(), 1u);
    const auto details = programtest::printedAfter(run, "screen");
    EXPECT_NE(details.find(kSavedState), std::string::npos) << details;
    EXPECT_EQ(details.find(kUnsavedState), std::string::npos) << details;
    EXPECT_EQ(details.find("could not be saved"), std::string::npos) << details;
    const auto feed = programtest::lastScreen(run);
    EXPECT_EQ(feed.find(kFirstOffer), std::string::npos) << "the saved offer's card came back: " << feed;
}

// My jobs was loaded once; the offer is saved, then unsaved before the save's answer. Whatever the
// list asks for before the unsave's answer, it never lists the offer.
TEST_F(SaveMomentScriptTest, AnOfferSavedThenUnsavedBeforeTheSavesAnswerIsNotListed) {
    constexpr const char* kSaveRelease = "/logos/schools/saves-save-released.png";
    constexpr const char* kUnsaveRelease = "/logos/schools/saves-unsave-released.png";
    platform.server().injectFault({.path = kSave, .holdUntil = platformserver::Fault::Hold{kSaveRelease, 1}});
    platform.server().injectFault({.path = kUnsave, .holdUntil = platformserver::Fault::Hold{kUnsaveRelease, 1}});
    auto running = start("saves-unsave-before-answer.txt");
    bool held = platform.server().waitForHeld(kSaveRelease, 1, kDeadline);
    if (held) {
        ask("/logos/schools/saves-save-held.png");
        // My jobs has reloaded on its appearance, the save still held.
        held = platform.server().waitForAnswers(kSavedList, 2, kDeadline);
    }
    if (held) {
        ask(kSaveRelease);
        held = platform.server().waitForHeld(kUnsaveRelease, 1, kDeadline) && allAnswered(kSavedList);
    }
    ask(held ? kUnsaveRelease : kSaveRelease);
    if (!held) ask(kUnsaveRelease);
    const ProgramRun run = running.get();
    ASSERT_TRUE(held) << run.output;
    ASSERT_EQ(run.status, 0) << run.output;
    const auto afterUnsave = programtest::printedAfter(run, "screen");
    EXPECT_EQ(afterUnsave.find(kFirstOffer), std::string::npos) << afterUnsave;
    EXPECT_EQ(programtest::lastScreen(run).find(kFirstOffer), std::string::npos) << run.output;
}

// The applied list is on screen when the application's answer lands: it takes the application in.
TEST_F(SaveMomentScriptTest, AnApplicationThatLandsWhileTheAppliedListIsShownIsListed) {
    constexpr const char* kApplyRelease = "/logos/schools/saves-apply-released.png";
    platform.server().injectFault({.path = kFastApply, .holdUntil = platformserver::Fault::Hold{kApplyRelease, 1}});
    auto running = start("saves-applied-on-screen.txt");
    const bool held = platform.server().waitForHeld(kApplyRelease, 1, kDeadline) &&
                      platform.server().waitForAnswers(kAppliedList, 1, kDeadline);
    ask(kApplyRelease);
    const ProgramRun run = running.get();
    ASSERT_TRUE(held) << run.output;
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(platform.server().requests(kFastApply).size(), 1u);
}

// The swipe's save is on its way when the search runs, and has landed when the result opens: the
// result and its details read saved.
TEST_F(SaveMomentScriptTest, ASearchResultOfAnOfferWhoseSaveWasOnItsWayReadsSaved) {
    constexpr const char* kSaveRelease = "/logos/schools/saves-save-released.png";
    platform.server().injectFault({.path = kSave, .holdUntil = platformserver::Fault::Hold{kSaveRelease, 1}});
    auto running = start("saves-search-after-swipe.txt");
    const bool held = platform.server().waitForHeld(kSaveRelease, 1, kDeadline) && answeredWith(kSearch, "Graduate Production");
    ask(kSaveRelease);
    const ProgramRun run = running.get();
    ASSERT_TRUE(held) << run.output;
    ASSERT_EQ(run.status, 0) << run.output;
    const auto result = programtest::printedAfter(run, "screen");
    EXPECT_NE(result.find(kSavedState), std::string::npos) << "the result card: " << result;
    const auto details = programtest::lastScreen(run);
    EXPECT_NE(details.find(kSavedState), std::string::npos) << details;
    EXPECT_EQ(details.find(kUnsavedState), std::string::npos) << details;
}

}  // namespace
