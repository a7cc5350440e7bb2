#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/TempHome.h"
#include "tests/tools/platform-server/ServerClient.h"

namespace platformserver::test {
namespace {

using testsupport::PlatformServerTest;

constexpr const char* kConfig = "/kestrova.mobile.v1/MobileService/Config";
const nlohmann::json kConfigBody = {{"os", 2}, {"app_version", "4.2.0"}};

class FaultInjectionTest : public PlatformServerTest {
protected:
    ServerClient client{platform};
};

TEST_F(FaultInjectionTest, NextCallsAnswerTheArmedStatusBodyAndType) {
    platform.server().injectFault({.path = kConfig, .count = 2, .status = 503, .body = "<html>down</html>",
                                   .contentType = "text/html"});
    for (int i = 0; i < 2; ++i) {
        Answer a = client.post(kConfig, kConfigBody);
        EXPECT_EQ(a.status, 503);
        EXPECT_EQ(a.body, "<html>down</html>");
        EXPECT_EQ(a.header("Content-Type"), "text/html");
    }
    EXPECT_EQ(client.post(kConfig, kConfigBody).status, 200);
}

TEST_F(FaultInjectionTest, AFaultedPostKeepsItsBodyAndTheConnectionInStep) {
    client.raw().set_keep_alive(true);
    platform.server().injectFault({.path = kConfig, .status = 503, .body = "{}", .contentType = "application/json"});
    EXPECT_EQ(client.post(kConfig, kConfigBody).status, 503);
    // Answered before its body was read, the next request on the connection would be garbage.
    Answer next = client.post(kConfig, kConfigBody);
    EXPECT_EQ(next.status, 200);
    EXPECT_EQ(next.json()["version_status"], "VERSION_STATUS_UP_TO_DATE");
    EXPECT_EQ(platform.server().connectionsAccepted(), 1u);
    auto log = platform.server().requests(kConfig);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].status, 503);
    EXPECT_EQ(nlohmann::json::parse(log[0].body), kConfigBody);
    EXPECT_EQ(log[0].path, kConfig);
}

