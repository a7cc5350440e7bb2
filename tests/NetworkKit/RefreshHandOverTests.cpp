// A token refresh belongs to the session that started it: a logout (the end of the session epoch)
// ends it, and whatever of it still arrives afterwards writes nothing for the next student.
#include <memory>
#include <optional>

#include "NetworkKit/EmptyForm.h"
#include "NetworkKit/JSONParameterEncoder.h"
#include "NetworkKit/RefreshTokenInterceptor.h"
#include "NetworkKit/SessionEpoch.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/support/HeldAnswer.h"
#include "tests/support/NetworkServerFixture.h"

using namespace kestrova;

namespace {

constexpr const char* kHandOverSavedIds = "/kestrova.mobile.v1/MobileService/ListSavedActiveJobAdsIds";
constexpr const char* kHandOverToken = "/oauth2/v1/token";
constexpr const char* kHandOverTokenToSession = "/api/mobile/v3/token_to_session";
constexpr const char* kSecondEmail = "second@kestrova.test";

Route handOverSavedIds() {
    return Route(Route::Base::apiGateway(), kHandOverSavedIds, HTTPMethod::post, std::nullopt,
                 HttpTask::requestEncodable(EmptyForm{}, JSONParameterEncoder::defaultSnakeCaseEncoder()),
                 RedirectHandler::follow);
}

class RefreshHandOverTest : public testsupport::NetworkServerTest {
protected:
    void SetUp() override {
        observer = foundation::NotificationCenter::defaultCenter().addObserver(
            unauthorizedErrorNotification(), [this](const foundation::Notification&) { ++posts; });
        const auto issued = server().issueTokens(testsupport::kDemoEmail);
        first = TokenData{issued.accessToken, issued.refreshToken, "Bearer", issued.expiresIn};
        keychain = KeychainClient::mock(false, first);
    }

    Network network() {
        NetworkSessionOptions options;
        options.cookieStore = http::CookieStore::sharedForGroup(Constant::appGroupIdentifier);
        options.keychain = keychain;
        options.preferredLanguages = {"fr-FR", "en"};
        options.sessionEpoch = epoch;
        return Network::make(std::move(options));
    }

    // The refresh's token call, answered as `status` says (normally when absent) once released.
    platformserver::Fault tokenCall(std::optional<int> status = std::nullopt) {
        platformserver::Fault fault;
        fault.path = kHandOverToken;
        fault.status = status;
        if (status) fault.body = R"({"error":"invalid_grant"})";
        return fault;
    }

    // The first student's call meets 401 and waits for the refresh, whose token call is held.
    std::shared_ptr<testsupport::Outcome<Response, NetworkError>> refusedWhileRefreshIsHeld(
        const Network& client, testsupport::HeldAnswer& held) {
        auto waiting = start(client.requestRoute(handOverSavedIds()));
        EXPECT_TRUE(mainQueue.runUntil([&] { return held.isHeld(); }, 30)) << "no refresh started";
        return waiting;
    }

    // What the app's logout does to the pipeline: the epoch ends, then the stored token is cleared.
    void logOut() {
        epoch->end();
        ASSERT_TRUE(keychain.clearToken().isSuccess());
    }

    // Lets the held token call go and waits until the server has answered it, then until the main
    // queue (where the refresh's calls deliver) has nothing left to do.
    void releaseAndSettle(testsupport::HeldAnswer& held, std::size_t tokenCalls) {
        ASSERT_TRUE(held.release());
        ASSERT_TRUE(mainQueue.runUntil([&] { return count(kHandOverToken) >= tokenCalls; }, 30));
        mainQueue.runUntilIdle();
    }

    std::optional<TokenData> storedToken() {
        const auto stored = keychain.getToken().awaitValue(5);
        if (!stored.hasValue()) return std::nullopt;
        return stored.value();
    }

    std::shared_ptr<SessionEpoch> epoch = std::make_shared<SessionEpoch>();
    KeychainClient keychain;
    TokenData first;
    int posts = 0;
    foundation::NotificationObserverToken observer;
};

}  // namespace

