// A page loaded with a credential (the signed-in events page sends a bearer token) keeps it only
// while its redirects stay on the first request's origin.
#include <httplib.h>

#include <map>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "tests/platform/webkit/WebViewTestSupport.h"
#include "tests/support/TempHome.h"
#include "tests/support/VirtualMainQueue.h"

using namespace webkit;

namespace {

// A loopback server answering from a table of paths, recording the Authorization header each
// request came with ("-" for none).
class HopServer {
public:
    HopServer() {
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~HopServer() {
        server_.stop();
        thread_.join();
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    void redirect(const std::string& path, const std::string& location, int status = 302) {
        server_.Get(path, [this, path, location, status](const httplib::Request& req, httplib::Response& res) {
            note(path, req);
            res.status = status;
            res.set_header("Location", location);
        });
    }
    void page(const std::string& path) {
        server_.Get(path, [this, path](const httplib::Request& req, httplib::Response& res) {
            note(path, req);
            res.set_content("<p>Events</p>", "text/html");
        });
    }
    std::map<std::string, std::string> seen() const {
        std::lock_guard lock(mutex_);
        return seen_;
    }

private:
    void note(const std::string& path, const httplib::Request& req) {
        std::lock_guard lock(mutex_);
        seen_[path] = req.has_header("Authorization") ? req.get_header_value("Authorization") : "-";
    }
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::map<std::string, std::string> seen_;
};

}  // namespace

TEST(WebViewRedirectTest, AuthorizationStaysOnTheFirstOriginAndIsNotGivenBackOnReturn) {
    testsupport::TempHome home;  // the web views' cookie store, away from the user's
    dispatch::VirtualMainQueue mainQueue;
    HopServer site, other;
    site.redirect("/events", "/fr/events");                      // same origin: kept
    site.redirect("/fr/events", other.url("/sso"));              // another port: another origin
    other.redirect("/sso", site.url("/fr/events/list"), 307);    // back to the first origin
    site.page("/fr/events/list");

    auto delegate = std::make_shared<webtest::RecordingDelegate>();
    auto view = WKWebView::make({{0, 0}, {390, 844}});
    view->navigationDelegate = delegate;
    URLRequest request(*foundation::URL::fromString(site.url("/events")));
    request.allHTTPHeaderFields.add("Authorization", "Bearer access-1");
    view->load(request);
    ASSERT_TRUE(mainQueue.runUntil([&] { return delegate->finished == 1 || !delegate->failures.empty(); }, 60));
    ASSERT_EQ(delegate->finished, 1);

    const auto fromSite = site.seen();
    EXPECT_EQ(fromSite.at("/events"), "Bearer access-1");
    EXPECT_EQ(fromSite.at("/fr/events"), "Bearer access-1");
    EXPECT_EQ(other.seen().at("/sso"), "-");
    EXPECT_EQ(fromSite.at("/fr/events/list"), "-");
    // The delegate is offered each hop as it goes out.
    ASSERT_EQ(delegate->actions.size(), 4u);
    EXPECT_TRUE(delegate->actions[1].request.allHTTPHeaderFields.value("Authorization"));
    EXPECT_FALSE(delegate->actions[2].request.allHTTPHeaderFields.value("Authorization"));
    EXPECT_FALSE(delegate->actions[3].request.allHTTPHeaderFields.value("Authorization"));
}
