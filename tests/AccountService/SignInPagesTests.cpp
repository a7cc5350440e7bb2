// The whole sign-in as the app lives it: the account service's page in the browser, the
// redirect to the app, the session retrieval into the keychain and the web session it opens.
#include <httplib.h>

#include "AccountService/AccountConstants.h"
#include "AccountService/AccountService.h"
#include "NetworkKit/EmptyForm.h"
#include "NetworkKit/JSONParameterEncoder.h"
#include "NetworkKit/NetworkConfiguration.h"
#include "tests/support/NetworkServerFixture.h"

using namespace kestrova;
using testsupport::ServiceServerTest;

namespace {

// Takes a sign-in from the browser side to the app side against the fixture's local server.
// signIn() shows a page and posts its form; the Location it returns carries a code, which
// retrieveSession() trades for a token in the keychain and then for a web session on the shared
// network. webSessionOpen() and storedToken() read that state back, so their answers depend on
// what ran before them in the test. Both ends use kPagesState: it goes out in the query and is
// handed to retrieveSession() with the redirect.
const auto kPagesState = *foundation::UUID::fromString("7D44A1B2-5E3C-4F6A-8B9D-0C1E2F3A4B5C");

// Members are initialised in the order they are declared: the keychain first, the network built
// from it, then the service built from both. Moving one above what it uses would hand over an
// object that is not constructed yet.
class SignInPagesTest : public ServiceServerTest {
protected:
    KeychainClient keychain = KeychainClient::live(KeychainClient::Configuration::staging(false));
    Network network = makeNetwork(keychain);
    AccountService account = AccountService::live(network, probe.monitoring(), keychain);
    // A client apart from the app's network, so only the Location string passes from the pages to
    // the app. httplib follows no redirect unless told to, which leaves the 302 for signIn() to
    // read.
    httplib::Client browser{"127.0.0.1", server().port()};

    // The authorise query as the sign-in screen builds it.
    httplib::Params authorise(const std::string& organizationDomain) const {
        // httplib::Params is a multimap, so a key may occur twice; a test that changes one of
        // these must erase it before adding its own value.
        return {{"client_id", network_environment::connectClientId(NetworkKit::environment())},
                {"scope", account_constants::scopeText()},
                {"response_type", "code"},
                {"state", kPagesState.uuidString()},
                {"ui_local", "fr_FR"},
                {"redirect_uri", std::string(account_constants::redirectUri)},
                {"login_hint", testsupport::kDemoEmail},
                {"organization_domain", organizationDomain},
                {"access_type", "offline"}};
    }

    // Shows the page, then submits its form with the given fields; the redirect's Location.
    std::string signIn(const std::string& page, httplib::Params query, const httplib::Params& typed) {
        const auto shown = browser.Get(httplib::append_query_params(page, query));
        EXPECT_TRUE(shown && shown->status == 200);
        if (!shown) return {};
        EXPECT_NE(shown->body.find("value=\"demo@kestrova.test\""), std::string::npos) << "login hint prefilled";
        // The form posts the authorise query back with the typed fields in place of the hint. The
        // query came by value, so the caller's copy keeps its login_hint.
        query.erase("login_hint");
        for (const auto& field : typed) query.insert(field);
        const auto submitted = browser.Post(page, query);
        EXPECT_TRUE(submitted && submitted->status == 302) << (submitted ? submitted->body : "no answer");
        return submitted ? submitted->get_header_value("Location") : std::string();
    }

    std::optional<TokenData> storedToken() {
        std::optional<TokenData> token;
        auto c = keychain.getToken().sink([](const reactive::Completion<KeychainAccessorError>&) {},
                                          [&](TokenData t) { token = t; });
        return token;
    }

    // A call that only an open web session may make.
    bool webSessionOpen() {
        const Route route(Route::Base::apiGateway(), "/kestrova.mobile.v1/MobileService/ListSavedActiveJobAdsIds",
                          HTTPMethod::post, std::nullopt,
                          HttpTask::requestEncodable(EmptyForm{}, JSONParameterEncoder::defaultSnakeCaseEncoder()),
                          RedirectHandler::follow);
        // The list itself is dropped, only success or failure counts. That tells something only if
        // the call fails without a session, which the first test checks before it signs in.
        return !run(network.apiRequest(route)).failed();
    }
};

}  // namespace

