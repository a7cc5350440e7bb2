/*
 * Sends protected calls through a real client to a test server and checks what happens when they
 * are refused with 401: one shared refresh, one retry per call, or a failure. The fixture issues
 * tokens and counts the expired-session notices. A test puts a token in a mock keychain, builds
 * the network on it, may hold one of the refresh's calls, and then sends its calls with
 * `sendTogether`. The verdict comes from the outcomes, the server's request log, the stored token
 * and `posts`. A refresh runs in a fixed order: token call, save, web-session call, then the
 * waiting calls are sent again.
 */
#include <atomic>
#include <chrono>
#include <optional>

#include "NetworkKit/AuthenticationRecords.h"
#include "NetworkKit/ConnectionFailure.h"
#include "NetworkKit/EmptyForm.h"
#include "NetworkKit/JSONParameterEncoder.h"
#include "NetworkKit/RefreshTokenInterceptor.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/support/HeldAnswer.h"
#include "tests/support/NetworkServerFixture.h"

using namespace kestrova;
namespace ne = kestrova::network_environment;

namespace {

// If this delay is too short on a slow machine, a 401 may arrive after the refresh has ended and
// start a second one, which breaks the tests that expect a single token call.
constexpr std::chrono::milliseconds kJoinWindow{1000};

// The protected call of these tests. The server has opened no web session when a test starts, so
// the first send gets 401, and it succeeds only once a refresh has opened one.
constexpr const char* kSavedIds = "/kestrova.mobile.v1/MobileService/ListSavedActiveJobAdsIds";
constexpr const char* kToken = "/oauth2/v1/token";
constexpr const char* kTokenToSession = "/api/mobile/v3/token_to_session";

Route savedIds() {
    return Route(Route::Base::apiGateway(), kSavedIds, HTTPMethod::post, std::nullopt,
                 HttpTask::requestEncodable(EmptyForm{}, JSONParameterEncoder::defaultSnakeCaseEncoder()),
                 RedirectHandler::follow);
}

// A sign-in's code exchange: the other call to the token path, sent through the same client.
struct CodeExchangeForm {
    std::string clientId;
    std::string clientSecret;
    std::string grantType = "authorization_code";
    std::string code;
    void encode(coding::Encoder& encoder) const {
        // The keys are camelCase here; the snake-case encoder chosen by the route turns `clientId`
        // into `client_id`.
        auto c = encoder.container();
        c.encode("clientId", clientId);
        c.encode("clientSecret", clientSecret);
        c.encode("grantType", grantType);
        c.encode("code", code);
    }
};

// The credentials are read when the route is built and always for production, unlike the refresh,
// which reads them when it runs.
Route codeExchange(const std::string& code) {
    const auto environment = NetworkEnvironment::production;
    return Route(Route::Base::connect(), kToken, HTTPMethod::post, std::nullopt,
                 HttpTask::requestEncodable(CodeExchangeForm{ne::connectClientId(environment),
                                                             ne::connectClientSecret(environment),
                                                             "authorization_code", code},
                                            JSONParameterEncoder::defaultSnakeCaseEncoder()),
                 RedirectHandler::follow);
}

platformserver::Fault fault(const std::string& path) {
    platformserver::Fault f;
    f.path = path;
    return f;
}

// The refresh's call, held by the test and then answered after the join window.
platformserver::Fault heldRefreshCall(platformserver::Fault f) {
    // The delay counts on top of the hold, so the answer leaves only after the release and this
    // extra time.
    f.delay = kJoinWindow;
    return f;
}

class RefreshTest : public testsupport::NetworkServerTest {
protected:
    // The observer is registered before any call is sent, so no notice is missed. The issued
    // tokens are only kept in `stored`; each test decides what its keychain holds.
    void SetUp() override {
        observer = foundation::NotificationCenter::defaultCenter().addObserver(
            unauthorizedErrorNotification(), [this](const foundation::Notification&) {
                ++posts;
                // The flag is set and never cleared, so a single notice from another thread is
                // remembered even if later ones come on the main thread.
                if (!dispatch::isMainThread()) postedOffMain = true;
            });
        auto issued = server().issueTokens(testsupport::kDemoEmail);
        stored = TokenData{issued.accessToken, issued.refreshToken, "Bearer", issued.expiresIn};
    }

