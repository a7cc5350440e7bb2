/*
 * Exercises the server's sign-in over HTTP: the authorize page, the token endpoint, the trade of
 * an access token for a session cookie, and the calls that a cookie or a bearer token opens. The
 * path runs from a code, password or refresh token to an access token, from there to a session,
 * and from the session cookie to a protected call. Requests go through the fixture's client, while
 * the same server object is driven directly to issue codes and tokens, set lifetimes, move the
 * clock or expire sessions. A lifetime has to be set before the token it should apply to is
 * issued.
 */
#include <gtest/gtest.h>

#include "tests/tools/platform-server/ServerClient.h"

namespace platformserver::test {
namespace {

using testsupport::PlatformServerTest;

constexpr const char* kTokenPath = "/oauth2/v1/token";
constexpr const char* kSessionPath = "/api/mobile/v3/token_to_session";
// An ordinary gateway method that stands for the calls behind a session: the tests look at whether
// it lets the caller in.
constexpr const char* kProtected = "/kestrova.mobile.v1/MobileService/ListSavedActiveJobAdsIds";

class AuthRoutesTest : public PlatformServerTest {
protected:
    // The base fixture is constructed first, so platform is ready when the client is built from
    // it.
    ServerClient client{platform};

    // The redirect address is the one the sign-in test gives the authorize page, so a code from
    // that page and a code issued directly by the server can both be exchanged here.
    Answer exchange(const std::string& code) {
        return client.post(kTokenPath, withClient({{"grant_type", "authorization_code"},
                                                   {"code", code},
                                                   {"redirect_uri", "kestrova://connect_signin"},
                                                   {"scope", "openid profile email"},
                                                   {"access_type", "offline"}}));
    }
    Answer refresh(const std::string& refreshToken) {
        return client.post(kTokenPath, withClient({{"grant_type", "refresh_token"}, {"refresh_token", refreshToken}}));
    }
    // Asks for the vendor JSON type by name; ProtectedCallNeedsTheSessionCookie expects the answer
    // to carry that same Content-Type.
    Answer tokenToSession(const std::string& token) {
        return client.post(kSessionPath, nlohmann::json{{"token", token}},
                           {{"Accept", "application/vnd.kestrova.v1+jsonpb"}});
    }
};

TEST_F(AuthRoutesTest, AuthorizationCodeIsExchangedOnceForATokenPair) {
    // Set before the exchange, which creates the token: expires_in below must repeat these 900
    // seconds.
    platform.server().setAccessTokenLifetime(std::chrono::seconds(900));
    const std::string code = platform.server().issueAuthorizationCode(testsupport::kDemoEmail);

    Answer first = exchange(code);
    ASSERT_EQ(first.status, 200) << first.body;
    auto token = first.json();
    EXPECT_FALSE(token.value("access_token", "").empty());
    EXPECT_FALSE(token.value("refresh_token", "").empty());
    EXPECT_EQ(token["token_type"], "Bearer");
    EXPECT_EQ(token["expires_in"], 900);

    // The first exchange used the code up, so the same request now fails as a bad grant, with 400
    // rather than 401.
    Answer again = exchange(code);
    EXPECT_EQ(again.status, 400);
    EXPECT_EQ(again.json()["error"], "invalid_grant");
}

TEST_F(AuthRoutesTest, SignInPageRedirectsWithACodeAndTheState) {
    const std::string clientId = kStagingClient["client_id"];
    // The state is sent as S-1%3Cx, which decodes to S-1<x. The page has to write it into an
    // attribute as S-1&lt;x, or the character would reach the HTML as markup.
    Answer page = client.get("/oauth2/v1/authorize?response_type=code&client_id=" + clientId +
                             "&redirect_uri=kestrova%3A%2F%2Fconnect_signin&state=S-1%3Cx&scope=openid");
    ASSERT_EQ(page.status, 200);
    EXPECT_NE(page.body.find("value=\"S-1&lt;x\""), std::string::npos) << "state carried, escaped";
    EXPECT_EQ(client.get("/oauth2/v1/authorize?response_type=code&client_id=unknown&redirect_uri=x").status, 400);

    // Ends at "email=" so that each attempt below appends its own address and password. The state
    // is plain here, which lets the redirect be compared character by character.
    const std::string form = "client_id=" + clientId +
                             "&redirect_uri=kestrova%3A%2F%2Fconnect_signin&state=S-1&response_type=code&email=";
    Answer wrong = client.post("/oauth2/v1/authorize", form + "demo%40kestrova.test&password=nope",
                               "application/x-www-form-urlencoded");
    // A wrong password shows the page again with 200, so the message, not the status, tells the
    // failure from a success, which is a 302.
    EXPECT_EQ(wrong.status, 200);
    EXPECT_NE(wrong.body.find("Wrong e-mail or password."), std::string::npos);

    Answer signedIn = client.post("/oauth2/v1/authorize", form + "demo%40kestrova.test&password=Demo-Student-2024",
                                  "application/x-www-form-urlencoded");
    ASSERT_EQ(signedIn.status, 302);
    const std::string location = signedIn.header("Location");
    // rfind from position 0 is a prefix test. It is an ASSERT because the substr calls below count
    // on a location at least as long as this prefix.
    ASSERT_EQ(location.rfind("kestrova://connect_signin?code=", 0), 0u) << location;
    // "&state=S-1" is 10 characters long, so the state must close the address, after the code.
    EXPECT_EQ(location.substr(location.size() - 10), "&state=S-1");
    // The code is what lies between the prefix and "&state=". Exchanging it shows that the page
    // hands out a real code, not just a well-formed address.
    const std::string code = location.substr(std::string("kestrova://connect_signin?code=").size(),
                                             location.find("&state=") - std::string("kestrova://connect_signin?code=").size());
    EXPECT_EQ(exchange(code).status, 200);
}

// The app's sign-in page speaks the language the app names in its link (its locale), else the one
// the browser asks for; English otherwise. Its failures too.
TEST_F(AuthRoutesTest, SignInPageSpeaksTheLanguageAsked) {
    const std::string clientId = kStagingClient["client_id"];
    const std::string query = "/?response_type=code&client_id=" + clientId + "&redirect_uri=kestrova%3A%2F%2Fconnect_signin";
    struct Case {
        const char* name;
        std::string path;
        httplib::Headers headers;
        bool french;
    };
    // The link's language goes first: fr_US gives French although the browser asks for English,
    // and en_GB gives English although it asks for French. Only the language part counts, not the
    // region. de_DE with a German browser falls back to English.
    const Case cases[] = {
        {"the app's French locale", query + "&ui_local=fr_FR", {}, true},
        {"French words with another region", query + "&ui_local=fr_US", {{"Accept-Language", "en"}}, true},
        {"the browser's French", query, {{"Accept-Language", "fr-FR, en;q=0.8"}}, true},
        {"the app's English wins over the browser", query + "&ui_local=en_GB", {{"Accept-Language", "fr"}}, false},
        {"neither language", query + "&ui_local=de_DE", {{"Accept-Language", "de"}}, false},
        {"nothing said", query, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Answer page = client.get(c.path, c.headers);
        ASSERT_EQ(page.status, 200) << page.body;
        // Both word lists are checked in every case, one for presence and the other for absence,
        // so a page translated halfway fails whichever language was due.
        for (const char* french : {"<h1>Se connecter</h1>", "Comptes de démonstration : ", "Mot de passe <input"})
            EXPECT_EQ(page.body.find(french) != std::string::npos, c.french) << french << "\n" << page.body;
        for (const char* english : {"Sign in", "Demo accounts", "Password"})
            EXPECT_EQ(page.body.find(english) != std::string::npos, !c.french) << english << "\n" << page.body;
    }
    const Answer wrong = client.post("/", "client_id=" + clientId + "&redirect_uri=kestrova%3A%2F%2Fconnect_signin" +
                                              "&response_type=code&ui_local=fr_FR&email=demo%40kestrova.test&password=nope",
                                     "application/x-www-form-urlencoded");
    EXPECT_EQ(wrong.status, 200);
    EXPECT_NE(wrong.body.find("Adresse e-mail ou mot de passe incorrect."), std::string::npos) << wrong.body;
    EXPECT_NE(wrong.body.find("name=\"ui_local\" value=\"fr_FR\""), std::string::npos) << "the next try keeps it";
}

TEST_F(AuthRoutesTest, TokenErrorsAnswer400WithTheirCode) {
    struct Case {
        const char* name;
        nlohmann::json body;
        const char* error;
    };
    // The first case writes its client fields by hand because it needs a wrong secret. Its refresh
    // token is unknown too, yet invalid_client is expected: the client is checked before the
    // grant. The other cases send the right client, so their errors come from the grant or the
    // account.
    const std::vector<Case> cases = {
        {"wrong secret",
         {{"client_id", kStagingClient["client_id"]}, {"client_secret", "nope"}, {"grant_type", "refresh_token"},
          {"refresh_token", "x"}},
         "invalid_client"},
        {"unknown code", withClient({{"grant_type", "authorization_code"}, {"code", "bogus"}}), "invalid_grant"},
        {"unknown refresh token", withClient({{"grant_type", "refresh_token"}, {"refresh_token", "bogus"}}),
         "invalid_grant"},
        {"unsupported grant", withClient({{"grant_type", "client_credentials"}}), "unsupported_grant_type"},
        {"unknown account",
         withClient({{"grant_type", "password"}, {"username", "nobody@kestrova.test"}, {"password", "x"}}),
         "account_not_found"},
        {"wrong password",
         withClient({{"grant_type", "password"}, {"username", testsupport::kDemoEmail}, {"password", "x"}}),
         "invalid_password"},
        {"locked account",
         withClient({{"grant_type", "password"}, {"username", "locked@kestrova.test"},
                     {"password", "Locked-Student-2024"}}),
         "account_locked"},
    };
    for (const auto& c : cases) {
        Answer a = client.post(kTokenPath, c.body);
        EXPECT_EQ(a.status, 400) << c.name;
        EXPECT_EQ(a.json().value("error", ""), c.error) << c.name;
        EXPECT_TRUE(a.json().contains("error_description")) << c.name;
    }
}

// The other tests post JSON to the token endpoint; this one sends the same kind of fields
// form-encoded, with the @ of the address as %40.
TEST_F(AuthRoutesTest, PasswordGrantAcceptsAFormBody) {
    Answer a = client.post(kTokenPath,
                           "grant_type=password&username=demo%40kestrova.test&password=Demo-Student-2024&client_id=" +
                               kStagingClient["client_id"].get<std::string>() +
                               "&client_secret=" + kStagingClient["client_secret"].get<std::string>(),
                           "application/x-www-form-urlencoded");
    ASSERT_EQ(a.status, 200) << a.body;
    EXPECT_FALSE(a.json().value("access_token", "").empty());
}

TEST_F(AuthRoutesTest, RefreshGivesANewAccessTokenAndKeepsTheRefreshToken) {
    auto pair = platform.server().issueTokens(testsupport::kDemoEmail);

    Answer first = refresh(pair.refreshToken);
    ASSERT_EQ(first.status, 200) << first.body;
    auto body = first.json();
    // The answer leaves the refresh token out, so a client must keep the one it has and not
    // overwrite it with an absent value.
    EXPECT_FALSE(body.contains("refresh_token"));
    EXPECT_EQ(body["token_type"], "Bearer");
    EXPECT_NE(body["access_token"], pair.accessToken);
    EXPECT_EQ(tokenToSession(body["access_token"]).status, 200);

    // The same refresh token keeps working: the client stores it beside every new access token.
    EXPECT_EQ(refresh(pair.refreshToken).status, 200);
}

TEST_F(AuthRoutesTest, AccessTokensExpireAfterTheirLifetime) {
    platform.server().setAccessTokenLifetime(std::chrono::seconds(60));
    auto pair = platform.server().issueTokens(testsupport::kDemoEmail);
    EXPECT_EQ(pair.expiresIn, 60);
    EXPECT_EQ(tokenToSession(pair.accessToken).status, 200);

    // Moves the server's clock instead of sleeping: 61 seconds is one past the 60-second lifetime.
    platform.server().advanceClock(std::chrono::seconds(61));
    EXPECT_EQ(tokenToSession(pair.accessToken).status, 401);

    // The refresh token outlives the access token, and the new access token's lifetime counts from
    // the advanced clock, so it opens a session at once.
    Answer refreshed = refresh(pair.refreshToken);
    ASSERT_EQ(refreshed.status, 200);
    EXPECT_EQ(tokenToSession(refreshed.json()["access_token"]).status, 200);
}

TEST_F(AuthRoutesTest, TokenToSessionAnswersByAccountState) {
    struct Case {
        const char* email;
        int status;
    };
    // Tokens are issued for all three accounts; the account's state is judged when the token is
    // traded for a session. A cookie must come with the 200 and with neither refusal.
    for (const Case c : {Case{testsupport::kDemoEmail, 200}, Case{"pending@kestrova.test", 423},
                         Case{"newcomer@kestrova.test", 404}}) {
        Answer a = tokenToSession(platform.server().issueTokens(c.email).accessToken);
        EXPECT_EQ(a.status, c.status) << c.email;
        EXPECT_EQ(a.header("Set-Cookie").empty(), c.status != 200) << c.email;
    }
    EXPECT_EQ(tokenToSession("not-a-token").status, 401);
    // A body without a token is a malformed request, 400, as distinct from a token the server does
    // not know, 401.
    EXPECT_EQ(client.post(kSessionPath, nlohmann::json{{"other", 1}}).status, 400);
}

TEST_F(AuthRoutesTest, ProtectedCallNeedsTheSessionCookie) {
    Answer anonymous = client.post(kProtected, nlohmann::json::object());
    EXPECT_EQ(anonymous.status, 401);

    Answer opened = tokenToSession(platform.server().issueTokens(testsupport::kDemoEmail).accessToken);
    ASSERT_EQ(opened.status, 200);
    EXPECT_EQ(opened.header("Content-Type"), "application/vnd.kestrova.v1+jsonpb");
    const std::string setCookie = opened.header("Set-Cookie");
    ASSERT_EQ(setCookie.rfind("_kestrova_session=", 0), 0u) << setCookie;
    EXPECT_NE(setCookie.find("HttpOnly"), std::string::npos);
    // Keeps the name=value pair before the first semicolon, since attributes such as HttpOnly do
    // not belong in a Cookie request header.
    const std::string cookie = setCookie.substr(0, setCookie.find(';'));

    Answer authorised = client.post(kProtected, nlohmann::json::object(), {{"Cookie", cookie}});
    EXPECT_EQ(authorised.status, 200) << authorised.body;
    EXPECT_TRUE(authorised.json()["job_ads_id"].is_array());

    EXPECT_EQ(client.post(kProtected, nlohmann::json::object(), {{"Cookie", "_kestrova_session=forged"}}).status, 401);
    // The cookie that just answered 200 must now get 401: the server decides whether a session is
    // alive, whatever the client still holds.
    platform.server().expireSessions();
    EXPECT_EQ(client.post(kProtected, nlohmann::json::object(), {{"Cookie", cookie}}).status, 401);
}

TEST_F(AuthRoutesTest, UserInfoNeedsALiveBearerToken) {
    // This account gets 404 from the session endpoint, yet its token reads the user information,
    // which needs no session.
    auto pair = platform.server().issueTokens("newcomer@kestrova.test");
    Answer info = client.get("/oauth2/v1/userinfo", {{"Authorization", "Bearer " + pair.accessToken}});
    ASSERT_EQ(info.status, 200);
    EXPECT_EQ(info.json()["given_name"], "Ines");
    EXPECT_EQ(info.json()["family_name"], "Marchal");
    EXPECT_EQ(info.json()["organization"], "ecole-centrale-nantes");
    EXPECT_EQ(client.get("/oauth2/v1/userinfo").status, 401);
}

}  // namespace
}  // namespace platformserver::test