TEST_F(SignInPagesTest, PasswordSignInStoresTheTokenAndOpensTheWebSession) {
    EXPECT_FALSE(webSessionOpen());
    const auto location = signIn("/", authorise("univ-lyon.test"),
                                 {{"email", testsupport::kDemoEmail}, {"password", testsupport::kDemoPassword}});
    ASSERT_EQ(location.rfind("kestrova://connect_signin?code=", 0), 0u) << location;

    const auto outcome = run(account.retrieveSession(*foundation::URL::fromString(location), kPagesState, std::nullopt));
    ASSERT_FALSE(outcome.failed()) << outcome.error().what();
    EXPECT_EQ(outcome.values, std::vector<RetrieveSessionResponse>{RetrieveSessionResponse::ok()});

    const auto token = storedToken();
    ASSERT_TRUE(token);
    const auto exchanged = nlohmann::json::parse(server().requests("/oauth2/v1/token").at(0).body);
    EXPECT_EQ(exchanged["client_secret"], network_environment::connectClientSecret(NetworkKit::environment()));
    EXPECT_EQ(onlyBody("/api/mobile/v3/token_to_session"), (nlohmann::json{{"token", token->accessToken}}));
    EXPECT_TRUE(webSessionOpen());
    // Nothing logged on the happy road, so no token or secret can leak through the log.
    EXPECT_EQ(probe.logs->count(), 0u);

    // The code was spent: the same redirect again is refused by the account service.
    const auto replay = run(account.retrieveSession(*foundation::URL::fromString(location), kPagesState, std::nullopt));
    ASSERT_TRUE(replay.failed());
    EXPECT_EQ(replay.error().kind(), RetrieveSessionError::Kind::getToken);
    // The log was empty until the replay, so these entries come from the refused attempt. Neither
    // the first sign-in's refresh token nor the spent code may show in their metadata.
    for (const auto& entry : probe.logs->entries()) {
        for (const auto& [key, value] : entry.metadata) {
            EXPECT_EQ(value.description().find(token->refreshToken), std::string::npos) << key;
            EXPECT_EQ(value.description().find(exchanged["code"].get<std::string>()), std::string::npos) << key;
        }
    }
}

TEST_F(SignInPagesTest, SingleSignOnPageNamesTheAccountOfItsSchool) {
    const auto location = signIn("/sso", authorise("univ-lyon.test"), {{"email", testsupport::kDemoEmail}});
    ASSERT_EQ(location.rfind("kestrova://connect_signin?code=", 0), 0u) << location;
    const auto outcome = run(account.retrieveSession(*foundation::URL::fromString(location), kPagesState, std::nullopt));
    ASSERT_FALSE(outcome.failed()) << outcome.error().what();
    EXPECT_EQ(outcome.values, std::vector<RetrieveSessionResponse>{RetrieveSessionResponse::ok()});
    EXPECT_TRUE(webSessionOpen());

    // Another school's student is turned away by this school's page.
    auto query = authorise("univ-lyon.test");
    // Posted directly, as signIn() expects the demo address in the page and a 302. Here the
    // refusal is a 200 with the error element: the page comes back instead of a redirect.
    query.erase("login_hint");
    query.emplace("email", "newcomer@kestrova.test");
    const auto refused = browser.Post("/sso", query);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 200);
    EXPECT_NE(refused->body.find("id=\"error\""), std::string::npos);
}

TEST_F(SignInPagesTest, PagesRefuseUnknownClientsRedirectsAndSchoolsWithoutSingleSignOn) {
    // Each case spoils one parameter of a query that is otherwise accepted, so the 400 can be put
    // down to that parameter.
    struct Case {
        const char* page;
        const char* key;
        const char* value;
    };
    const Case cases[] = {
        {"/", "client_id", "00000000-0000-4000-8000-000000000000"},
        {"/", "redirect_uri", "https://elsewhere.test/callback"},
        {"/", "response_type", "token"},
        {"/sso", "organization_domain", "ec-nantes.test"},  // signs in with a password
        {"/sso", "organization_domain", "unknown.test"},
    };
    for (const auto& c : cases) {
        auto query = authorise("univ-lyon.test");
        // Erase first, or the multimap would carry both values: in the fourth case univ-lyon.test
        // goes and ec-nantes.test takes its place, leaving one organization_domain.
        query.erase(c.key);
        query.emplace(c.key, c.value);
        const auto shown = browser.Get(httplib::append_query_params(c.page, query));
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->status, 400) << c.page << " " << c.key;
    }
    // A wrong password is a user's mistake and not a faulty request: the authorise part is valid,
    // so the page answers 200 with its message instead of 400.
    const auto wrong = browser.Post("/", [&] {
        auto form = authorise("univ-lyon.test");
        form.emplace("email", testsupport::kDemoEmail);
        form.emplace("password", "not-the-password");
        return form;
    }());
    ASSERT_TRUE(wrong);
    EXPECT_EQ(wrong->status, 200);
    EXPECT_NE(wrong->body.find("Adresse e-mail ou mot de passe incorrect."), std::string::npos);
}