    // Sends `count` protected calls at once and waits for all of them. With `refreshCall`, the
    // refresh's call it holds is let go only once the server has refused every one of them, however
    // slowly the machine sends them; the held call's own delay (`kJoinWindow`) is the time those
    // refusals, already on their way, have to reach the client and join the running refresh.
    std::vector<testsupport::Outcome<Response, NetworkError>> sendTogether(const Network& network, int count,
                                                                           testsupport::HeldAnswer* refreshCall = nullptr) {
        std::vector<std::shared_ptr<testsupport::Outcome<Response, NetworkError>>> pending;
        // The log may already hold calls from an earlier round, so the wait below counts from
        // here: with 3 logged and 3 sent now, it waits for 6. `this->` is needed because the
        // parameter `count` hides the fixture's method.
        const std::size_t sentBefore = this->count(kSavedIds);
        for (int i = 0; i < count; ++i) pending.push_back(start(network.requestRoute(savedIds())));
        if (refreshCall) {
            // EXPECT is used because gtest's ASSERT macros need a function that returns void.
            // After a timeout the failure is recorded and the held call is still released, so the
            // calls can finish.
            EXPECT_TRUE(mainQueue.runUntil(
                [&] { return refreshCall->isHeld() && this->count(kSavedIds) >= sentBefore + count; }, 30))
                << "the calls were not all refused while the refresh was held";
            EXPECT_TRUE(refreshCall->release());
        }
        EXPECT_TRUE(mainQueue.runUntil(
            [&] { return std::all_of(pending.begin(), pending.end(), [](auto& o) { return o->done(); }); }, 30));
        // Work still queued on the main queue, such as a notice, runs here, so that `posts` is
        // final when the caller reads it.
        mainQueue.runUntilIdle();
        std::vector<testsupport::Outcome<Response, NetworkError>> outcomes;
        for (auto& o : pending) outcomes.push_back(*o);
        return outcomes;
    }

    // An ASSERT in this helper leaves only the helper. The calling test goes on, so it must check
    // `failed()` itself before it reads an error.
    static void expectAllRefusedWith401(const std::vector<testsupport::Outcome<Response, NetworkError>>& outcomes) {
        for (const auto& o : outcomes) {
            ASSERT_TRUE(o.failed());
            EXPECT_EQ(o.error().statusCode(), 401);
        }
    }

    TokenData stored;
    int posts = 0;
    bool postedOffMain = false;
    // Declared after the counters its callback writes to, so it is destroyed before them.
    foundation::NotificationObserverToken observer;
};

}  // namespace

// With three calls the log shows 3 refusals and 3 retries, so 6 protected calls, against one token
// call and one web-session call. The refresh is held until all three were refused; otherwise a
// late call could find the web session already open and never be refused.
TEST_F(RefreshTest, ConcurrentUnauthorizedCallsShareOneRefreshThenSucceed) {
    auto keychain = KeychainClient::mock(false, stored);
    const auto network = makeNetwork(keychain);
    testsupport::HeldAnswer refresh(server(), heldRefreshCall(fault(kToken)));

    for (const auto& outcome : sendTogether(network, 3, &refresh)) {
        ASSERT_FALSE(outcome.failed()) << outcome.error().what();
        EXPECT_EQ(outcome.values.at(0).statusCode, 200);
    }
    ASSERT_EQ(count(kToken), 1u);
    EXPECT_EQ(count(kTokenToSession), 1u);
    EXPECT_EQ(count(kSavedIds), 6u);
    EXPECT_EQ(posts, 0);

    const auto environment = NetworkEnvironment::production;
    // The whole body is compared, so the order of the keys counts as well as their snake-case
    // names.
    EXPECT_EQ(server().requests(kToken).at(0).body,
              R"({"client_id":")" + ne::connectClientId(environment) + R"(","client_secret":")" +
                  ne::connectClientSecret(environment) + R"(","grant_type":"refresh_token","refresh_token":")" +
                  stored.refreshToken + R"("})");
    // The refresh replaces the access token and leaves the refresh token as it was. The web
    // session is then opened with the new access token, the same one that was saved.
    const auto saved = keychain.getToken().awaitValue(5).value();
    EXPECT_NE(saved.accessToken, stored.accessToken);
    EXPECT_EQ(saved.refreshToken, stored.refreshToken);
    EXPECT_EQ(saved.tokenType, "Bearer");
    EXPECT_EQ(server().requests(kTokenToSession).at(0).body, R"({"token":")" + saved.accessToken + R"("})");
}