TEST_F(FaultInjectionTest, StoppingDoesNotWaitForAnIdleKeptAliveConnection) {
    client.raw().set_keep_alive(true);
    ASSERT_EQ(client.post(kConfig, kConfigBody).status, 200);
    const auto start = std::chrono::steady_clock::now();
    platform.server().stop();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST_F(FaultInjectionTest, AdminPathArmsFaultsOverHttp) {
    Answer armed = client.post("/_admin/faults", nlohmann::json{{"path", kConfig}, {"status", 200},
                                                                {"body", "{\"version_status\":1}"},
                                                                {"content_type", "application/json"}});
    ASSERT_EQ(armed.status, 200);
    Answer a = client.post(kConfig, kConfigBody);
    EXPECT_EQ(a.body, "{\"version_status\":1}");
    EXPECT_EQ(client.post("/_admin/faults", nlohmann::json{{"count", 1}}).status, 400);
}

// A fault on a path no route serves would never be taken: it is refused, saying where the paths
// are listed, and the list holds the gateway's methods and the patterns of the other routes.
TEST_F(FaultInjectionTest, AFaultIsArmedOnlyOnAPathARouteServes) {
    struct Case {
        const char* path;
        int status;
    };
    const Case cases[] = {
        {kConfig, 200},
        {"/fr/job-offers/stage-data-analyst", 200},  // a route with parts
        {"/nopath", 404},
        {"/kestrova.mobile.v1/MobileService/NoSuchMethod", 404},
        {"/kestrova.mobile.v1/MobileService/Config?x=1", 404},  // a path is matched without its query
        {"/_admin/stats", 404},                                 // the admin paths take no faults
    };
    for (const auto& c : cases) {
        const Answer armed = client.post("/_admin/faults", nlohmann::json{{"path", c.path}, {"status", 500}});
        EXPECT_EQ(armed.status, c.status) << c.path << ": " << armed.body;
        if (c.status == 404) {
            EXPECT_EQ(armed.json()["error"], std::string("no route serves ") + c.path +
                                                 ": GET /_admin/routes lists the paths the server serves "
                                                 "(tools/platform-server/README.md describes them)");
        }
    }
    platform.server().clearFaults();
    EXPECT_EQ(client.post(kConfig, kConfigBody).status, 200) << "nothing was left armed";

    const Answer listed = client.get("/_admin/routes");
    ASSERT_EQ(listed.status, 200);
    const nlohmann::json answer = listed.json();
    std::vector<std::string> routes;
    for (const auto& route : answer["routes"]) routes.push_back(route["method"].get<std::string>() + " " + route["pattern"].get<std::string>());
    EXPECT_NE(std::find(routes.begin(), routes.end(), std::string("POST ") + kConfig), routes.end());
    EXPECT_NE(std::find(routes.begin(), routes.end(), "GET /([a-z]{2})/job-offers/([^/]+)"), routes.end());
    EXPECT_TRUE(std::none_of(routes.begin(), routes.end(), [](const std::string& r) { return r.find(" /_") != std::string::npos; }))
        << "the admin and reserved paths are not the platform's";
}

TEST_F(FaultInjectionTest, ASkippingFaultLetsTheFirstCallsThrough) {
    // A later page of a list fails while the first one loads normally.
    ASSERT_EQ(client.post("/_admin/faults", nlohmann::json{{"path", kConfig}, {"skip", 2}, {"status", 500}}).status, 200);
    EXPECT_EQ(client.post(kConfig, kConfigBody).status, 200);
    EXPECT_EQ(client.post(kConfig, kConfigBody).status, 200);
    EXPECT_EQ(client.post(kConfig, kConfigBody).status, 500);
    EXPECT_EQ(client.post(kConfig, kConfigBody).status, 200);
}

TEST_F(FaultInjectionTest, DelayOnlyAnswersNormallyAfterwards) {
    platform.server().injectFault({.path = kConfig, .delay = std::chrono::milliseconds(50)});
    Answer a = client.post(kConfig, kConfigBody);
    EXPECT_EQ(a.status, 200);
    EXPECT_EQ(a.json()["version_status"], "VERSION_STATUS_UP_TO_DATE");
}

// A held call answers only once the other path has been called after it (counted from its own
// arrival), then as the rest of the fault says; stopping the server lets it go unanswered.
TEST_F(FaultInjectionTest, AHeldCallAnswersAfterTheReleasingCallArrives) {
    const std::string release = "/release";
    client.get(release);  // an earlier call does not count
    ASSERT_EQ(client.post("/_admin/faults", nlohmann::json{{"path", kConfig}, {"status", 503}, {"hold_until", {{"path", release}}}}).status,
              200);
    std::optional<Answer> held;
    std::thread caller([&] {
        ServerClient own{platform};
        held = own.post(kConfig, kConfigBody);
    });
    ASSERT_TRUE(platform.server().waitForArrivals(kConfig, 1, std::chrono::seconds(30)));
    EXPECT_EQ(platform.server().requests(kConfig).size(), 0u) << "not answered while held";
    client.get(release);
    caller.join();
    ASSERT_TRUE(held);
    EXPECT_EQ(held->status, 503);

    EXPECT_EQ(client.post("/_admin/faults", nlohmann::json{{"path", kConfig}, {"hold_until", {{"count", 1}}}}).status, 400)
        << "a hold names its path";
    platform.server().injectFault({.path = kConfig, .holdUntil = Fault::Hold{release, 1}});
    std::optional<Answer> abandoned;
    std::thread stopped([&] {
        ServerClient own{platform};
        abandoned = own.post(kConfig, kConfigBody);
    });
    ASSERT_TRUE(platform.server().waitForArrivals(kConfig, 2, std::chrono::seconds(30)));
    platform.server().stop();
    stopped.join();
    ASSERT_TRUE(abandoned);
    EXPECT_EQ(abandoned->status, 0) << "no answer once the server stops";
}

// A call acted on late, held until a request to another path behind it, acts only once that
// request is answered, however long it is held itself: what it does shows in no answer of those.
// A request that came before it does not count; a test's counted arrival does.
TEST_F(FaultInjectionTest, ALateCallHeldUntilAnotherPathActsOnlyOnceTheRequestBehindItIsAnswered) {
    constexpr const char* kEvent = "/kestrova.mobile.v2/MobileService/GetEvent";
    const std::string name = "/held-by-the-test";
    platform.server().injectFault({.path = kEvent, .count = 2, .holdUntil = Fault::Hold{name, 1}});
    std::optional<Answer> before;
    std::thread earlier([&] {
        ServerClient own{platform};
        before = own.post(kEvent, nlohmann::json{{"event_id", "none"}});
    });
    ASSERT_TRUE(platform.server().waitForHeld(name, 1, std::chrono::seconds(30)));
    platform.server().injectFault({.path = kConfig, .holdUntil = Fault::Hold{kEvent, 1}, .actsAfterCut = true});
    EXPECT_EQ(client.post(kConfig, kConfigBody).status, 0) << "its client is cut off at once";
    platform.server().countArrival(name);
    earlier.join();
    ASSERT_TRUE(before);
    std::optional<Answer> behind;
    std::thread reader([&] {
        ServerClient own{platform};
        behind = own.post(kEvent, nlohmann::json{{"event_id", "none"}});
    });
    ASSERT_TRUE(platform.server().waitForHeld(name, 2, std::chrono::seconds(30)));
    platform.server().countArrival(name);
    reader.join();
    ASSERT_TRUE(behind);
    ASSERT_TRUE(platform.server().waitForAnswers(kConfig, 1, std::chrono::seconds(30)));
    std::vector<std::string> order;
    for (const auto& logged : platform.server().requests()) {
        if (logged.path == kConfig || logged.path == kEvent) order.push_back(logged.path);
    }
    EXPECT_EQ(order, (std::vector<std::string>{kEvent, kEvent, kConfig})) << "acted on once the read behind it was answered";

    platform.server().injectFault({.path = kConfig, .holdUntil = Fault::Hold{name, 1}, .actsAfterCut = true});
    EXPECT_EQ(client.post(kConfig, kConfigBody).status, 0);
    platform.server().countArrival(name);
    EXPECT_TRUE(platform.server().waitForAnswers(kConfig, 2, std::chrono::seconds(30))) << "a counted arrival lets it go";
}

// A test holds calls on a name no request uses and lets them go itself: it learns when a call is
// held, one counted arrival releases the calls held so far, and a later call waits for the next.
TEST_F(FaultInjectionTest, ATestReleasesTheCallsHeldOnAName) {
    const std::string name = "/held-by-the-test";
    platform.server().injectFault({.path = kConfig, .count = 2, .status = 503, .holdUntil = Fault::Hold{name, 1}});
    EXPECT_FALSE(platform.server().waitForHeld(name, 1, std::chrono::milliseconds(0)));
    std::optional<Answer> first;
    std::thread firstCaller([&] {
        ServerClient own{platform};
        first = own.post(kConfig, kConfigBody);
    });
    ASSERT_TRUE(platform.server().waitForHeld(name, 1, std::chrono::seconds(30)));
    platform.server().countArrival(name);
    firstCaller.join();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->status, 503);

    std::optional<Answer> second;
    std::thread secondCaller([&] {
        ServerClient own{platform};
        second = own.post(kConfig, kConfigBody);
    });
    ASSERT_TRUE(platform.server().waitForHeld(name, 2, std::chrono::seconds(30)));
    EXPECT_EQ(platform.server().requests(kConfig).size(), 1u) << "an earlier release does not let a later call go";
    platform.server().countArrival(name);
    secondCaller.join();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->status, 503);
    EXPECT_EQ(client.post(kConfig, kConfigBody).status, 200);
}

