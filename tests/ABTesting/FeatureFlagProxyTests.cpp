// The local proxy itself: client keys, per-context answers and report checks.
#include "tests/ABTesting/FeatureFlagTestSupport.h"

namespace featureflagtest {
namespace {

// Speaks plain HTTP to the proxy, without the feature-flag client, so that a test can send keys
// and bodies of its own choosing. The platform must be declared before the HTTP client, which
// takes its port from it.
class FeatureFlagProxyTest : public ::testing::Test {
protected:
    testsupport::LocalPlatform platform;
    httplib::Client http{"127.0.0.1", platform.server().port()};

    // The query is appended as it stands, so callers pass it already encoded. The key is the whole
    // Authorization value, with no scheme in front.
    httplib::Result fetch(const std::string& key, const std::string& query) {
        return http.Get("/proxy?" + query, httplib::Headers{{"Authorization", key}});
    }
    httplib::Result report(const std::string& key, const json& body) {
        return http.Post("/proxy/client/metrics", httplib::Headers{{"Authorization", key}}, body.dump(),
                         "application/json");
    }
    // Built afresh on each call, so a test can alter its copy and know that the alteration is the
    // only thing wrong with it.
    static json validReport() {
        return {{"appName", "kestrova-iOS"},
                {"instanceId", "not-set"},
                {"bucket",
                 {{"start", "2024-03-05T10:00:00Z"},
                  {"stop", "2024-03-05T10:01:00Z"},
                  {"toggles", {{"a", {{"yes", 1}, {"no", 0}, {"variants", {{"disabled", 2}}}}}}}}}};
    }
};

TEST_F(FeatureFlagProxyTest, OnlyKnownClientKeysAreServed) {
    // No key at all, the right key behind a scheme prefix, and a key of the right form that is not
    // known.
    for (const std::string& key : {std::string(), std::string("Bearer ") + stagingClientKey(), std::string("development.0000000-ios")}) {
        SCOPED_TRACE(key);
        auto toggles = fetch(key, "appName=kestrova-iOS");
        ASSERT_TRUE(toggles);
        EXPECT_EQ(toggles->status, 401);
        // The body is valid, so the refusal can only be due to the key.
        auto metrics = report(key, validReport());
        ASSERT_TRUE(metrics);
        EXPECT_EQ(metrics->status, 401);
    }
    auto toggles = fetch(stagingClientKey(), "appName=kestrova-iOS");
    ASSERT_TRUE(toggles);
    EXPECT_EQ(toggles->status, 200);
}

TEST_F(FeatureFlagProxyTest, AnswersDependOnTheContext) {
    auto toggle = [&](const std::string& query, const std::string& name) {
        auto res = fetch(stagingClientKey(), query);
        EXPECT_TRUE(res && res->status == 200);
        const json body = json::parse(res->body);
        for (const auto& t : body["toggles"])
            if (t["name"] == name) return t;
        // A toggle that is not in the answer comes back as null, which matches none of the
        // expected values.
        return json();
    };
    // Constrained to the development environment.
    EXPECT_EQ(toggle("environment=development", "feed_swipe_cards")["enabled"], true);
    const json off = toggle("environment=production", "feed_swipe_cards");
    // A toggle that is off for this context is still listed, with the disabled variant in place of
    // its own.
    EXPECT_EQ(off, (json{{"name", "feed_swipe_cards"},
                         {"enabled", false},
                         {"variant", {{"name", "disabled"}, {"enabled", false}}},
                         {"impressionData", false}}));
    // The variant sticks to the user: the same for the same user in any session.
    const json first = toggle("userId=a1&session=s1", "push_notification_prompt")["variant"];
    EXPECT_EQ(toggle("userId=a1&session=s2", "push_notification_prompt")["variant"], first);
    EXPECT_EQ(first["enabled"], true);
}

TEST_F(FeatureFlagProxyTest, MalformedReportsAreRefusedAndNotKept) {
    std::vector<json> broken;
    for (const char* path : {"/appName", "/bucket/start", "/bucket/stop", "/bucket/toggles", "/bucket/toggles/a/no",
                             "/bucket/toggles/a/variants"}) {
        // patch returns an altered copy, so each body lacks exactly one member. The paths are JSON
        // pointers into validReport and must exist there, or the removal throws.
        broken.push_back(validReport().patch(json::array({{{"op", "remove"}, {"path", path}}})));
    }
    json fractional = validReport();
    fractional["bucket"]["start"] = "2024-03-05T10:00:00.750Z";
    broken.push_back(fractional);
    json snake = validReport();
    snake.erase("instanceId");
    snake["instance_id"] = "not-set";
    broken.push_back(snake);
    for (const auto& body : broken) {
        SCOPED_TRACE(body.dump());
        auto res = report(stagingClientKey(), body);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 400);
    }
    auto accepted = report(stagingClientKey(), validReport());
    ASSERT_TRUE(accepted);
    EXPECT_EQ(accepted->status, 200);
    auto kept = http.Get("/_admin/feature-flags/metrics");
    ASSERT_TRUE(kept);
    // Eight reports were refused above, six with a member removed and two altered by hand. Finding
    // only the accepted one shows that a refusal also leaves nothing behind.
    EXPECT_EQ(json::parse(kept->body)["reports"], (json::array({{{"client_key", stagingClientKey()}, {"report", validReport()}}})));
}

}  // namespace
}  // namespace featureflagtest
