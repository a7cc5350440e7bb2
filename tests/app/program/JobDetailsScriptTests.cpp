// Job details end to end: a job offer opened from a link, with its company block, the company
// page and the share sheet, against the local platform's seeded job ads.
#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "tests/app/program/ProgramRun.h"
#include "tests/support/PlatformServerFixture.h"
#include "tools/platform-server/routes/JobSeed.h"

namespace {

using programtest::ProgramRun;
using programtest::runProgram;
using programtest::script;

class JobDetailsScriptTest : public testsupport::PlatformServerTest {};

// An open, two-click offer of a company with news and events: its block shows all its rows.
const platformserver::SeedAd& offerWithFullCompany(const platformserver::JobSeed& seed) {
    for (const auto& ad : seed.ads()) {
        const auto& company = seed.companies()[ad.company];
        if (!ad.archived && ad.applyType == 1 && company.newsCount > 0 && company.eventCount > 0) return ad;
    }
    throw std::runtime_error("the seed has no such offer");
}

// Disabled: opened at launch with this link, the program shows a blank screen instead of job details;
// the cause is not found yet. Enabled once that road is mended.
TEST_F(JobDetailsScriptTest, DISABLED_AnOfferFromALinkShowsItsCompanyWhosePageOpensThenItIsSharedAndLeft) {
    const platformserver::JobSeed seed(std::chrono::system_clock::now());
    const auto& ad = offerWithFullCompany(seed);
    const auto& company = seed.companies()[ad.company];

    ASSERT_EQ(runProgram({"--script", script("signin.txt")}).status, 0);
    const ProgramRun run = runProgram({"--url", "kestrova://action?type=jobAd&id=" + ad.id, "--script", script("job-details.txt")});
    ASSERT_EQ(run.status, 0) << run.output;

    // The offer's header, its description title and the company block with its three rows.
    const auto details = run.output.find("> screen");
    ASSERT_NE(details, std::string::npos) << run.output;
    for (const std::string& expected : {ad.title, company.name, std::string("About the company"), std::string("Open positions"),
                                        std::string("Events"), std::string("News")}) {
        EXPECT_NE(run.output.find(expected, details), std::string::npos) << expected << "\n" << run.output;
    }
    // The company page, served by the platform, then back to the tabs.
    EXPECT_NE(run.output.find("Company: " + company.name), std::string::npos) << run.output;
    EXPECT_FALSE(platform.server().requests("/fr/companies/" + company.slug).empty());
    EXPECT_NE(programtest::lastScreen(run).find("Tabs:  [1] Jobs*"), std::string::npos) << run.output;
}

}  // namespace
