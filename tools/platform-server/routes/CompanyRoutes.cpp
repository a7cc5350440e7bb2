// The company pages the job details screen opens (the page, its open positions, its news and
// events) and the companies' logos, over the seeded companies.
#include <memory>
#include <string>

#include "tools/platform-server/RouteContext.h"
#include "tools/platform-server/routes/CompanyPages.h"
#include "tools/platform-server/routes/JobSeed.h"
#include "tools/platform-server/routes/WebLinks.h"

namespace platformserver {

namespace {

constexpr const char* kHtml = "text/html; charset=utf-8";

// A 1 by 1 PNG: every company has the same small logo.
constexpr unsigned char kLogoPng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
    0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1f, 0x15, 0xc4, 0x89, 0x00, 0x00, 0x00,
    0x0d, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0x90, 0x8f, 0xef, 0xff, 0x0f, 0x00, 0x03, 0xbb, 0x02, 0x0d,
    0xd4, 0x0d, 0xf6, 0xc8, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

// The pointer leads into the seed's own list and is valid only while that seed lives. The jobs
// page also relies on this, as it compares addresses.
const SeedCompany* companyBySlug(const JobSeed& seed, const std::string& slug) {
    for (const auto& company : seed.companies()) {
        if (company.slug == slug) return &company;
    }
    return nullptr;
}

// The seed's descriptions are HTML paragraphs; the page shows their text.
std::string plainText(const std::string& html) {
    std::string text;
    bool inTag = false;
    for (char c : html) {
        if (c == '<') {
            inTag = true;
            // A tag becomes one space, so words of neighbouring paragraphs do not run together.
            // "<p>One</p><p>Two</p>" gives "One Two": no space is added at the start or after
            // another space, and the loop below strips the last one.
            if (!text.empty() && text.back() != ' ') text += ' ';
        } else if (c == '>') {
            inTag = false;
        } else if (!inTag) {
            text += c;
        }
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

void notFound(httplib::Response& res) {
    res.status = 404;
    res.set_content(webPage("Company not found", "This company has no page."), kHtml);
}

}  // namespace

// The result has to match the route patterns registered below. The slug is inserted without
// encoding, so it must consist of lower-case letters, digits and hyphens.
std::string companyPageUrl(std::string_view hostHeader, std::string_view slug) {
    return siteOrigin(hostHeader) + "/fr/companies/" + std::string(slug);
}

std::string companyLogoUrl(std::string_view hostHeader, std::string_view slug) {
    return siteOrigin(hostHeader) + "/logos/" + std::string(slug) + ".png";
}

void registerCompanyRoutes(RouteContext& ctx) {
    // One seed is built at registration and shared by the handlers, whose copies of the pointer
    // keep it alive after this function returns. It is const, so they read it without a lock.
    std::shared_ptr<const JobSeed> seed;
    {
        // The lock covers only this block, where the state's clock is read. Moving the clock later
        // does not rebuild the seed.
        std::lock_guard lock(ctx.state.mutex());
        seed = std::make_shared<const JobSeed>(ctx.state.now());
    }

    // The pattern has to match the whole path, so addresses ending in /jobs or /news are left to
    // the routes below. The first group is the language, which does not affect the page; the
    // second is the slug.
    ctx.http.Get(R"(/([a-z]{2})/companies/([a-z0-9-]+))", [seed](const httplib::Request& req, httplib::Response& res) {
        const SeedCompany* company = companyBySlug(*seed, req.matches[2].str());
        if (!company) return notFound(res);
        res.set_content(webPage("Company: " + company->name, plainText(company->description)), kHtml);
    });

    ctx.http.Get(R"(/([a-z]{2})/companies/([a-z0-9-]+)/jobs)", [seed](const httplib::Request& req, httplib::Response& res) {
        const SeedCompany* company = companyBySlug(*seed, req.matches[2].str());
        if (!company) return notFound(res);
        std::string titles;
        int count = 0;
        for (const auto& ad : seed->ads()) {
            // ad.company is an index into companies(). The company found by slug points into the
            // same list, so equal addresses mean the same company. Archived ads are neither listed
            // nor counted.
            if (ad.archived || &seed->companies()[ad.company] != company) continue;
            // The separator depends on the count before it is raised, so the first title gets
            // none: two ads "A" and "B" give "A, B" and a count of 2.
            titles += (count++ ? ", " : "") + ad.title;
        }
        res.set_content(webPage(company->name + " is hiring",
                                std::to_string(count) + " open positions" + (count ? ": " + titles : std::string())),
                        kHtml);
    });

    ctx.http.Get(R"(/([a-z]{2})/companies/([a-z0-9-]+)/news)", [seed](const httplib::Request& req, httplib::Response& res) {
        const SeedCompany* company = companyBySlug(*seed, req.matches[2].str());
        // A company without news has no such page and answers 404, even when it has upcoming
        // events.
        if (!company || company->newsCount <= 0) return notFound(res);
        res.set_content(webPage("News from " + company->name, std::to_string(company->newsCount) + " articles and " +
                                                                   std::to_string(company->eventCount) +
                                                                   " upcoming events"),
                        kHtml);
    });

    ctx.http.Get(R"(/logos/([a-z0-9-]+)\.png)", [seed](const httplib::Request& req, httplib::Response& res) {
        // This pattern has no language part, so the slug is group 1. An unknown one gets a bare
        // 404 without the HTML page.
        if (!companyBySlug(*seed, req.matches[1].str())) {
            res.status = 404;
            return;
        }
        // The length is passed explicitly because the image contains zero bytes, at the first of
        // which a string built from the pointer alone would end.
        res.set_content(std::string(reinterpret_cast<const char*>(kLogoPng), sizeof kLogoPng), "image/png");
    });
}

}  // namespace platformserver
