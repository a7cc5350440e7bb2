// Connections a client keeps open do not keep a new caller waiting: each holds a worker for as
// long as it lives, and a caller that finds every worker taken gets one of its own. The admin
// call a driven program makes after its app has opened its connections is answered at once, and
// one the server does not answer is told apart from one it refuses.
#include <gtest/gtest.h>
#include <httplib.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/PlatformServerFixture.h"
#include "tools/platform-server/AdminClient.h"

namespace {

using Outcome = platformserver::AdminOutcome::Kind;

TEST(KeptConnectionsTest, AnAdminCallIsAnsweredWhileMoreConnectionsThanWorkersAreKeptOpen) {
    platformserver::ServerOptions options;
    options.workerThreads = 2;
    testsupport::LocalPlatform platform(options);
    // Each client keeps its connection alive after its answer, as the app's HTTP session does.
    std::vector<std::unique_ptr<httplib::Client>> kept;
    for (int i = 0; i < 3; ++i) {
        kept.push_back(std::make_unique<httplib::Client>(platform.baseURL()));
        kept.back()->set_keep_alive(true);
        kept.back()->set_read_timeout(10);
        const auto answer = kept.back()->Get("/_admin/answered?path=/none");
        ASSERT_TRUE(answer) << "connection " << i << " waited for a worker";
        EXPECT_EQ(answer->status, 200);
    }
    ASSERT_GE(platform.server().connectionsAccepted(), 3u);

    const auto armed = platformserver::armFault(platform.baseURL(), "/kestrova.mobile.v1/MobileService/GetAdFeed", 500, 1);
    EXPECT_EQ(armed.kind, Outcome::done) << armed.detail;
    // Every kept connection still answers on its own connection.
    for (auto& client : kept) {
        const auto again = client->Get("/_admin/answered?path=/none");
        ASSERT_TRUE(again);
        EXPECT_EQ(again->status, 200);
    }
    EXPECT_EQ(platform.server().connectionsAccepted(), 4u) << "the kept connections were used again";
}

TEST(KeptConnectionsTest, AFaultTheServerRefusesOrThatCannotBeAskedSaysWhich) {
    // A server that refuses admin calls, as the platform does a caller from elsewhere.
    httplib::Server refusing;
    refusing.Post("/_admin/faults", [](const httplib::Request&, httplib::Response& res) {
        res.status = 403;
        res.set_content(R"({"error": "admin paths answer loopback callers only"})", "application/json");
    });
    const int port = refusing.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    std::thread serving([&] { refusing.listen_after_bind(); });
    const std::string base = "http://127.0.0.1:" + std::to_string(port);
    const auto refused = platformserver::armFault(base, "/kestrova.mobile.v1/MobileService/GetAdFeed", 500, 1);
    refusing.stop();
    serving.join();
    EXPECT_EQ(refused.kind, Outcome::refused);
    EXPECT_EQ(refused.detail, "403 admin paths answer loopback callers only");

    // Nothing listens there any more.
    const auto unanswered = platformserver::armFault(base, "/kestrova.mobile.v1/MobileService/GetAdFeed", 500, 1);
    EXPECT_EQ(unanswered.kind, Outcome::unanswered);
    EXPECT_EQ(unanswered.detail, "cannot connect to " + base);
}

}  // namespace
