// What the server holds, read again until it is read, end to end: an online test's result recorded
// only after its page was closed, or whose read failed when the page closed, and a profile edit that
// half failed while reading back what the server kept failed too.
#include <algorithm>
#include <chrono>
#include <future>
#include <string>

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "tests/app/program/PlatformCalls.h"
#include "tests/app/program/ProgramRun.h"
#include "tests/support/PlatformServerFixture.h"

namespace {

using programtest::ProgramRun;
using programtest::runProgram;
using programtest::script;

constexpr const char* kFinish = "/api/auth/orlenna/finish";
constexpr const char* kOrlennaResult = "/kestrova.mobile.v2/MobileService/GetOrlennaResult";
using programtest::kUpdateProfile;
constexpr const char* kUpdateLevel = "/kestrova.mobile.v2/MobileService/UpdateUserStudyLevel";
using programtest::kGetProfile;

class ReadBackScriptTest : public testsupport::PlatformServerTest {
protected:
    // Runs a script whose test page's finish is held until the browser was closed and the results
    // read then were answered; the script hears when the finish is held, and when it was recorded.
    ProgramRun runWithLateFinish(const char* name) {
        constexpr const char* kRelease = "/_readback/finish-release";  // nobody calls it: the test counts an arrival
        platform.server().injectFault({.path = kFinish, .holdUntil = platformserver::Fault::Hold{kRelease, 1}});
        auto running = std::async(std::launch::async, [name] { return runProgram({"--script", script(name)}); });
        const bool held = platform.server().waitForHeld(kRelease, 1, std::chrono::minutes(3));
        EXPECT_TRUE(held) << "the test was never finished";
        if (held) {
            const auto readBefore = platform.server().requests(kOrlennaResult).size();
            signal("/_readback/finish-held");
            EXPECT_TRUE(platform.server().waitForAnswers(kOrlennaResult, readBefore + 1, std::chrono::seconds(120)))
                << "the results were not read when the browser closed";
            platform.server().countArrival(kRelease);
            EXPECT_TRUE(platform.server().waitForAnswers(kFinish, 1, std::chrono::seconds(60)));
            signal("/_readback/finish-recorded");
        }
        return running.get();
    }

    void signal(const char* path) {
        httplib::Client client(platform.server().baseURL());
        client.set_read_timeout(30);
        EXPECT_TRUE(client.Get(path)) << path;
    }

    // The results were read when the browser closed and found none (404), then read again and found
    // it: after `settled`, the screen shows `shows` and no longer `gone`.
    void expectReadAgain(const ProgramRun& run, const std::string& settled, const char* shows, const char* gone) {
        ASSERT_EQ(run.status, 0) << run.output;
        const auto results = statuses(kOrlennaResult);
        ASSERT_GE(results.size(), 3u);
        EXPECT_EQ(results[results.size() - 2], 404) << "the read when the browser closed found no result yet";
        EXPECT_EQ(results.back(), 200);
        const auto closed = programtest::printedAfter(run, "screen", run.output.find("> wait-for-request /_readback/finish-recorded"));
        EXPECT_NE(closed.find(gone), std::string::npos) << "still offered once the result was recorded\n" << closed;
        const auto shown = programtest::printedAfter(run, "screen", run.output.find("> " + settled));
        EXPECT_NE(shown.find(shows), std::string::npos) << shown;
        EXPECT_EQ(shown.find(gone), std::string::npos) << shown;
    }

    // The read when the browser closed failed, a later one found the result, and she did nothing
    // after closing it: after `settled`, the screen shows `shows` and no longer `gone`.
    void expectReadAgainOnTheSameScreen(const ProgramRun& run, const std::string& settled, const char* shows,
                                        const char* gone) {
        ASSERT_EQ(run.status, 0) << run.output;
        const auto results = statuses(kOrlennaResult);
        const auto failed = std::find(results.begin(), results.end(), 500);
        ASSERT_NE(failed, results.end()) << "the read when the browser closed did not fail";
        EXPECT_NE(std::find(failed, results.end(), 200), results.end())
            << "no read after it found the result\n" << run.output;
        const auto closed = run.output.find("> done");
        ASSERT_NE(closed, std::string::npos) << run.output;
        const auto next = run.output.find("\n> ", closed + 1);
        ASSERT_NE(next, std::string::npos) << run.output;
        EXPECT_EQ(run.output.compare(next + 1, 2 + settled.size(), "> " + settled), 0)
            << "she did something else after closing the browser\n" << run.output.substr(closed);
        const auto shown = programtest::printedAfter(run, "screen", run.output.find("> " + settled));
        EXPECT_NE(shown.find(shows), std::string::npos) << shown;
        EXPECT_EQ(shown.find(gone), std::string::npos) << shown;
    }