// The server does not know the refresh token "revoked", so the token call itself is refused. Three
// calls wait for that one answer and all fail, yet the notice is posted once, not once per call.
TEST_F(RefreshTest, RefusedRefreshPostsTheExpiredSessionOnceAndFailsEveryWaitingCall) {
    auto keychain = KeychainClient::mock(false, TokenData{stored.accessToken, "revoked", "Bearer", 60});
    const auto network = makeNetwork(keychain);
    // Kept in an optional so that the hold can be dropped before the second round, which sends its
    // call without one.
    std::optional<testsupport::HeldAnswer> refresh;
    refresh.emplace(server(), heldRefreshCall(fault(kToken)));

    expectAllRefusedWith401(sendTogether(network, 3, &*refresh));
    refresh.reset();
    EXPECT_EQ(count(kToken), 1u);
    EXPECT_EQ(count(kTokenToSession), 0u);
    EXPECT_EQ(posts, 1);
    EXPECT_FALSE(postedOffMain);
    // A refused refresh does not clear the keychain: the old token is still there, which is why
    // the next 401 can make a token call again.
    EXPECT_EQ(keychain.getToken().awaitValue(5).value().refreshToken, "revoked");

    // Idle again: the next 401 starts a refresh of its own.
    expectAllRefusedWith401(sendTogether(network, 1));
    // The log and `posts` are not reset between the rounds, so the totals are 1 + 1 = 2.
    EXPECT_EQ(count(kToken), 2u);
    EXPECT_EQ(posts, 2);
}

// With nothing stored there is no refresh token to send, so the notice is posted without a token
// call.
TEST_F(RefreshTest, MissingStoredTokenIsAnExpiredSession) {
    const auto network = makeNetwork(KeychainClient::mock(false, std::nullopt));
    expectAllRefusedWith401(sendTogether(network, 1));
    EXPECT_EQ(count(kToken), 0u);
    EXPECT_EQ(posts, 1);
}

// The token call is answered, but the new token cannot be stored. The refresh stops there, before
// the web-session call, and counts as an expired session.
TEST_F(RefreshTest, UnsavableTokenIsAnExpiredSession) {
    const auto network = makeNetwork(KeychainClient::mock(true, stored));
    expectAllRefusedWith401(sendTogether(network, 1));
    EXPECT_EQ(count(kToken), 1u);
    EXPECT_EQ(count(kTokenToSession), 0u);
    EXPECT_EQ(posts, 1);
}

// An offline student is not signed out: a refresh that cannot reach the account service, or
// meets a server fault, fails the waiting calls and posts nothing.
TEST_F(RefreshTest, RefreshThatCannotCompletePostsNothing) {
    auto cut = fault(kToken);
    cut.cutConnection = true;
    cut.count = 2;  // libcurl sends once more when a reused connection dies before answering
    auto serverError = fault(kToken);
    serverError.status = 503;
    serverError.body = "{}";
    // This body is valid JSON in spite of the name, but it holds no access token: the service did
    // answer, only not with something the refresh can use.
    auto notJson = fault(kToken);
    notJson.status = 200;
    notJson.body = R"({"token_type":"Bearer"})";
    // A refresh that found no answer (cut, 5xx) leaves its calls unanswered: refused for their
    // token alone, nothing was said about what they asked; one answered, but not with a token, does not.
    for (auto failure : {cut, serverError, notJson}) {
        // `status` is empty for the cut connection, so `cutConnection` has to be tested before the
        // status is read.
        SCOPED_TRACE(failure.cutConnection ? "cut" : std::to_string(*failure.status));
        const bool foundNoAnswer = failure.cutConnection || failure.status == 503;
        server().clearFaults();
        server().expireSessions();
        auto keychain = KeychainClient::mock(false, stored);
        const auto network = makeNetwork(keychain);
        // The refresh's first token call is held (a held call answers once released); a second
        // send after a cut meets the rest of the fault unheld.
        auto first = failure;
        // The cut has a count of 2, which becomes 1 held answer and 1 injected fault. The other
        // two failures have no remainder, so only their held answer is set up.
        first.count = 1;
        testsupport::HeldAnswer refresh(server(), heldRefreshCall(first));
        if (failure.count > 1) {
            auto rest = failure;
            rest.count = failure.count - 1;
            server().injectFault(rest);
        }
        const auto outcomes = sendTogether(network, 3, &refresh);
        expectAllRefusedWith401(outcomes);
        for (const auto& o : outcomes) {
            if (o.failed()) {
                // True for the cut and the 503, false for the 200 without a token. All three still
                // show the calls' own 401 as status, so this flag is what tells them apart.
                EXPECT_EQ(isUnanswered(o.error()), foundNoAnswer);
            }
        }
        EXPECT_EQ(posts, 0);
        EXPECT_EQ(count(kTokenToSession), 0u);
        EXPECT_EQ(keychain.getToken().awaitValue(5).value(), stored);
        server().clearRequestLog();
    }
}

