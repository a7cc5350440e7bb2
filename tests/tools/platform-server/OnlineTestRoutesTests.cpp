// The online-test pages: finishing a test records its result on the day it was taken.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "tests/tools/platform-server/ServerClient.h"

namespace platformserver::test {
namespace {

using testsupport::PlatformServerTest;

// A seeded account that has taken neither test.
constexpr const char* kNewTestsEmail = "newtests@kestrova.test";

// Takes one account through two online tests, running the same steps for each: no result yet,
// finish, read the result, check its time. The access token serves twice, once exchanged for the
// session cookie that the result calls carry and once as a form field of the finish call. The
// server's clock is moved before the token is issued, so the token, the session and both results
// all belong to the shifted time.
class OnlineTestRoutesTest : public PlatformServerTest {};

TEST_F(OnlineTestRoutesTest, AFinishedTestIsDatedTheMomentItWasFinished) {
    ServerClient client{platform};
    // A year ahead, so that no seeded date can pass for today.
    const auto ahead = std::chrono::hours(24 * 400);
    platform.server().advanceClock(std::chrono::duration_cast<std::chrono::seconds>(ahead));
    // Rebuilds the server's time from the host clock plus the same shift, cut to whole seconds.
    // The shift is a whole number of seconds (400 days are 34,560,000), so the cast given to
    // advanceClock loses nothing.
    const auto serverNow = [&] {
        return std::chrono::duration_cast<std::chrono::seconds>(
                   (std::chrono::system_clock::now() + ahead).time_since_epoch())
            .count();
    };
    const std::string token = platform.server().issueTokens(kNewTestsEmail).accessToken;
    Answer session = client.post("/api/mobile/v3/token_to_session", nlohmann::json{{"token", token}});
    ASSERT_EQ(session.status, 200) << session.body;
    const std::string setCookie = session.header("Set-Cookie");
    // Keeps the name=value pair and drops the attributes: "a=b; Path=/" becomes "a=b". With no
    // semicolon, find gives npos and substr keeps the whole header.
    const httplib::Headers cookie{{"Cookie", setCookie.substr(0, setCookie.find(';'))}};

    for (const std::string test : {"orlenna", "tavin"}) {
        const std::string method = test == "orlenna" ? "GetOrlennaResult" : "GetTavinResult";
        const std::string resultPath = "/kestrova.mobile.v2/MobileService/" + method;
        // The 404 shows that the result read below comes from the finish call; in the second round
        // it also shows that finishing the first test did not give the other a result.
        EXPECT_EQ(client.post(resultPath, nlohmann::json::object(), cookie).status, 404) << test;

        // The two readings bracket the finish call. Both bounds are inclusive because the three
        // times may fall within one second.
        const std::int64_t before = serverNow();
        Answer finished =
            client.post("/api/auth/" + test + "/finish", "token=" + token, "application/x-www-form-urlencoded");
        const std::int64_t after = serverNow();
        ASSERT_EQ(finished.status, 200) << test << ": " << finished.body;

        Answer result = client.post(resultPath, nlohmann::json::object(), cookie);
        ASSERT_EQ(result.status, 200) << test << ": " << result.body;
        const auto taken = result.json().at("result").at("create_time").at("seconds").get<std::int64_t>();
        EXPECT_GE(taken, before) << test;
        EXPECT_LE(taken, after) << test;
    }
}

}  // namespace
}  // namespace platformserver::test
