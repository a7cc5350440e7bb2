/*
 * Checks what the logger plugin writes for a request and its answer, and which credentials it
 * masks. The fixture installs a configuration whose logger feeds a recording handler, sends routes
 * through a network that holds the plugin, and compares the recorded messages. The last test needs
 * no server: it calls the plugin's static formatting functions on hand-built messages. The
 * configuration is shared state, so it is set before a request runs and put back after each test.
 */
#include "NetworkKit/AuthenticationRecords.h"
#include "NetworkKit/LoggerPlugin.h"
#include "platform/logging/RecordingLogHandler.h"
#include "tests/support/NetworkServerFixture.h"

using namespace kestrova;

namespace {

class LoggerPluginTest : public testsupport::NetworkServerTest {
protected:
    void SetUp() override {
        // The lines are expected at debug level, so the threshold has to be this low for them to
        // reach the handler.
        logging::Logger logger("com.kestrova.app.Network", handler);
        logger.setLogLevel(logging::Level::debug);
        NetworkKit::setConfiguration({NetworkEnvironment::production, KeychainClient::mock(false, std::nullopt), logger});
    }
    // Without this the recording logger would stay in the shared configuration for the tests that
    // run next.
    void TearDown() override { NetworkKit::setConfiguration(NetworkConfiguration::production()); }

    // Returns everything the handler holds, not just this route's lines, so a test that has
    // already sent something must clear the handler first. If two messages do not arrive within
    // the limit it returns what there is, which is why callers assert the size before indexing.
    std::vector<std::string> linesAfter(const Network& network, const Route& route) {
        run(network.requestRoute(route));
        mainQueue.runUntil([&] { return handler->count() >= 2; }, 10);
        return handler->messages();
    }

    std::shared_ptr<logging::RecordingLogHandler> handler = std::make_shared<logging::RecordingLogHandler>();
};

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

TEST_F(LoggerPluginTest, WritesOneSendAndOneReceiveLineAtDebugLevel) {
    const auto network = makeNetwork(KeychainClient::mock(false, std::nullopt), {"en"},
                                     {std::make_shared<LoggerPlugin>()});
    const auto token = server().issueTokens(testsupport::kDemoEmail).accessToken;
    const auto lines = linesAfter(network, Route::tokenToSession(TokenToSessionForm{token}));
    ASSERT_EQ(lines.size(), 2u);
    const auto url = platform.url("/api/mobile/v3/token_to_session");
    EXPECT_EQ(lines[0], "SEND POST " + url);
    EXPECT_EQ(lines[1], "RECEIVE POST " + url + " (200)");
    for (const auto& entry : handler->entries()) EXPECT_EQ(entry.level, logging::Level::debug);
}

TEST_F(LoggerPluginTest, DetailedLinesKeepCredentialsOut) {
    const auto plugin = std::make_shared<LoggerPlugin>(
        LoggerPlugin::Options{LoggerPlugin::Options::verbose | LoggerPlugin::Options::formatRequestAscURL});
    const auto network = makeNetwork(KeychainClient::mock(false, std::nullopt), {"en"}, {plugin});
    const auto token = server().issueTokens(testsupport::kDemoEmail).accessToken;
    run(network.requestRoute(Route::tokenToSession(TokenToSessionForm{token})));  // sets the session cookie
    // With the first call's two lines still there, the wait for two messages would end at once and
    // the old lines would be checked.
    handler->clear();

    const auto lines = linesAfter(network, Route::refreshToken({"client-id", "client-secret", "refresh_token", "r-123"}));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(contains(lines[0], "$ curl -v -X POST")) << lines[0];
    EXPECT_TRUE(contains(lines[0], R"("client_id":"client-id")")) << lines[0];
    EXPECT_TRUE(contains(lines[1], "[Response]: 400")) << lines[1];
    EXPECT_TRUE(contains(lines[1], "[Network Duration]: ")) << lines[1];
    for (const auto& line : lines) {
        // Both lines are searched, since an answer could repeat what the request sent.
        for (const char* secret : {"client-secret", "r-123"}) EXPECT_FALSE(contains(line, secret)) << line;
    }
    // The key stays and only its value is masked, which shows that the field was found rather than
    // dropped.
    EXPECT_TRUE(contains(lines[0], R"("client_secret":"<redacted>")")) << lines[0];
}

TEST(LoggerPluginRedaction, HeadersBodiesAndQueries) {
    http::Request request(*foundation::URL::fromString("https://a.test/cb?code=abc&state=s1&access_token=t#f"));
    request.method = "POST";
    request.headers = {{"Authorization", "Bearer abc"}, {"Cookie", "_kestrova_session=xyz"}, {"Accept", "*/*"}};
    request.body = foundation::Data::fromString(
        R"({"password":"p w","nested":{"refreshToken":"r\"x","count":3},"code":1234,"name":"n"})");
    const auto curl = LoggerPlugin::curlCommand(request);
    // "abc" stands both in the Authorization header and in the query's code. The one-letter token
    // is searched for with its neighbours, since unmasked the address would contain
    // "access_token=t#f".
    for (const char* secret : {"abc", "xyz", "p w", "r\\\"x", "1234", "=t#"}) {
        EXPECT_FALSE(contains(curl, secret)) << secret << " in " << curl;
    }
    EXPECT_TRUE(contains(curl, "state=s1"));
    EXPECT_TRUE(contains(curl, R"("count":3)"));
    EXPECT_TRUE(contains(curl, R"("name":"n")"));
    EXPECT_TRUE(contains(curl, "Accept: */*"));
    // Masking goes by key: the word password survives as the value of grant_type, while hunter2 is
    // replaced.
    EXPECT_EQ(LoggerPlugin::redactBody("grant_type=password&password=hunter2&username=u"),
              "grant_type=password&password=<redacted>&username=u");

    http::DataResponse result{request, http::Response{200, {{"Set-Cookie", "_kestrova_session=new"}},
                                                      foundation::Data::fromString(R"({"access_token":"v4lue9"})"),
                                                      request.url},
                              std::nullopt};
    const auto verbose = LoggerPlugin::debugDescription(request, result, 0.25);
    EXPECT_FALSE(contains(verbose, "new")) << verbose;
    EXPECT_FALSE(contains(verbose, "v4lue9")) << verbose;
    EXPECT_TRUE(contains(verbose, "[Network Duration]: 0.250s"));
    EXPECT_TRUE(contains(verbose, "[Result]: success"));
}
