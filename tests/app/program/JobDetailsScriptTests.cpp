// Job details end to end, against the local platform's seeded job ads: a job offer opened from a
// link at launch and one opened from a card of the Jobs tab, each read with its description and
// its company block, the company page visited, the offer shared and left.
#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "tests/app/program/PlatformCalls.h"
#include "tests/app/program/ProgramRun.h"
#include "tests/support/PlatformServerFixture.h"
#include "tools/platform-server/routes/JobSeed.h"

namespace {

using programtest::ProgramRun;
using programtest::runProgram;
using programtest::script;

using programtest::kGetJobAd;

class JobDetailsScriptTest : public testsupport::PlatformServerTest {
protected:
    void SetUp() override { programtest::promptFromTheFeedForEveryone(platform.server()); }
    // The output from the first screen printed after `from` (npos when there is none).
    static std::size_t screenAfter(const std::string& output, std::size_t from = 0) { return output.find("> screen", from); }

    // What every visit shows between the job details screen and the return to the tabs: the
    // company block with its description read as text, the company page served by the platform,
    // then the tabs again.
    void expectCompanyPageShareAndBack(const ProgramRun& run, std::size_t details, const platformserver::SeedAd& ad,
                                       const platformserver::SeedCompany& company) {
        ASSERT_NE(details, std::string::npos) << run.output;
        const auto page = run.output.find("Company: " + company.name, details);
        ASSERT_NE(page, std::string::npos) << run.output;
        const std::string block = run.output.substr(details, page - details);
        for (const std::string& expected : {company.name, std::string("About the company"),
                                            company.name + " builds products used every day by millions of people.",
                                            std::string("See the company page")}) {
            EXPECT_NE(block.find(expected), std::string::npos) << expected << "\n" << block;
        }
        EXPECT_EQ(block.find("<p>"), std::string::npos) << "the description's markup is not shown\n" << block;
        EXPECT_FALSE(platform.server().requests("/fr/companies/" + company.slug).empty());
        // Back on the offer, shared: the share sheet holds the offer's public page.
        const auto share = run.output.find("=== share sheet ===", page);
        ASSERT_NE(share, std::string::npos) << run.output;
        EXPECT_NE(run.output.find("share: https://www.kestrova.test/fr/job-offers/", share), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(ad.id.substr(0, 8) + "?", share), std::string::npos) << run.output;
        const auto last = programtest::lastScreen(run);
        EXPECT_NE(last.find("Tabs:"), std::string::npos) << run.output;
        EXPECT_NE(last.find("Jobs*"), std::string::npos) << run.output;
    }
};

// An open, two-click offer of a company with news and events: its block shows all its rows.
const platformserver::SeedAd& offerWithFullCompany(const platformserver::JobSeed& seed) {
    for (const auto& ad : seed.ads()) {
        const auto& company = seed.companies()[ad.company];
        if (!ad.archived && ad.applyType == 1 && company.newsCount > 0 && company.eventCount > 0) return ad;
    }
    throw std::runtime_error("the seed has no such offer");
}

TEST_F(JobDetailsScriptTest, AnOfferFromALinkShowsItsCompanyWhosePageOpensThenItIsSharedAndLeft) {
    const platformserver::JobSeed seed(std::chrono::system_clock::now());
    const auto& ad = offerWithFullCompany(seed);
    const auto& company = seed.companies()[ad.company];

    ASSERT_EQ(runProgram({"--script", script("signin.txt")}).status, 0);
    const ProgramRun run = runProgram({"--url", "kestrova://action?type=jobAd&id=" + ad.id, "--script", script("job-details.txt")});
    ASSERT_EQ(run.status, 0) << run.output;

    // The offer's header and the company block with its three rows, each read by its label.
    const auto details = screenAfter(run.output);
    ASSERT_NE(details, std::string::npos) << run.output;
    for (const std::string& expected : {ad.title, std::string(" open positions, opens the company's job offers)"),
                                        std::string(" upcoming event"), std::string("(Company news, opens the company's articles)")}) {
        EXPECT_NE(run.output.find(expected, details), std::string::npos) << expected << "\n" << run.output;
    }
    expectCompanyPageShareAndBack(run, details, ad, company);
    EXPECT_EQ(platform.server().requests(kGetJobAd).size(), 1u) << "one link, one fetch of its job ad";
}

TEST_F(JobDetailsScriptTest, AnOffersSharedLinkOpensItsDetailsInTheApp) {
    const platformserver::JobSeed seed(std::chrono::system_clock::now());
    const auto& ad = offerWithFullCompany(seed);
    ASSERT_EQ(runProgram({"--script", script("signin.txt")}).status, 0);
    // The offer's public page as the share sheet gives it: a link of the platform's web site.
    const std::string shared = "https://www.kestrova.test/fr/job-offers/shared-offer-" + ad.id.substr(0, 8);
    const ProgramRun run = runProgram({"--url", shared, "--script", script("job-details.txt")});
    ASSERT_EQ(run.status, 0) << run.output;
    const auto details = screenAfter(run.output);
    ASSERT_NE(details, std::string::npos) << run.output;
    EXPECT_NE(run.output.find(ad.title, details), std::string::npos) << run.output;
    expectCompanyPageShareAndBack(run, details, ad, seed.companies()[ad.company]);
    EXPECT_EQ(platform.server().requests("/kestrova.mobile.v2/MobileService/ParseUrl").size(), 1u);
}

TEST_F(JobDetailsScriptTest, AnOfferFromTheFeedShowsItsDescriptionAndCompanyWhosePageOpensThenItIsSharedAndLeft) {
    const platformserver::JobSeed seed(std::chrono::system_clock::now());
    ASSERT_EQ(runProgram({"--script", script("signin.txt")}).status, 0);
    const ProgramRun run = runProgram({"--script", script("job-details-feed.txt")});
    ASSERT_EQ(run.status, 0) << run.output;

    // The first job card (past the shortlist offers, which are no swipe cards): "[n] (title)",
    // then the company's name (the logo has nothing to say, and is not printed).
    const auto feed = screenAfter(run.output);
    const auto swipe = run.output.find("] (swipe)\n", feed);
    ASSERT_NE(swipe, std::string::npos) << run.output;
    const auto nextLine = [&](std::size_t& at) {
        at = run.output.find_first_not_of(' ', run.output.find('\n', at) + 1);
        return run.output.substr(at, run.output.find('\n', at) - at);
    };
    std::size_t at = swipe;
    const std::string card = nextLine(at);
    ASSERT_EQ(card.front(), '[') << card;
    ASSERT_EQ(card.back(), ')') << card;
    const std::string title = card.substr(card.find("] (") + 3, card.size() - card.find("] (") - 4);
    const std::string companyName = nextLine(at);
    const platformserver::SeedAd* ad = nullptr;
    for (const auto& a : seed.ads()) {
        if (!ad && a.title == title && seed.companies()[a.company].name == companyName) ad = &a;
    }
    ASSERT_NE(ad, nullptr) << title << " of " << companyName;
    const auto& company = seed.companies()[ad->company];

    // The offer's header and description, then its company.
    const auto details = screenAfter(run.output, feed + 1);
    ASSERT_NE(details, std::string::npos) << run.output;
    for (const std::string& expected : {title, std::string("is looking for a " + title),
                                        std::string("You will work alongside experienced colleagues")}) {
        EXPECT_NE(run.output.find(expected, details), std::string::npos) << expected << "\n" << run.output;
    }
    expectCompanyPageShareAndBack(run, details, *ad, company);
    EXPECT_TRUE(platform.server().requests(kGetJobAd).empty()) << "the card carries its job ad";
}

}  // namespace