// Logged out while the token call is on its way, with nobody signing in after: the waiting call fails
// at once, and the answer that lands later saves no token (the next launch would be signed in again),
// opens no web session and posts nothing. Refused or granted, the late answer changes nothing.
TEST_F(RefreshHandOverTest, ALogoutEndsTheRunningRefreshAndItsLateAnswerWritesNothing) {
    for (const std::optional<int> answer : {std::optional<int>(), std::optional<int>(400)}) {
        SCOPED_TRACE(answer ? "refused" : "granted");
        server().clearRequestLog();
        ASSERT_TRUE(keychain.save(first).awaitValue(5).hasValue());
        const auto client = network();
        testsupport::HeldAnswer held(server(), tokenCall(answer));
        auto waiting = refusedWhileRefreshIsHeld(client, held);

        logOut();
        ASSERT_TRUE(mainQueue.runUntil([&] { return waiting->done(); }, 30))
            << "the first student's call still waits for the refresh";
        ASSERT_TRUE(waiting->failed());
        EXPECT_EQ(waiting->error().statusCode(), 401);

        releaseAndSettle(held, 1);
        EXPECT_EQ(storedToken(), std::nullopt) << "a token saved after the logout cleared it";
        EXPECT_EQ(count(kHandOverTokenToSession), 0u);
        EXPECT_EQ(count(kHandOverSavedIds), 1u) << "the call was sent again";
        EXPECT_EQ(posts, 0);
    }
}

// Logged out, then the second student signs in while the first one's token call is still held: her
// own refresh runs at once with her token, and the first one's late answer neither replaces her token
// nor her web session, nor signs her out.
TEST_F(RefreshHandOverTest, TheNextStudentsRefreshRunsAloneAndKeepsHerSession) {
    const auto client = network();
    testsupport::HeldAnswer held(server(), tokenCall());
    auto waiting = refusedWhileRefreshIsHeld(client, held);
    logOut();

    const auto issued = server().issueTokens(kSecondEmail);
    const TokenData second{issued.accessToken, issued.refreshToken, "Bearer", issued.expiresIn};
    ASSERT_TRUE(keychain.save(second).awaitValue(5).hasValue());
    const auto hers = run(client.requestRoute(handOverSavedIds()));
    ASSERT_TRUE(hers.done()) << "the second student's call waited for the first one's refresh";
    ASSERT_FALSE(hers.failed()) << hers.error().what();
    ASSERT_TRUE(waiting->failed());

    releaseAndSettle(held, 2);
    const auto stored = storedToken();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->refreshToken, second.refreshToken);
    const auto opened = server().requests(kHandOverTokenToSession);
    ASSERT_EQ(opened.size(), 1u) << "a web session opened for the first student";
    EXPECT_EQ(opened[0].body, R"({"token":")" + stored->accessToken + R"("})");
    EXPECT_EQ(posts, 0);
}

// The first student's call is on its way when she logs out; its 401 lands afterwards. It is not sent
// again and starts no refresh: with the second student signed in, that refresh would send it with her
// session; with nobody signed in, it would find no token and post the expired-session notice.
TEST_F(RefreshHandOverTest, ACallRefusedAfterTheSessionChangedHandsFailsWithoutARefresh) {
    for (const bool secondSignsIn : {true, false}) {
        SCOPED_TRACE(secondSignsIn ? "the second student signed in" : "nobody signed in");
        server().clearRequestLog();
        ASSERT_TRUE(keychain.save(first).awaitValue(5).hasValue());
        const auto client = network();
        platformserver::Fault sent;
        sent.path = kHandOverSavedIds;  // no web session: answered 401 once released
        testsupport::HeldAnswer held(server(), sent);
        auto waiting = start(client.requestRoute(handOverSavedIds()));
        ASSERT_TRUE(mainQueue.runUntil([&] { return held.isHeld(); }, 30));

        logOut();
        if (secondSignsIn) {
            const auto issued = server().issueTokens(kSecondEmail);
            ASSERT_TRUE(keychain.save(TokenData{issued.accessToken, issued.refreshToken, "Bearer", issued.expiresIn})
                            .awaitValue(5)
                            .hasValue());
        }
        ASSERT_TRUE(held.release());
        ASSERT_TRUE(mainQueue.runUntil([&] { return waiting->done(); }, 30));
        mainQueue.runUntilIdle();

        ASSERT_TRUE(waiting->failed()) << "the first student's call was answered for the second";
        EXPECT_EQ(waiting->error().statusCode(), 401);
        EXPECT_EQ(count(kHandOverToken), 0u) << "a refresh started for a call of the student who left";
        EXPECT_EQ(count(kHandOverSavedIds), 1u);
        EXPECT_EQ(posts, 0);
    }
}

