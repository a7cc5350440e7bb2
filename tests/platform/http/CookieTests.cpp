#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>

#include "platform/http/CookieStore.h"
#include "tests/platform/http/HttpTestSupport.h"

namespace http::test {
namespace {

using namespace std::chrono_literals;

foundation::URL url(const char* text) { return *foundation::URL::fromString(text); }

const CookieClock::time_point kNow = CookieClock::from_time_t(1'700'000'000);

TEST(CookieParsing, AttributesFollowTheCookieRules) {
    auto c = Cookie::parse("sid=abc; Path=/api; Domain=.Kestrova.test; Secure; HttpOnly; Max-Age=60; "
                           "Expires=Wed, 09 Jun 2021 10:18:14 GMT; SameSite=Lax",
                           url("https://www.kestrova.test/api/mobile/v3/token_to_session"), kNow);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->name, "sid");
    EXPECT_EQ(c->value, "abc");
    EXPECT_EQ(c->domain, "kestrova.test");
    EXPECT_FALSE(c->hostOnly);
    EXPECT_EQ(c->path, "/api");
    EXPECT_TRUE(c->secure && c->httpOnly);
    EXPECT_EQ(c->expires, kNow + 60s) << "Max-Age wins over Expires";
    EXPECT_EQ(c->sameSite, "Lax");

    auto defaults = Cookie::parse("a=1", url("http://127.0.0.1:8080/api/mobile/v3/token_to_session"), kNow);
    ASSERT_TRUE(defaults);
    EXPECT_EQ(defaults->domain, "127.0.0.1");
    EXPECT_TRUE(defaults->hostOnly);
    EXPECT_EQ(defaults->path, "/api/mobile/v3") << "the request path's folder";
    EXPECT_FALSE(defaults->expires) << "a session cookie";

    auto expires = Cookie::parse("a=1; Expires=Wed, 09 Jun 2021 10:18:14 GMT", url("https://kestrova.test/"), kNow);
    ASSERT_TRUE(expires && expires->expires);
    EXPECT_EQ(CookieClock::to_time_t(*expires->expires), 1623233894);
}

TEST(CookieParsing, RejectsForeignDomainsAndMalformedPairs) {
    const auto from = url("https://app.kestrova.test/x");
    EXPECT_FALSE(Cookie::parse("a=1; Domain=other.test", from, kNow));
    EXPECT_FALSE(Cookie::parse("a=1; Domain=pp.kestrova.test", from, kNow)) << "suffix but not a label boundary";
    EXPECT_FALSE(Cookie::parse("novalue", from, kNow));
    EXPECT_FALSE(Cookie::parse("=1", from, kNow));
    EXPECT_FALSE(Cookie::parse("a=1\t2", from, kNow));
    EXPECT_FALSE(Cookie::parse("a=1; Domain=0.0.1", url("http://127.0.0.1/"), kNow));
}

TEST(CookieMatching, HostPathAndSecureDecideWhatIsSent) {
    auto domainCookie = *Cookie::parse("a=1; Domain=kestrova.test; Path=/api", url("https://kestrova.test/"), kNow);
    EXPECT_TRUE(domainCookie.matches(url("https://www.kestrova.test/api/x")));
    EXPECT_TRUE(domainCookie.matches(url("https://kestrova.test/api")));
    EXPECT_FALSE(domainCookie.matches(url("https://kestrova.test/apis")));
    EXPECT_FALSE(domainCookie.matches(url("https://notkestrova.test/api")));

    auto hostOnly = *Cookie::parse("b=2", url("https://kestrova.test/"), kNow);
    EXPECT_FALSE(hostOnly.matches(url("https://www.kestrova.test/")));

    auto secure = *Cookie::parse("c=3; Secure; Path=/", url("https://kestrova.test/"), kNow);
    EXPECT_TRUE(secure.matches(url("https://kestrova.test/x")));
    EXPECT_FALSE(secure.matches(url("http://kestrova.test/x")));
    auto loopback = *Cookie::parse("d=4; Secure; Path=/", url("http://127.0.0.1:9/"), kNow);
    EXPECT_TRUE(loopback.matches(url("http://127.0.0.1:9/x"))) << "loopback counts as a secure context";
}

class CookieStoreTest : public ::testing::Test {
protected:
    testsupport::TempHome home;
    std::filesystem::path file = home.path() / "app-groups" / "group.com.kestrova.app" / "Cookies.store";
};

TEST_F(CookieStoreTest, PersistsAndIsSeenByAnotherInstance) {
    CookieStore first(file);
    first.storeCookies({{"Set-Cookie", "sid=one; Path=/"}, {"X", "y"}}, url("http://127.0.0.1:1/a"));
    HTTPHeaders more;
    more.add("Set-Cookie", "pref=dark; Path=/settings; Max-Age=3600");
    more.add("Set-Cookie", "gone=x; Max-Age=0");
    first.storeCookies(more, url("http://127.0.0.1:1/a"));

    CookieStore second(file);
    EXPECT_EQ(second.cookieHeader(url("http://127.0.0.1:1/settings/x")), "pref=dark; sid=one") << "longer path first";
    EXPECT_EQ(second.cookieHeader(url("http://127.0.0.1:1/other")), "sid=one");

    // A change by the other instance is seen at the next read, and deletion is shared too.
    second.storeCookies({{"Set-Cookie", "sid=two; Path=/"}}, url("http://127.0.0.1:1/"));
    EXPECT_EQ(first.cookieHeader(url("http://127.0.0.1:1/")), "sid=two");
    first.deleteAll();
    EXPECT_TRUE(second.allCookies().empty());
    EXPECT_EQ((std::filesystem::status(file).permissions() & std::filesystem::perms::all),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(CookieStoreTest, ConcurrentWritersLoseNothing) {
    CookieStore a(file), b(file);
    auto writer = [](CookieStore& store, const std::string& prefix) {
        for (int i = 0; i < 40; ++i) {
            store.storeCookies({{"Set-Cookie", prefix + std::to_string(i) + "=v; Path=/"}}, url("http://127.0.0.1/"));
        }
    };
    std::thread t1(writer, std::ref(a), "a");
    std::thread t2(writer, std::ref(b), "b");
    t1.join();
    t2.join();
    EXPECT_EQ(CookieStore(file).allCookies().size(), 80u);
}

// Answers store cookies on a session's queue, where an exception ends the process.
TEST_F(CookieStoreTest, AFolderThatCannotBeMadeIsAFailedWriteNotAnException) {
    const auto blocker = home.path() / "not-a-folder";
    { std::ofstream{blocker} << "x"; }
    CookieStore store(blocker / "Cookies.store");
    EXPECT_NO_THROW(store.storeCookies({{"Set-Cookie", "sid=one; Path=/"}}, url("http://127.0.0.1:1/")));
    EXPECT_NO_THROW(store.deleteAll());
    EXPECT_FALSE(std::filesystem::exists(blocker / "Cookies.store"));
}

// A program that ends while a worker writes its cookies leaves the session cookie in a temporary
// file beside the store: the next start or the next write removes it, and a write leaves none.
TEST_F(CookieStoreTest, NoTemporaryFileOfAnInterruptedWriteOutlivesTheNextStartOrWrite) {
    namespace fs = std::filesystem;
    const fs::path folder = file.parent_path();
    fs::create_directories(folder);
    const auto leave = [&](const char* name) { std::ofstream(folder / name) << "sid=stale; Path=/\n"; };
    // Another file's temporary and one that only looks alike are not the store's.
    leave(".items.keychain.tmp-Ab12Cd");
    leave(".Cookies.store.tmp-keep");
    const auto names = [&] {
        std::set<std::string> found;
        for (const auto& entry : fs::directory_iterator(folder)) found.insert(entry.path().filename().string());
        return found;
    };
    const std::set<std::string> others{".items.keychain.tmp-Ab12Cd", ".Cookies.store.tmp-keep"};

    leave(".Cookies.store.tmp-x1Y2z3");
    CookieStore store(file);
    auto expected = others;
    expected.insert("Cookies.store.lock");
    EXPECT_EQ(names(), expected) << "left by an earlier run";

    store.storeCookies({{"Set-Cookie", "sid=one; Path=/"}}, url("http://127.0.0.1:1/"));
    leave(".Cookies.store.tmp-Q9w8E7");
    store.storeCookies({{"Set-Cookie", "sid=two; Path=/"}}, url("http://127.0.0.1:1/"));
    expected.insert("Cookies.store");
    EXPECT_EQ(names(), expected) << "left by another program of the group since";
    EXPECT_EQ(CookieStore(file).cookieHeader(url("http://127.0.0.1:1/")), "sid=two");
}

TEST_F(CookieStoreTest, SharedGroupStoreIsOneObjectPerFile) {
    auto one = CookieStore::sharedForGroup("group.com.kestrova.app");
    EXPECT_EQ(one, CookieStore::sharedForGroup("group.com.kestrova.app"));
    EXPECT_EQ(one->file(), file);
}

TEST_F(HttpTest, SessionCookieSetByOneAnswerAuthenticatesTheNext) {
    auto store = CookieStore::sharedForGroup("group.com.kestrova.app");
    Session session({.cookieStore = store});
    EXPECT_EQ(run(session, post(platform.url(kProtectedPath), "{}")).response->statusCode, 401);

    const auto tokens = platform.server().issueTokens(testsupport::kDemoEmail);
    auto opened = run(session, post(platform.url("/api/mobile/v3/token_to_session"),
                                    R"({"token":")" + tokens.accessToken + "\"}", {{"Accept", kJsonpb}}));
    ASSERT_FALSE(opened.error) << opened.error->what();

    auto authorised = run(session, post(platform.url(kProtectedPath), "{}"));
    ASSERT_FALSE(authorised.error) << authorised.error->what();
    EXPECT_EQ(authorised.response->statusCode, 200);

    // The other program opens the same app-group file and sees the web session.
    CookieStore otherProgram(store->file());
    auto cookies = otherProgram.cookies(*foundation::URL::fromString(platform.url(kProtectedPath)));
    ASSERT_EQ(cookies.size(), 1u);
    EXPECT_EQ(cookies[0].name, "_kestrova_session");
    EXPECT_TRUE(cookies[0].httpOnly);

    otherProgram.deleteAll();
    EXPECT_EQ(run(session, post(platform.url(kProtectedPath), "{}")).response->statusCode, 401);
}

}  // namespace
}  // namespace http::test