// The new token is saved before the web session is opened, so a 500 at the second step leaves it
// in the keychain. The calls fail with their 401, but the student is not signed out.
TEST_F(RefreshTest, FailedWebSessionStepKeepsTheNewTokenAndPostsNothing) {
    auto keychain = KeychainClient::mock(false, stored);
    const auto network = makeNetwork(keychain);
    auto broken = fault(kTokenToSession);
    broken.status = 500;
    broken.body = "{}";
    // This time the second step is held, so both calls join a refresh that already has its token.
    testsupport::HeldAnswer webSession(server(), heldRefreshCall(broken));
    expectAllRefusedWith401(sendTogether(network, 2, &webSession));
    EXPECT_EQ(posts, 0);
    EXPECT_EQ(count(kToken), 1u);
    EXPECT_NE(keychain.getToken().awaitValue(5).value().accessToken, stored.accessToken);
}

// The refresh's own web-session call can get 401 too. If it waited for the running refresh like
// other calls, each would wait for the other and neither would end. One call to each path shows
// that it is not retried and starts no second refresh.
TEST_F(RefreshTest, OwnWebSessionCallRefusedWith401EndsTheRefreshInsteadOfWaitingForIt) {
    const auto network = makeNetwork(KeychainClient::mock(false, stored));
    auto refused = fault(kTokenToSession);
    refused.status = 401;
    refused.body = "{}";
    server().injectFault(refused);
    expectAllRefusedWith401(sendTogether(network, 1));
    EXPECT_EQ(count(kToken), 1u);
    EXPECT_EQ(count(kTokenToSession), 1u);
    EXPECT_EQ(posts, 0);
}

TEST_F(RefreshTest, ACallRefusedAgainAfterItsRetryFailsInsteadOfLooping) {
    const auto network = makeNetwork(KeychainClient::mock(false, stored));
    auto always = fault(kSavedIds);
    always.status = 401;
    always.body = "{}";
    // More refusals than the two sends expected here, so a client that kept retrying would show up
    // in the counts rather than soon meet a normal answer.
    always.count = 10;
    server().injectFault(always);
    expectAllRefusedWith401(sendTogether(network, 1));
    EXPECT_EQ(count(kToken), 1u);
    EXPECT_EQ(count(kSavedIds), 2u);
}

// Only a 401 starts a refresh. A 403, a 500 and a cut connection reach the caller as they are, the
// last one with the kind `underlying`.
TEST_F(RefreshTest, OtherFailuresPassWithoutRefresh) {
    const auto network = makeNetwork(KeychainClient::mock(false, stored));
    for (int status : {403, 500}) {
        auto refused = fault(kSavedIds);
        refused.status = status;
        refused.body = "{}";
        server().injectFault(refused);
        const auto outcome = sendTogether(network, 1).at(0);
        ASSERT_TRUE(outcome.failed());
        EXPECT_EQ(outcome.error().statusCode(), status);
    }
    auto cut = fault(kSavedIds);
    cut.cutConnection = true;
    server().injectFault(cut);
    EXPECT_EQ(sendTogether(network, 1).at(0).error().kind(), NetworkError::Kind::underlying);
    EXPECT_EQ(count(kToken), 0u);
    EXPECT_EQ(posts, 0);
}

// Three web-session calls are logged: the test's own with the stale token, refused; the refresh's,
// with the renewed token; then the test's call again. Its body is rewritten for the retry, since
// sending "stale-token" again would only be refused again.
TEST_F(RefreshTest, WaitingWebSessionCallIsSentAgainWithTheNewToken) {
    auto keychain = KeychainClient::mock(false, stored);
    const auto network = makeNetwork(keychain);
    const auto opened = run(network.requestRoute(Route::tokenToSession(TokenToSessionForm{"stale-token"})));
    ASSERT_FALSE(opened.failed()) << opened.error().what();
    const auto renewed = keychain.getToken().awaitValue(5).value().accessToken;
    const auto bodies = server().requests(kTokenToSession);
    ASSERT_EQ(bodies.size(), 3u);
    EXPECT_EQ(bodies[0].body, R"({"token":"stale-token"})");
    EXPECT_EQ(bodies[1].body, R"({"token":")" + renewed + R"("})");
    EXPECT_EQ(bodies[2].body, R"({"token":")" + renewed + R"("})");
}

