// Requests that outlive their screen, end to end: the built program against a fresh local platform.
#include <string>

#include <gtest/gtest.h>

#include "tests/app/program/ProgramRun.h"
#include "tests/support/PlatformServerFixture.h"

namespace {

using programtest::ProgramRun;
using programtest::runProgram;
using programtest::script;

class InFlightScriptTest : public testsupport::PlatformServerTest {};

TEST_F(InFlightScriptTest, AnApplicationLeftBeforeItsAnswerIsSentOnceAndTheOfferReadsApplied) {
    // The answer lands only once the offer's details, opened again, ask for its company: the
    // application screen is long gone by then.
    platform.server().injectFault({.path = "/kestrova.mobile.v2/MobileService/FastApply",
                                   .holdUntil = platformserver::Fault::Hold{"/kestrova.mobile.v2/MobileService/GetCompany", 1}});
    const ProgramRun run = runProgram({"--script", script("apply-left.txt")});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(platform.server().requests("/kestrova.mobile.v2/MobileService/FastApply").size(), 1u);
    const auto last = programtest::lastScreen(run);
    EXPECT_NE(last.find("You applied on"), std::string::npos) << last;
    EXPECT_EQ(last.find("Apply in 2 clicks"), std::string::npos) << last;
}

}  // namespace