// A call armed to act late with nothing to wait for is acted on, stored and logged before its client
// sees the cut, so whatever the client sends next finds it done, however busy the machine. A
// sign-up on a state folder is the slow case: its password is hashed as it is stored.
TEST(FaultActingLateTest, ACallActedOnAfterItsCutIsDoneAndLoggedBeforeItsClientSeesTheCut) {
    constexpr const char* kSignUp = "/kestrova.mobile.v1/MobileService/SignUp";
    const nlohmann::json signUp = {{"email", "late.cut@kestrova.test"},
                                   {"password", "Late-Cut-Student-2024"},
                                   {"first_name", "Lou"},
                                   {"last_name", "Tardif"},
                                   {"year_of_graduation", 2027},
                                   {"terms_of_service", "1"},
                                   {"school_id", "2876"},
                                   {"course_ids", nlohmann::json::array()},
                                   {"curriculum_ids", nlohmann::json::array()},
                                   {"study_level_id", "8d4e5f6a-7b8c-4d9e-8f0a-2b3c4d5e6f04"},
                                   {"connect_key", kStagingClient["client_id"]},
                                   {"connect_secret", kStagingClient["client_secret"]}};
    testsupport::TempHome folder;
    ServerOptions options;
    options.stateDirectory = folder.path() / "platform";
    testsupport::LocalPlatform platform(options);
    ServerClient client{platform};
    platform.server().injectFault({.path = kSignUp, .actsAfterCut = true});
    EXPECT_EQ(client.post(kSignUp, signUp).status, 0) << "the client was cut off";
    const auto logged = platform.server().requests(kSignUp);
    ASSERT_EQ(logged.size(), 1u) << "logged by the time its client saw the cut";
    EXPECT_EQ(logged[0].status, 0);
    EXPECT_EQ(platform.server().answers(kSignUp), 1u) << "acted on by the time its client saw the cut";
    const Answer again = client.post(kSignUp, signUp);
    EXPECT_EQ(again.status, 422) << "the address is taken by the call that was cut: " << again.body;
}