    // The statuses of the calls to a path, in the order they were answered.
    std::vector<int> statuses(const char* path) {
        std::vector<int> out;
        for (const auto& request : platform.server().requests(path)) out.push_back(request.status);
        return out;
    }
};

// The result read when the browser closed is not there yet (404): the screen that offers the test
// and shows again once the result was recorded reads it again, and offers the test no more.
TEST_F(ReadBackScriptTest, AnOnlineTestResultRecordedAfterThePageClosedIsReadAgainWhenTheProfileShows) {
    expectReadAgain(runWithLateFinish("readback-online-test-profile.txt"), "wait-for \"See my results\" 30", "See my results",
                    "What drives you at work?");
}

TEST_F(ReadBackScriptTest, AnOnlineTestResultRecordedAfterThePageClosedIsReadAgainWhenTheFeedShows) {
    programtest::promptFromTheFeedForEveryone(platform.server());
    expectReadAgain(runWithLateFinish("readback-online-test-feed.txt"), "wait-gone \"Take the test\" 30", "Jobs*", "Take the test");
}

// The read of the results made when the browser closes fails (a server error) although the result
// is recorded: the screen she came back to reads them again by itself, and shows the result without
// her leaving it.
TEST_F(ReadBackScriptTest, AFailedReadOfAnOnlineTestResultIsMadeAgainWhileTheProfileIsUp) {
    expectReadAgainOnTheSameScreen(runProgram({"--script", script("readback-online-test-failed-read-profile.txt")}),
                                   "wait-for \"See my results\" 60", "See my results", "What drives you at work?");
}

TEST_F(ReadBackScriptTest, AFailedReadOfAnOnlineTestResultIsMadeAgainWhileTheFeedIsUp) {
    programtest::promptFromTheFeedForEveryone(platform.server());
    expectReadAgainOnTheSameScreen(runProgram({"--script", script("readback-online-test-failed-read-feed.txt")}),
                                   "wait-gone \"Take the test\" 60", "Jobs*", "Take the test");
}

// The save's level call is refused and its names call goes through; the read-back of what the server
// kept fails. The profile shown next reads it again: the header has the first name the server kept.
TEST_F(ReadBackScriptTest, AProfileReadBackThatFailedIsReadAgainWhenTheProfileShows) {
    const ProgramRun run = runProgram({"--script", script("readback-profile-edit-header.txt")});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(statuses(kUpdateLevel), std::vector<int>({500}));
    EXPECT_EQ(statuses(kUpdateProfile), std::vector<int>({200}));
    const auto reads = statuses(kGetProfile);
    ASSERT_GE(reads.size(), 2u);
    EXPECT_EQ(reads[reads.size() - 2], 500);
    EXPECT_EQ(reads.back(), 200);
    const auto profile = programtest::lastScreen(run);
    EXPECT_NE(profile.find("Camille-Rose Roussel"), std::string::npos) << profile;
}

// The same half-saved edit, with the read-back failing again when the profile shows: the form opened
// again starts from what she sent, not from the profile the server replaced, and Save sends it all.
TEST_F(ReadBackScriptTest, TheFormOpenedAgainAfterAFailedReadBackSendsWhatTheStudentTyped) {
    const ProgramRun run = runProgram({"--script", script("readback-profile-edit-resend.txt")});
    ASSERT_EQ(run.status, 0) << run.output;
    const auto reopened = programtest::printedAfter(run, "screen");
    EXPECT_NE(reopened.find("Camille-Rose"), std::string::npos) << reopened;
    EXPECT_NE(reopened.find("Master 2"), std::string::npos) << reopened;

    const auto levels = platform.server().requests(kUpdateLevel);
    ASSERT_EQ(levels.size(), 2u);
    EXPECT_EQ(levels[0].status, 500);
    EXPECT_EQ(levels[1].status, 200);
    EXPECT_EQ(levels[1].body, levels[0].body) << "the level sent again is the one she picked";
    const auto names = platform.server().requests(kUpdateProfile);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(nlohmann::json::parse(names[1].body)["first_name"], "Camille-Rose");
    EXPECT_NE(programtest::lastScreen(run).find("Camille-Rose Roussel"), std::string::npos) << programtest::lastScreen(run);
}

}  // namespace
