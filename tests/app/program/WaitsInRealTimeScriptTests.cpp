// A script's waits in the person's timing, end to end: while a script waits for the screen, for the
// program's end or for a logout, the app's timers run as the real time passes, whatever else is on
// its way, so a write sent again after a lost try leaves when it would at a terminal and its answer
// is taken in by the same wait. The cuts are armed by the scripts' own `fault` commands; what comes
// slowly, by the tests.
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/program/PlatformCalls.h"
#include "tests/app/program/ProgramRun.h"
#include "tests/support/PlatformServerFixture.h"

namespace {

using programtest::kFastApply;
using programtest::ProgramRun;
using programtest::runProgram;
using programtest::script;
using std::chrono::seconds;

// The logo of the first offer's company: the feed's card shows it first, then the offer's details.
constexpr const char* kOffersLogo = "/logos/iris-partners.png";

class WaitsInRealTimeScriptTest : public testsupport::PlatformServerTest {
protected:
    void SetUp() override { programtest::promptFromTheFeedForEveryone(platform.server()); }
    // A request on its way for the rest of the run, as from a slow server: the logo on the offer's
    // details, answered a minute late.
    void slowOffersLogo() {
        platform.server().injectFault({.path = kOffersLogo, .count = 2, .skip = 1, .delay = seconds(60)});
    }
    std::vector<int> statusesOf(const char* path) {
        std::vector<int> statuses;
        for (const auto& request : platform.server().requests(path)) statuses.push_back(request.status);
        return statuses;
    }
};

// The application's first try is cut; its second, half a second later, is answered while the script
// waits for the congratulation, which then shows.
TEST_F(WaitsInRealTimeScriptTest, AWaitTakesInTheAnswerOfAWriteSentAgain) {
    slowOffersLogo();
    const ProgramRun run = runProgram({"--script", script("waits-apply-answered-again.txt")});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(statusesOf(kFastApply), (std::vector<int>{0, 200}));
    EXPECT_NE(programtest::lastScreen(run).find("Your application is on its way!"), std::string::npos) << run.output;
}

// She quits right after the cut: the quit's wait sends the application again and it is answered,
// nothing left to keep for the next launch.
TEST_F(WaitsInRealTimeScriptTest, AQuitSendsAgainDuringItsWait) {
    slowOffersLogo();
    const ProgramRun run = runProgram({"--script", script("waits-quit-sends-again.txt")});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(statusesOf(kFastApply), (std::vector<int>{0, 200})) << run.output;
}

// The server holds the application past the logout's ten seconds: the logout ends then, on the
// landing screen, with the wait for it still under its own deadline.
TEST_F(WaitsInRealTimeScriptTest, ALogoutEndsWhenItsWaitRunsOut) {
    platform.server().injectFault({.path = kFastApply, .delay = seconds(60)});
    const ProgramRun run = runProgram({"--script", script("waits-logout-wait-runs-out.txt")});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(programtest::lastScreen(run).find("Log in"), std::string::npos) << run.output;
}

// The refusal comes two seconds after the tap: the wait for the send button lasts while it spins,
// and ends on the refusal with the button usable.
TEST_F(WaitsInRealTimeScriptTest, AWaitForAUsableButtonLastsWhileItSpins) {
    platform.server().injectFault({.path = kFastApply, .status = 500, .delay = seconds(2)});
    const ProgramRun run = runProgram({"--script", script("waits-enabled-after-spinner.txt")});
    ASSERT_EQ(run.status, 0) << run.output;
    const auto shown = programtest::printedAfter(run, "screen");
    EXPECT_EQ(shown.find("(loading...)"), std::string::npos) << shown;
    EXPECT_NE(shown.find("(Send my application)"), std::string::npos) << shown;
    EXPECT_NE(shown.find(programtest::kTechnicalError), std::string::npos) << shown;
}

// A swipe's save leaves when the card reports it, three seconds on: a wait for the server's log,
// with nothing else before it, lets those seconds pass, where a clock held still never sent it.
TEST_F(WaitsInRealTimeScriptTest, AWaitForTheServersLogLetsTheAppsTimersRun) {
    const ProgramRun run = runProgram({"--script", script("waits-request-after-swipe.txt")});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(statusesOf("/kestrova.mobile.v1/MobileService/SaveJobAd"), (std::vector<int>{200})) << run.output;
}

// Every try of a shortlist answer is cut: the four reach the server half a second, one second and two
// seconds apart, as at a terminal. Each comes at least half its wait after the one before, whatever
// the machine's load (the tries' own travel varies), where a clock that ran ahead sent them at once.
TEST_F(WaitsInRealTimeScriptTest, AWriteIsSentAgainInThePersonsTiming) {
    const ProgramRun run = runProgram({"--script", script("waits-shortlist-answer-resends.txt")});
    ASSERT_EQ(run.status, 0) << run.output;
    const auto tries = platform.server().requests(programtest::kAccept);
    ASSERT_EQ(tries.size(), 4u) << run.output;
    constexpr double kWaits[] = {0.5, 1.0, 2.0};
    for (std::size_t i = 1; i < tries.size(); ++i) {
        const std::chrono::duration<double> apart = tries[i].arrivedAt - tries[i - 1].arrivedAt;
        EXPECT_GE(apart.count(), kWaits[i - 1] / 2) << "try " << i + 1 << " left too soon";
    }
}

}  // namespace