// The first call fails along with its refresh, and nothing of that may stick to the client: the
// second call must go out with exactly the token its caller gave it.
TEST_F(RefreshTest, AfterAFailedRefreshNoLaterWebSessionCallIsRewritten) {
    const auto network = makeNetwork(KeychainClient::mock(false, TokenData{stored.accessToken, "revoked", "Bearer", 1}));
    EXPECT_EQ(run(network.requestRoute(Route::tokenToSession(TokenToSessionForm{"stale-token"}))).error().statusCode(),
              401);
    EXPECT_EQ(posts, 1);
    const auto fresh = server().issueTokens(testsupport::kDemoEmail).accessToken;
    ASSERT_FALSE(run(network.requestRoute(Route::tokenToSession(TokenToSessionForm{fresh}))).failed());
    EXPECT_EQ(server().requests(kTokenToSession).back().body, R"({"token":")" + fresh + R"("})");
}

TEST_F(RefreshTest, RefreshSendsTheCredentialsOfTheEnvironmentCurrentThen) {
    const auto network = makeNetwork(KeychainClient::mock(false, stored));
    // The network was built under production and the switch comes before the refresh, so finding
    // the staging credentials in the body shows that they are read when the token call is made.
    NetworkKit::setEnvironment(NetworkEnvironment::staging);
    const auto outcome = sendTogether(network, 1).at(0);
    // The environment is global. It is put back before the first ASSERT, because a failing one
    // leaves the test at once and would leave staging on for the tests after it.
    NetworkKit::setEnvironment(NetworkEnvironment::production);
    ASSERT_FALSE(outcome.failed()) << outcome.error().what();
    const auto body = server().requests(kToken).at(0).body;
    EXPECT_NE(body.find(ne::connectClientId(NetworkEnvironment::staging)), std::string::npos);
    EXPECT_NE(body.find(ne::connectClientSecret(NetworkEnvironment::staging)), std::string::npos);
}

// A code exchange refused while a refresh runs is the sign-in's own failure: no expired-session
// notification, and the calls waiting for the refresh are sent again once it succeeds.
TEST_F(RefreshTest, AFailedCodeExchangeNeitherPostsNorDisturbsTheWaitingCalls) {
    const auto network = makeNetwork(KeychainClient::mock(false, stored));
    testsupport::HeldAnswer refresh(server(), heldRefreshCall(fault(kToken)));  // the refresh's token call
    std::vector<std::shared_ptr<testsupport::Outcome<Response, NetworkError>>> waiting;
    // `sendTogether` would wait for these calls to finish, but the exchange has to run while they
    // are still waiting, so they are started by hand.
    for (int i = 0; i < 2; ++i) waiting.push_back(start(network.requestRoute(savedIds())));
    // The exchange uses the same path as the refresh. Waiting until the hold is taken makes sure
    // that the refresh's call is the one held and that the exchange gets its answer.
    ASSERT_TRUE(mainQueue.runUntil([&] { return refresh.isHeld() && count(kSavedIds) >= 2; }, 30));

    const auto exchange = run(network.requestRoute(codeExchange("never-issued")));
    ASSERT_TRUE(exchange.failed());
    EXPECT_EQ(exchange.error().statusCode(), 400);
    mainQueue.runUntilIdle();
    EXPECT_EQ(posts, 0);

    ASSERT_TRUE(refresh.release());
    ASSERT_TRUE(mainQueue.runUntil(
        [&] { return std::all_of(waiting.begin(), waiting.end(), [](auto& o) { return o->done(); }); }, 30));
    for (const auto& outcome : waiting) {
        ASSERT_FALSE(outcome->failed()) << outcome->error().what();
        EXPECT_EQ(outcome->values.at(0).statusCode, 200);
    }
    mainQueue.runUntilIdle();
    EXPECT_EQ(posts, 0);
    // One token call is the refresh's and the other is the refused exchange.
    EXPECT_EQ(count(kToken), 2u);
    EXPECT_EQ(count(kTokenToSession), 1u);
}