TEST_F(FaultInjectionTest, CutConnectionLeavesTheAnswerUnfinished) {
    platform.server().injectFault({.path = kConfig, .cutConnection = true});
    auto result = client.raw().Post(kConfig, kConfigBody.dump(), "application/json");
    EXPECT_FALSE(result) << "status " << (result ? result->status : 0);
    auto log = platform.server().requests(kConfig);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].status, 0);
}

TEST_F(FaultInjectionTest, SequentialCallsShareOneConnection) {
    client.raw().set_keep_alive(true);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(client.post(kConfig, kConfigBody).status, 200) << i;
    EXPECT_EQ(platform.server().connectionsAccepted(), 1u);
    EXPECT_EQ(platform.server().requests().size(), 100u);
}

TEST_F(FaultInjectionTest, RequestLogKeepsWhatWasSent) {
    client.post(kConfig + std::string("?trace=1"), kConfigBody, {{"X-Probe", "yes"}});
    client.get("/_admin/stats");
    auto log = platform.server().requests();
    ASSERT_EQ(log.size(), 1u) << "admin calls stay out of the log";
    EXPECT_EQ(log[0].method, "POST");
    EXPECT_EQ(log[0].path, kConfig);
    EXPECT_EQ(log[0].query.count("trace"), 1u);
    EXPECT_EQ(log[0].header("x-probe"), "yes");
    EXPECT_EQ(nlohmann::json::parse(log[0].body), kConfigBody);
    EXPECT_EQ(log[0].status, 200);
    platform.server().clearRequestLog();
    EXPECT_TRUE(platform.server().requests().empty());
}

}  // namespace
}  // namespace platformserver::test