// The other program's refresh: nothing there ends its epoch when the app logs out or another student
// signs in, only the stored sign-in says so. Whether its token call or its web-session call is on its
// way when the stored token is cleared (and maybe replaced by the second student's), what lands later
// writes no token and no cookie, the waiting call fails with its 401, and nobody is signed out.
TEST_F(RefreshHandOverTest, ARefreshWritesNothingOnceTheStoredSignInIsAnotherOne) {
    keychain = KeychainClient::live(KeychainClient::Configuration::staging(true));
    const auto cookies = http::CookieStore::sharedForGroup(Constant::appGroupIdentifier);
    struct Case {
        const char* held;
        bool secondSignsIn;
    };
    for (const Case c : {Case{kHandOverToken, false}, Case{kHandOverToken, true}, Case{kHandOverTokenToSession, false},
                         Case{kHandOverTokenToSession, true}}) {
        SCOPED_TRACE(std::string(c.held) + (c.secondSignsIn ? ", the second student signed in" : ", nobody signed in"));
        server().clearRequestLog();
        cookies->deleteAll();
        ASSERT_TRUE(keychain.save(first).awaitValue(5).hasValue());
        const auto client = network();
        platformserver::Fault held;
        held.path = c.held;
        testsupport::HeldAnswer answer(server(), held);
        auto waiting = refusedWhileRefreshIsHeld(client, answer);

        ASSERT_TRUE(keychain.clearToken().isSuccess());
        std::optional<TokenData> second;
        if (c.secondSignsIn) {
            const auto issued = server().issueTokens(kSecondEmail);
            second = TokenData{issued.accessToken, issued.refreshToken, "Bearer", issued.expiresIn};
            ASSERT_TRUE(keychain.save(*second).awaitValue(5).hasValue());
        }
        ASSERT_TRUE(answer.release());
        ASSERT_TRUE(mainQueue.runUntil([&] { return waiting->done(); }, 30));
        mainQueue.runUntilIdle();

        ASSERT_TRUE(waiting->failed()) << "the call was sent again for a sign-in that is gone";
        EXPECT_EQ(waiting->error().statusCode(), 401);
        EXPECT_EQ(storedToken(), second) << "the refresh saved its token over the stored sign-in";
        EXPECT_TRUE(cookies->allCookies().empty()) << "the refresh opened its web session in the app group";
        EXPECT_EQ(count(kHandOverSavedIds), 1u);
        EXPECT_EQ(posts, 0);
    }
}

// A call of the session answered that its account is gone (404 "account not found", whichever
// service): it is not sent again, and the app hears it once, on the main queue, while the session is
// still the one the call left in. Another 404 says nothing of the account; an answer that lands
// after the session changed hands posts nothing.
TEST_F(RefreshHandOverTest, AnAccountFoundGoneIsPostedOnlyForTheSessionTheCallLeftIn) {
    int gone = 0;
    bool offMain = false;
    const auto watch = foundation::NotificationCenter::defaultCenter().addObserver(
        accountNotFoundNotification(), [&](const foundation::Notification&) {
            ++gone;
            if (!dispatch::isMainThread()) offMain = true;
        });
    struct Row {
        const char* name;
        const char* message;
        bool endsMeanwhile;
        int posts;
    };
    for (const auto& row : {Row{"account not found", "account not found", false, 1},
                            Row{"another 404", "job ad not found", false, 0},
                            Row{"answered after a logout", "account not found", true, 0}}) {
        SCOPED_TRACE(row.name);
        server().clearRequestLog();
        gone = 0;
        const auto client = network();
        platformserver::Fault refused;
        refused.path = kHandOverSavedIds;
        refused.status = 404;
        refused.body = std::string(R"({"code":5,"message":")") + row.message + R"(","details":[]})";
        testsupport::HeldAnswer held(server(), refused);
        auto call = start(client.requestRoute(handOverSavedIds()));
        ASSERT_TRUE(mainQueue.runUntil([&] { return held.isHeld(); }, 30));
        if (row.endsMeanwhile) epoch->end();
        ASSERT_TRUE(held.release());
        ASSERT_TRUE(mainQueue.runUntil([&] { return call->done(); }, 30));
        mainQueue.runUntilIdle();
        ASSERT_TRUE(call->failed());
        EXPECT_EQ(call->error().statusCode(), 404);
        EXPECT_EQ(count(kHandOverSavedIds), 1u) << "never sent again";
        EXPECT_EQ(count(kHandOverToken), 0u) << "no refresh";
        EXPECT_EQ(gone, row.posts);
        EXPECT_EQ(posts, 0) << "not an expired session";
    }
    EXPECT_FALSE(offMain);
}
