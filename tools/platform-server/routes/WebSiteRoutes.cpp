// The web site's plain pages that links lead to when the app hands them to the browser, and the
// short link of the dashboard. Job offer and event pages live with their records.
#include <string>

#include "tools/platform-server/RouteContext.h"
#include "tools/platform-server/routes/WebLinks.h"

namespace platformserver {

namespace {

struct Page {
    const char* pattern;
    const char* title;
    const char* body;
};

constexpr Page kPages[] = {
    {R"(/([a-z]{2})/dashboard/?)", "Dashboard", "Your job offers, picked for you."},
    {R"(/([a-z]{2})/dashboard/edit/?)", "Job search criteria", "Tell us what you are looking for."},
    {R"(/([a-z]{2})/dashboard/my_job_offers/?)", "My job offers", "The offers you saved."},
    {R"(/([a-z]{2})/job-offers/?)", "Job offers", "Search every job offer."},
    {R"(/([a-z]{2})/events/?)", "Events", "Meet companies and schools."},
    {R"(/([a-z]{2})/profiles/([^/]+)/?)", "Profile", "Your profile."},
    {R"(/([a-z]{2})/shortlists/candidate_statuses/update/?)", "Shortlist", "Your answer to a shortlist offer."},
    {R"(/([a-z]{2})/about/terms-for-members/?)", "Terms for members", "The rules of the platform for its members."},
    {R"(/([a-z]{2})/about/privacy-policy/?)", "Privacy policy", "How the platform keeps and uses your data."},
    {R"(/([a-z]{2})/about/cookies/?)", "Cookies", "The cookies the platform and its partners use."},
};

}  // namespace

void registerWebSiteRoutes(RouteContext& ctx) {
    for (const Page& page : kPages) {
        const std::string title = page.title, body = page.body;
        ctx.http.Get(page.pattern, [title, body](const httplib::Request&, httplib::Response& res) {
            res.set_content(webPage(title, body), "text/html; charset=utf-8");
        });
    }
    ctx.http.Get("/uni/dashboard", [](const httplib::Request& req, httplib::Response& res) {
        res.status = 302;
        res.set_header("Location", siteOrigin(req.get_header_value("Host")) + "/fr/dashboard");
    });
}

}  // namespace platformserver
