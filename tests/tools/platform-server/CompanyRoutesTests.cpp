// The company pages and logos the job details screen opens, over the seeded companies.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "tests/tools/platform-server/ServerClient.h"
#include "tools/platform-server/routes/JobSeed.h"

namespace platformserver::test {
namespace {

// Works out from the seed what the pages should show, then compares that with what the server
// sends.
class CompanyRoutesTest : public testsupport::PlatformServerTest {
protected:
    ServerClient client{platform};
    // Expected names, counts and titles come from this seed, so they hold as long as the server's
    // pages are filled from the same companies and ads.
    const JobSeed seed{std::chrono::system_clock::now()};
};

TEST_F(CompanyRoutesTest, EachCompanyPageListsOnlyItsOwnOpenPositions) {
    for (std::size_t index = 0; index < seed.companies().size(); ++index) {
        // The position matters as well as the company: an ad refers to its company by this index.
        const auto& company = seed.companies()[index];
        int open = 0;
        std::string firstTitle;
        for (const auto& ad : seed.ads()) {
            if (ad.archived || ad.company != index) continue;
            // Counts the open ads and keeps the first one's title: an archived ad followed by open
            // ads A and B gives 2 and A.
            if (open++ == 0) firstTitle = ad.title;
        }
        const Answer page = client.get("/fr/companies/" + company.slug);
        ASSERT_EQ(page.status, 200) << company.slug;
        EXPECT_NE(page.body.find("Company: " + company.name), std::string::npos) << page.body;
        EXPECT_EQ(page.body.find("&lt;p&gt;"), std::string::npos) << "the description's markup is dropped";

        const Answer jobs = client.get("/fr/companies/" + company.slug + "/jobs");
        ASSERT_EQ(jobs.status, 200) << company.slug;
        // The wording stays plural for any count, and a company without open ads still has this
        // page.
        EXPECT_NE(jobs.body.find(std::to_string(open) + " open positions"), std::string::npos) << company.slug << jobs.body;
        if (open > 0) {
            EXPECT_NE(jobs.body.find(firstTitle), std::string::npos) << jobs.body;
        }

        const Answer news = client.get("/fr/companies/" + company.slug + "/news");
        // Unlike the jobs page, the news page does not exist when there is nothing to list.
        EXPECT_EQ(news.status, company.newsCount > 0 ? 200 : 404) << company.slug;

        const Answer logo = client.get("/logos/" + company.slug + ".png");
        EXPECT_EQ(logo.status, 200) << company.slug;
        EXPECT_EQ(logo.header("Content-Type"), "image/png");
        // A PNG file starts with the byte 0x89 and then these three letters, hence the offset of
        // 1.
        EXPECT_EQ(logo.body.substr(1, 3), "PNG");
    }
}

TEST_F(CompanyRoutesTest, AnUnknownCompanyHasNoPageAndNoLogo) {
    for (const char* path : {"/fr/companies/nobody", "/fr/companies/nobody/jobs", "/fr/companies/nobody/news",
                             "/logos/nobody.png"}) {
        EXPECT_EQ(client.get(path).status, 404) << path;
    }
}

}  // namespace
}  // namespace platformserver::test
