/*
 * Drives the mobile gateway over HTTP and checks the status, media type and JSON of its answers.
 * Each test starts from a new fixture whose client is bound to platform, posts JSON bodies to
 * method paths, and reads the reply through Answer. The push token test also looks into the server
 * object itself, to see what the calls left there. Expected values come from the seeded data, so a
 * change of seeds changes these tests too.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include "tests/tools/platform-server/ServerClient.h"

namespace platformserver::test {
namespace {

using testsupport::PlatformServerTest;

constexpr const char* kConfigPath = "/kestrova.mobile.v1/MobileService/Config";
constexpr const char* kJsonpb = "application/vnd.kestrova.v1+jsonpb";

class GatewayRoutesTest : public PlatformServerTest {
protected:
    // Built after the base fixture's members but before SetUp runs, so platform must be usable
    // straight from construction.
    ServerClient client{platform};
};

TEST_F(GatewayRoutesTest, ConfigComparesTheAppVersionWithTheSeededReleases) {
    struct Case {
        const char* version;
        const char* status;
    };
    // The cases sit on the edges: below 4.0.0 an update is required, from 4.0.0 it is only
    // available, and 4.2.0 is current. "10.0" shows that parts compare as numbers, since as text
    // it would sort before "4.0.0", and that two parts are enough.
    for (const Case c : {Case{"3.9.9", "VERSION_STATUS_UPDATE_REQUIRED"}, Case{"4.0.0", "VERSION_STATUS_UPDATE_AVAILABLE"},
                         Case{"4.1.7", "VERSION_STATUS_UPDATE_AVAILABLE"}, Case{"4.2.0", "VERSION_STATUS_UP_TO_DATE"},
                         Case{"10.0", "VERSION_STATUS_UP_TO_DATE"}}) {
        Answer a = client.post(kConfigPath, nlohmann::json{{"os", 2}, {"app_version", c.version}}, {{"Accept", kJsonpb}});
        ASSERT_EQ(a.status, 200) << c.version;
        EXPECT_EQ(a.json()["version_status"], c.status) << c.version;
        EXPECT_EQ(a.json()["geoip_country_code"], "FR");
    }
}

TEST_F(GatewayRoutesTest, AnswersInTheMediaTypeTheCallerAccepts) {
    const nlohmann::json body = {{"os", 2}, {"app_version", "4.2.0"}};
    EXPECT_EQ(client.post(kConfigPath, body, {{"Accept", kJsonpb}}).header("Content-Type"), kJsonpb);
    EXPECT_EQ(client.post(kConfigPath, body).header("Content-Type"), "application/json");
}

TEST_F(GatewayRoutesTest, RefusesMalformedCalls) {
    EXPECT_EQ(client.post(kConfigPath, nlohmann::json{{"os", 2}}).status, 400);
    // The string overload takes text with its content type, which lets a body that is not JSON be
    // sent.
    EXPECT_EQ(client.post(kConfigPath, "{not json", "application/json").status, 400);
    Answer unknown = client.post("/kestrova.mobile.v1/MobileService/NoSuchMethod", nlohmann::json::object());
    EXPECT_EQ(unknown.status, 404);
}

TEST_F(GatewayRoutesTest, SeededEventsAreDatedFromTodaySoTheyStayToCome) {
    const std::int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                                 std::chrono::system_clock::now().time_since_epoch()).count();
    // The page size exceeds the 44 events expected below.
    Answer list = client.post("/kestrova.mobile.v2/MobileService/ListEvents",
                              nlohmann::json{{"os", 2}, {"app_version", "4.2.0"}, {"page_size", 100}});
    ASSERT_EQ(list.status, 200) << list.body;
    const nlohmann::json answer = list.json();
    std::vector<std::int64_t> starts;
    for (const char* key : {"pinned_events", "events"}) {
        // The answer is const, so at() is needed: a missing key throws and fails the test, where
        // operator[] would be undefined.
        for (const auto& event : answer.at(key)) starts.push_back(event.at("start_at").at("seconds").get<std::int64_t>());
    }
    // Must stay fatal and come before min_element, whose result cannot be dereferenced for an
    // empty vector.
    ASSERT_EQ(starts.size(), 44u);
    const std::int64_t day = 86400;
    const auto first = *std::min_element(starts.begin(), starts.end());
    // The earliest event is a fortnight ahead, at 09:00 UTC, whatever today's date.
    EXPECT_GT(first, now + 14 * day);
    // An event at 09:00 fifteen calendar days on is 15 days 9 hours away at midnight and 14 days 9
    // hours just before the next, so both bounds hold at any hour.
    EXPECT_LT(first, now + 16 * day);
    EXPECT_EQ(first % day, 9 * 3600);
}

TEST_F(GatewayRoutesTest, SavePushTokenRecordsTheToken) {
    const std::string path = "/kestrova.mobile.v1/MobileService/SavePushToken";
    Answer saved = client.post(path, nlohmann::json{{"os", 2}, {"app_version", "4.2.0"}, {"token", "a1b2c3"}},
                               {{"Accept", kJsonpb}});
    EXPECT_EQ(saved.status, 200);
    EXPECT_EQ(saved.header("Content-Type"), kJsonpb);
    EXPECT_EQ(client.post(path, nlohmann::json{{"os", 2}, {"app_version", "4.2.0"}}).status, 400);
    // Comparing the whole list also proves that the refused call without a token stored nothing.
    EXPECT_EQ(platform.server().pushTokens(), std::vector<std::string>{"a1b2c3"});
}

TEST_F(GatewayRoutesTest, ConnectionInfoListsTheOrganisationsOfAnAddress) {
    const std::string path = "/kestrova.mobile.v1/MobileService/GetConnectionInfo";
    Answer sso = client.post(path, nlohmann::json{{"email", "someone@etu.univ-lyon.test"}});
    ASSERT_EQ(sso.status, 200);
    ASSERT_EQ(sso.json()["connection_info"].size(), 1u);
    // The address is at etu.univ-lyon.test, yet the entry carries the parent domain.
    EXPECT_EQ(sso.json()["connection_info"][0]["organization_domain"], "univ-lyon.test");
    EXPECT_EQ(sso.json()["connection_info"][0]["qz_connect_has_sso"], true);

    Answer plain = client.post(path, nlohmann::json{{"email", testsupport::kDemoEmail}});
    ASSERT_EQ(plain.status, 200);
    // An account of no listed organisation: one password entry for its own domain.
    EXPECT_EQ(plain.json()["connection_info"],
              (nlohmann::json::array({{{"organization_domain", "kestrova.test"}, {"qz_connect_has_sso", false}}})));

    // A well-formed address that matches nothing gets 404; one that cannot be parsed gets 400.
    EXPECT_EQ(client.post(path, nlohmann::json{{"email", "stranger@nowhere.test"}}).status, 404);
    EXPECT_EQ(client.post(path, nlohmann::json{{"email", "not-an-address"}}).status, 400);
}

}  // namespace
}  // namespace platformserver::test
