/*
 * Runs the live account service against a local test server and checks what it returns, sends,
 * stores and logs. Signing in exchanges the redirect's code for a token, saves it in the keychain
 * and opens the web session; an identity without an account then leads to its user info and a
 * school. Tests stop this chain at chosen steps with special accounts, bad input or injected
 * answers. The fixture's keychain is shared by the services a test creates, and logs and recorded
 * requests build up during the test unless cleared.
 */
#include <httplib.h>

#include "AccountService/AccountConstants.h"
#include "AccountService/AccountService.h"
#include "NetworkKit/NetworkConfiguration.h"
#include "tests/support/NetworkServerFixture.h"

using namespace kestrova;
using testsupport::ServiceServerTest;

namespace {

// Injected answers and the request log are both looked up by these paths. A stale path would let a
// check that nothing was sent pass without proving anything.
constexpr const char* kToken = "/oauth2/v1/token";
constexpr const char* kTokenToSession = "/api/mobile/v3/token_to_session";
constexpr const char* kUserInfo = "/oauth2/v1/userinfo";
constexpr const char* kIntrospection = "/oauth2/v1/introspection";
constexpr const char* kSession = "/api/mobile/v3/session";
constexpr const char* kSearchSchools = "/kestrova.mobile.v1/MobileService/SearchSchools";
constexpr const char* kSignUp = "/kestrova.mobile.v1/MobileService/SignUp";
constexpr const char* kConfirmation = "/kestrova.mobile.v1/MobileService/SendConfirmationEmail";
constexpr const char* kEmailLookup = "/kestrova.mobile.v1/MobileService/EmailLookup";
constexpr const char* kCourses = "/kestrova.mobile.v1/MobileService/GetCourses";
constexpr const char* kDelete = "/kestrova.mobile.v2/MobileService/DeleteProfile";

const auto kState = *foundation::UUID::fromString("3F2504E0-4F89-41D3-9A0C-0305E82C3301");

// service() builds a new service on each call around the one keychain member. Stored tokens
// therefore carry over between calls, while anything a service remembers by itself does not; tests
// of that memory keep one service in a variable.
class AccountServiceTest : public ServiceServerTest {
protected:
    // Starts without a token. Passing true as the first argument instead gives a keychain whose
    // save fails, as one test below needs.
    KeychainClient keychain = KeychainClient::mock(false, std::nullopt);
    AccountService service() { return AccountService::live(makeNetwork(keychain), probe.monitoring(), keychain); }

    // Reads the token straight after subscribing, so it relies on the mock keychain answering at
    // once. A failure is ignored and shows up as nullopt, which is how tests assert that nothing
    // was stored.
    std::optional<TokenData> storedToken() {
        std::optional<TokenData> token;
        auto c = keychain.getToken().sink([](const reactive::Completion<KeychainAccessorError>&) {},
                                          [&](TokenData t) { token = t; });
        return token;
    }
    // Puts a token pair issued by the server straight into the keychain, skipping the redirect and
    // the code exchange. Tests that begin with checkSession or updateSession start here.
    void storeTokensOf(const std::string& email) {
        const auto pair = server().issueTokens(email);
        auto c = keychain.save(TokenData{pair.accessToken, pair.refreshToken, "Bearer", pair.expiresIn})
                     .sink([](const reactive::Completion<KeychainAccessorError>&) {}, [](reactive::Unit) {});
    }
    // The query is appended as it stands, so a test can repeat a parameter, leave it out or give
    // it no value.
    foundation::URL redirect(const std::string& query) {
        return *foundation::URL::fromString(std::string(account_constants::redirectUri) + "?" + query);
    }
    std::string codeFor(const std::string& email) { return server().issueAuthorizationCode(email); }
};

}  // namespace

TEST_F(AccountServiceTest, StateOrCodeProblemsFailWithStateMismatchAndSendNothing) {
    const std::string upper = kState.uuidString();
    std::string lower = upper;
    // Only the case changes, so the text still names the same UUID. It must be refused all the
    // same, because the state is compared as exact text.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // In turn: state in lower case, no code, a code without a value, a second code without a
    // value, and no state. The fourth fails although "abc" comes first, since the last code is the
    // one that counts.
    const std::vector<std::string> queries{"code=abc&state=" + lower, "state=" + upper, "code&state=" + upper,
                                           "code=abc&state=" + upper + "&code", "code=abc"};
    for (const auto& query : queries) {
        const auto outcome = run(service().retrieveSession(redirect(query), kState, std::nullopt));
        ASSERT_TRUE(outcome.failed()) << query;
        EXPECT_EQ(outcome.error().kind(), RetrieveSessionError::Kind::stateMismatch) << query;
    }
    // The redirect is checked before any exchange, so a foreign or damaged one never reaches the
    // token endpoint. Each of the five leaves one log message.
    EXPECT_TRUE(server().requests(kToken).empty());
    EXPECT_EQ(probe.logs->messages(), std::vector<std::string>(5, "retrieve session state mismatch"));
}

TEST_F(AccountServiceTest, TheLastCodeOfTheRedirectIsExchanged) {
    const auto code = codeFor(testsupport::kDemoEmail);
    const auto outcome =
        run(service().retrieveSession(redirect("code=first&state=" + kState.uuidString() + "&code=" + code), kState, std::nullopt));
    ASSERT_FALSE(outcome.failed());
    // The body would hold "first" if the earlier of the two codes were taken.
    EXPECT_EQ(onlyBody(kToken)["code"], code);
}

TEST_F(AccountServiceTest, TokenExchangeFailuresLeaveTheKeychainAlone) {
    const auto code = codeFor(testsupport::kDemoEmail);
    // The first exchange succeeds and uses up the code, which sets up the refusal below.
    ASSERT_FALSE(run(service().retrieveSession(redirect("code=" + code + "&state=" + kState.uuidString()), kState,
                                               std::nullopt))
                     .failed());
    // Clears the token stored by the successful exchange, so a token found at the end could only
    // come from one of the refused ones.
    ASSERT_TRUE(keychain.clearToken().isSuccess());
    // The same code again: refused, so nothing is stored.
    auto again = run(service().retrieveSession(redirect("code=" + code + "&state=" + kState.uuidString()), kState, std::nullopt));
    ASSERT_TRUE(again.failed());
    EXPECT_EQ(again.error().kind(), RetrieveSessionError::Kind::getToken);
    EXPECT_EQ(again.error().authenticateError(), AuthenticateError::unknown);
    // A locked account is refused at the same step but keeps its own reason, where the reused code
    // gives only unknown.
    auto locked = run(service().retrieveSession(redirect("code=" + codeFor("locked@kestrova.test") + "&state=" +
                                                         kState.uuidString()),
                                                kState, std::nullopt));
    ASSERT_TRUE(locked.failed());
    EXPECT_EQ(locked.error().authenticateError(), AuthenticateError::accountLocked);
    EXPECT_FALSE(storedToken());
    const auto errors = probe.logs->entries(logging::Level::error);
    // Two refusals give two error entries; the successful exchange before them adds none at this
    // level. The metadata carries the status, here 400 for the reused code.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].message, "get token API call failed in retreive session");
    EXPECT_EQ(errors[0].metadata.at("error"), logging::MetadataValue("invalidStatusCode(400)"));
}

TEST_F(AccountServiceTest, AFailedTokenSaveStopsBeforeTheWebSession) {
    const auto failing = KeychainClient::mock(true, std::nullopt);
    const auto account = AccountService::live(makeNetwork(), probe.monitoring(), failing);
    const auto outcome = run(account.retrieveSession(
        redirect("code=" + codeFor(testsupport::kDemoEmail) + "&state=" + kState.uuidString()), kState, std::nullopt));
    ASSERT_TRUE(outcome.failed());
    EXPECT_EQ(outcome.error().kind(), RetrieveSessionError::Kind::keychain);
    // The keychain error is held type-erased, and as() gives null for another type, so the pointer
    // is checked before it is read.
    const auto* error = outcome.error().keychainError().as<KeychainAccessorError>();
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(*error, KeychainAccessorError::serializationFailed());
    // Saving comes before opening the web session, so a failed save must leave this endpoint
    // untouched.
    EXPECT_TRUE(server().requests(kTokenToSession).empty());
    const auto errors = probe.logs->entries(logging::Level::error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].message, "save to token failed in retreive session");
    EXPECT_EQ(errors[0].label, "AccountService");
}

TEST_F(AccountServiceTest, AnUnconfirmedAccountKeepsItsNewTokenAndFailsWithTokenToSession) {
    const auto outcome = run(service().retrieveSession(
        redirect("code=" + codeFor("pending@kestrova.test") + "&state=" + kState.uuidString()), kState, std::nullopt));
    ASSERT_TRUE(outcome.failed());
    EXPECT_EQ(outcome.error().kind(), RetrieveSessionError::Kind::tokenToSession);
    EXPECT_EQ(outcome.error().tokenToSessionError(), TokenToSessionError::unconfirmedAccount);
    // The token was saved before the session was refused, and the refusal does not remove it. Once
    // the account is confirmed, a later checkSession can use it without a new sign-in.
    EXPECT_TRUE(storedToken());
    EXPECT_EQ(probe.logs->messages().back(), "token to session API call failed in checkAccount exist");
}

TEST_F(AccountServiceTest, AnIdentityWithoutAccountIsCompletedWithTheSchoolOfItsOrganisation) {
    // This identity can obtain tokens but has no account yet, which is an answer to act on and not
    // a failure.
    storeTokensOf("newcomer@kestrova.test");
    const auto outcome = run(service().checkSession());
    ASSERT_FALSE(outcome.failed()) << outcome.error().what();
    ASSERT_EQ(outcome.values.size(), 1u);
    const auto& value = outcome.values[0];
    ASSERT_EQ(value.kind(), RetrieveSessionResponse::Kind::accountNotCreated);
    EXPECT_EQ(*value.userInfo(), (UserInfoConnect{"Ines", "Marchal", "ecole-centrale-nantes"}));
    EXPECT_EQ(value.school()->id, "ecole-centrale-nantes");
    // The organization from the user info becomes the permalink of the search, with an empty name:
    // "ecole-centrale-nantes" goes out and the school with that id comes back.
    EXPECT_EQ(onlyBody(kSearchSchools), (nlohmann::json{{"name", ""}, {"permalink", "ecole-centrale-nantes"}}));
    EXPECT_EQ(server().requests(kUserInfo).back().header("Authorization"), "Bearer " + storedToken()->accessToken);
    // A missing account leaves a single message in the log, and nothing else is logged on this
    // path.
    EXPECT_EQ(probe.logs->messages(), std::vector<std::string>{"account not found"});
}

TEST_F(AccountServiceTest, AGivenSchoolIsUsedWithoutSearchingAndAnEmptySearchFinishesEmpty) {
    storeTokensOf("newcomer@kestrova.test");
    SchoolAutoComplete chosen;
    chosen.id = "epfl";
    chosen.name = "EPFL";
    const auto code = codeFor("newcomer@kestrova.test");
    // The school passed in is returned as it is, even though the user's organization points to
    // another one.
    const auto given = run(service().retrieveSession(redirect("code=" + code + "&state=" + kState.uuidString()), kState, chosen));
    ASSERT_EQ(given.values.size(), 1u);
    EXPECT_EQ(*given.values[0].school(), chosen);
    EXPECT_TRUE(server().requests(kSearchSchools).empty());

    // An injected answer replaces the server's own for one request. Here no school matches, so the
    // call finishes with neither a value nor an error, and callers must be ready for a completion
    // alone.
    server().injectFault(answer(kSearchSchools, 200, R"({"schools": []})"));
    const auto empty = run(service().checkSession());
    EXPECT_FALSE(empty.failed());
    EXPECT_TRUE(empty.values.empty());

    // The user info is fetched before the school search, so its failure has a kind of its own.
    server().injectFault(answer(kUserInfo, 500, "{}"));
    const auto failed = run(service().checkSession());
    ASSERT_TRUE(failed.failed());
    EXPECT_EQ(failed.error().kind(), RetrieveSessionError::Kind::userinfoFailed);
}

TEST_F(AccountServiceTest, CheckSessionAtLaunch) {
    // Having no token is normal at first launch: the call fails with a keychain error, but sends
    // no request and logs nothing.
    const auto none = run(service().checkSession());
    ASSERT_TRUE(none.failed());
    EXPECT_EQ(none.error().kind(), RetrieveSessionError::Kind::keychain);
    ASSERT_NE(none.error().keychainError().as<KeychainAccessorError>(), nullptr);
    EXPECT_TRUE(server().requests().empty());
    EXPECT_EQ(probe.logs->count(), 0u);

    storeTokensOf(testsupport::kDemoEmail);
    const auto ok = run(service().checkSession());
    ASSERT_EQ(ok.values.size(), 1u);
    EXPECT_EQ(ok.values[0], RetrieveSessionResponse::ok());

    // A server error must not be taken for a missing account, which would send an existing user to
    // account creation. It fails with the unknown reason instead.
    server().injectFault(answer(kTokenToSession, 500, "{}"));
    const auto broken = run(service().checkSession());
    ASSERT_TRUE(broken.failed());
    EXPECT_EQ(broken.error().tokenToSessionError(), TokenToSessionError::unknown);
}

TEST_F(AccountServiceTest, UpdateSessionCompletesTheProfileOrMapsTheRefusal) {
    const auto course = *foundation::UUID::fromString("9B2C4D6E-8F10-4A2B-8C3D-4E5F60718293");
    const auto level = *foundation::UUID::fromString("1A2B3C4D-5E6F-4A8B-9C0D-1E2F3A4B5C6D");
    const CompleteAccountForm form{"Marchal", "Ines", 2027, {course}, level};

    // Without a token the update fails before any request. Unlike checkSession, it logs and
    // reports this, since an update is expected to have a token.
    const auto noToken = run(service().updateSession(form));
    ASSERT_TRUE(noToken.failed());
    EXPECT_EQ(noToken.error(), UpdateSessionError::Kind::tokenError);
    EXPECT_EQ(probe.logs->messages(), std::vector<std::string>{"Cannot get token from keychain during updateSession"});
    EXPECT_EQ(probe.errors().size(), 1u);

    storeTokensOf("newcomer@kestrova.test");
    const auto done = run(service().updateSession(form));
    ASSERT_FALSE(done.failed()) << done.error().what();
    const auto body = onlyBody(kSession);
    // The ids were parsed from capitals but are sent in lower case, the form this endpoint is
    // given.
    EXPECT_EQ(body["course_ids"], nlohmann::json::array({"9b2c4d6e-8f10-4a2b-8c3d-4e5f60718293"}));
    EXPECT_EQ(body["study_level_id"], "1a2b3c4d-5e6f-4a8b-9c0d-1e2f3a4b5c6d");
    EXPECT_EQ(body["year_of_graduation"], 2027);
    EXPECT_EQ(server().requests(kSession).back().header("Accept"), "application/vnd.kestrova.v1+jsonpb");

    // Clears the first account's token before storing the pending one, so the next update clearly
    // runs as the unconfirmed account.
    ASSERT_TRUE(keychain.clearToken().isSuccess());
    storeTokensOf("pending@kestrova.test");
    EXPECT_EQ(run(service().updateSession(form)).error(), UpdateSessionError::Kind::unconfirmedAccount);
    server().injectFault(answer(kSession, 500, "{}"));
    EXPECT_EQ(run(service().updateSession(form)).error(), UpdateSessionError::Kind::unknown);
}

TEST_F(AccountServiceTest, ScopeCheckComparesTheOrderedListAndRemembersOnlyAnswers) {
    // One service is kept for several calls because the remembered answer belongs to it; a fresh
    // service() would ask again each time.
    const auto account = service();
    EXPECT_EQ(run(account.shouldUpdateScope()).values, std::vector<bool>{false});  // no token: false, not remembered
    storeTokensOf(testsupport::kDemoEmail);

    // A failed request gives false but is not remembered, otherwise the reordered scope below
    // would never be seen.
    server().injectFault(answer(kIntrospection, 503, "{}"));
    EXPECT_EQ(run(account.shouldUpdateScope()).values, std::vector<bool>{false});
    const std::string org(account_constants::organizationScope);
    // The same four words in another order count as a difference, so the result is true.
    server().injectFault(answer(kIntrospection, 200, R"({"scope": ["profile", "openid", "email", ")" + org + R"("]})"));
    EXPECT_EQ(run(account.shouldUpdateScope()).values, std::vector<bool>{true});
    const auto asked = server().requests(kIntrospection);
    // Two requests in all, the 503 and the reordered list. The earlier call without a token sent
    // nothing.
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(nlohmann::json::parse(asked.back().body), (nlohmann::json{{"token", storedToken()->accessToken}}));
    // Remembered: the copy answers without asking again.
    const auto copy = account;
    EXPECT_EQ(run(copy.shouldUpdateScope()).values, std::vector<bool>{true});
    EXPECT_EQ(server().requests(kIntrospection).size(), 2u);

    // A fresh service asks the real server, which checks the client credentials and grants
    // exactly the required words.
    EXPECT_EQ(run(service().shouldUpdateScope()).values, std::vector<bool>{false});
    // A failed request would also give false, so the status proves that this false comes from a
    // real answer.
    EXPECT_EQ(server().requests(kIntrospection).back().status, 200);
}

TEST_F(AccountServiceTest, ScopeCheckWantsTheRequiredWordsInTheirOrder) {
    storeTokensOf(testsupport::kDemoEmail);
    const std::string org = std::string("\"") + std::string(account_constants::organizationScope) + "\"";
    // Only the exact list gives false. Swapped words, a missing word, an extra one, a change of
    // case and an empty list all ask for an update.
    const std::pair<std::string, bool> cases[] = {
        {R"(["openid", "profile", "email", )" + org + "]", false},
        {R"(["openid", "email", "profile", )" + org + "]", true},
        {R"(["openid", "profile", "email"])", true},
        {R"(["openid", "profile", "email", )" + org + R"(, "offline_access"])", true},
        {R"(["OpenID", "profile", "email", )" + org + "]", true},
        {"[]", true},
    };
    for (const auto& [scope, expected] : cases) {
        // Each case gets a fresh service, since an answer remembered from the case before would
        // hide the injected one.
        server().injectFault(answer(kIntrospection, 200, R"({"active": true, "scope": )" + scope + "}"));
        EXPECT_EQ(run(service().shouldUpdateScope()).values, std::vector<bool>{expected}) << scope;
    }
    // A single text instead of a list does not decode: false, and asked again next time.
    const auto account = service();
    server().injectFault(answer(kIntrospection, 200, R"({"scope": "openid profile email"})"));
    EXPECT_EQ(run(account.shouldUpdateScope()).values, std::vector<bool>{false});
    server().injectFault(answer(kIntrospection, 200, R"({"scope": ["openid"]})"));
    EXPECT_EQ(run(account.shouldUpdateScope()).values, std::vector<bool>{true});
    // Six cases asked once each and the last service asked twice make 8 requests, which confirms
    // that the undecodable answer was not remembered.
    EXPECT_EQ(server().requests(kIntrospection).size(), std::size(cases) + 2);
}

TEST_F(AccountServiceTest, SignUpStoresTheTokenBeforeOpeningTheSession) {
    const auto level = *foundation::UUID::fromString("1a2b3c4d-5e6f-4a8b-9c0d-1e2f3a4b5c6d");
    const auto course = *foundation::UUID::fromString("9b2c4d6e-8f10-4a2b-8c3d-4e5f60718293");
    const auto form = SignUpForm::make(Credentials{"lea.fontaine@etu.univ-lyon.test", "Sunflower-2026"}, "Fontaine",
                                       "Léa", true, 2027, "universite-de-lyon", {course}, level);
    const auto outcome = run(service().signUp(form));
    // The account is created and its token stored, yet the call fails, because the new address is
    // unconfirmed and cannot open a web session. Callers must not read this error as a refused
    // sign-up.
    ASSERT_TRUE(outcome.failed());
    EXPECT_EQ(outcome.error(), SignUpError::tokenToSession(TokenToSessionError::unconfirmedAccount));
    EXPECT_TRUE(storedToken());
    const auto body = onlyBody(kSignUp);
    EXPECT_EQ(body.size(), 12u);
    EXPECT_EQ(body["terms_of_service"], "1");
    EXPECT_EQ(body["curriculum_ids"], nlohmann::json::array());
    EXPECT_EQ(body["course_ids"], nlohmann::json::array({"9B2C4D6E-8F10-4A2B-8C3D-4E5F60718293"}));
    EXPECT_EQ(body["study_level_id"], "1A2B3C4D-5E6F-4A8B-9C0D-1E2F3A4B5C6D");
    // The client id and secret come from the current environment and not from the caller's form
    // arguments, so they are compared with the same source.
    EXPECT_EQ(body["connect_key"], network_environment::connectClientId(NetworkKit::environment()));
    EXPECT_EQ(body["connect_secret"], network_environment::connectClientSecret(NetworkKit::environment()));
    EXPECT_EQ(probe.logs->count(), 0u);

    // Once the address is confirmed, the stored token opens the web session.
    httplib::Client admin("127.0.0.1", server().port());
    const auto confirmed = admin.Post("/_admin/accounts/confirm", R"({"email": "lea.fontaine@etu.univ-lyon.test"})",
                                      "application/json");
    // The result is false when the request itself failed, and it must be checked before the status
    // is read through it.
    ASSERT_TRUE(confirmed);
    ASSERT_EQ(confirmed->status, 200);
    // No new sign-in takes place: the token kept from the failed sign-up is enough once the
    // address is confirmed.
    const auto session = run(service().checkSession());
    ASSERT_FALSE(session.failed()) << session.error().what();
    EXPECT_EQ(session.values, std::vector<RetrieveSessionResponse>{RetrieveSessionResponse::ok()});
}

TEST_F(AccountServiceTest, SignUpRefusalsMapByTheServersFirstDetailCode) {
    const auto level = *foundation::UUID::fromString("1a2b3c4d-5e6f-4a8b-9c0d-1e2f3a4b5c6d");
    struct Case {
        Credentials credentials;
        std::int64_t year;
        SignUpError::Kind expected;
    };
    // Each row breaks one rule and is otherwise acceptable: a short password, an address that
    // already has an account, and a graduation year of 1820.
    const Case cases[] = {
        {{"camille@etu.univ-lyon.test", "short"}, 2027, SignUpError::Kind::invalidPassword},
        {{testsupport::kDemoEmail, "Long-enough-1"}, 2027, SignUpError::Kind::invalidEmail},
        {{"hugo@etu.univ-lyon.test", "Long-enough-1"}, 1820, SignUpError::Kind::invalidYearOfGraduation},
    };
    for (const auto& c : cases) {
        const auto form = SignUpForm::make(c.credentials, "N", "P", true, c.year, "universite-de-lyon", {}, level);
        const auto outcome = run(service().signUp(form));
        ASSERT_TRUE(outcome.failed());
        EXPECT_EQ(outcome.error().kind(), c.expected) << c.credentials.email;
    }
    // Refusing the terms has no kind of its own, so the server's refusal ends as unknown. The body
    // check shows that the "0" was sent and not stopped on the device.
    const auto unaccepted = run(service().signUp(
        SignUpForm::make({"zoe@etu.univ-lyon.test", "Long-enough-1"}, "N", "P", false, 2027, "universite-de-lyon", {}, level)));
    EXPECT_EQ(unaccepted.error().kind(), SignUpError::Kind::unknown);
    EXPECT_EQ(nlohmann::json::parse(server().requests(kSignUp).back().body)["terms_of_service"], "0");
    // Covers all four refusals above, since they share the fixture's keychain.
    EXPECT_FALSE(storedToken());
}

TEST_F(AccountServiceTest, ConfirmationEmailIsRateLimited) {
    // The token is passed in directly and never stored, so this call works for an account that has
    // no session.
    const auto pair = server().issueTokens("pending@kestrova.test");
    EXPECT_FALSE(run(service().sendConfirmationEmail(pair.accessToken)).failed());
    // The same token again, straight after a send that succeeded, runs into the server's limit.
    // The text that is no token at all gets its own kind instead.
    EXPECT_EQ(run(service().sendConfirmationEmail(pair.accessToken)).error(), SendConfirmationEmailError::Kind::rateLimited);
    EXPECT_EQ(run(service().sendConfirmationEmail("not-a-token")).error(), SendConfirmationEmailError::Kind::invalidToken);
    server().injectFault(answer(kConfirmation, 500, "{}"));
    EXPECT_EQ(run(service().sendConfirmationEmail(pair.accessToken)).error(), SendConfirmationEmailError::Kind::unknown);
    EXPECT_EQ(server().requests(kConfirmation).front().header("Accept"), "application/vnd.kestrova.v1+jsonpb");
}

TEST_F(AccountServiceTest, LookUpsReportOnlyUndecodableAnswers) {
    const auto valid = run(service().verifyEmail("new.student@etu.univ-lyon.test", "universite-de-lyon"));
    ASSERT_EQ(valid.values.size(), 1u);
    EXPECT_TRUE(valid.values[0].isValid);
    EXPECT_EQ(onlyBody(kEmailLookup), (nlohmann::json{{"email", "new.student@etu.univ-lyon.test"}, {"school", "universite-de-lyon"}}));

    // The record needs is_valid, so an answer with only "valid" arrives with status 200 and fails
    // in decoding.
    auto undecodable = answer(kEmailLookup, 200, R"({"valid": true})");
    undecodable.contentType = "application/vnd.kestrova.v1+jsonpb";  // what the call's Accept asks for
    server().injectFault(undecodable);
    EXPECT_EQ(run(service().verifyEmail("a@b.test", "universite-de-lyon")).error(), AccountServiceError::unknown());
    ASSERT_EQ(probe.logs->count(), 1u);
    EXPECT_EQ(probe.logs->entries()[0].message, "Decoding failed");
    EXPECT_TRUE(probe.logs->entries()[0].metadata.count("error_details"));
    ASSERT_EQ(probe.errors().size(), 1u);
    EXPECT_NE(probe.errors()[0].as<DecodingFail>(), nullptr);

    // The caller sees the same unknown error as before, but a plain server failure is neither
    // logged nor reported: both counts stay at 1 from the undecodable answer.
    server().injectFault(answer(kEmailLookup, 500, "{}"));
    EXPECT_EQ(run(service().verifyEmail("a@b.test", "universite-de-lyon")).error(), AccountServiceError::unknown());
    EXPECT_EQ(probe.logs->count(), 1u);
    EXPECT_EQ(probe.errors().size(), 1u);
}

TEST_F(AccountServiceTest, SchoolSearchScopesAndCourseSearch) {
    const auto publicOnly = run(service().searchSchools("lyon", SearchSchoolScope::onlyPublic));
    ASSERT_EQ(publicOnly.values.size(), 1u);
    ASSERT_FALSE(publicOnly.values[0].empty());
    // The scope must hold in the results as well as in the request, so no intranet school may come
    // back.
    for (const auto& school : publicOnly.values[0]) EXPECT_FALSE(school.intranet);
    EXPECT_EQ(onlyBody(kSearchSchools), (nlohmann::json{{"name", "lyon"}, {"intranet", "false"}}));
    // Empties the request log so that the next body check sees the second search alone.
    server().clearRequestLog();
    const auto all = run(service().searchSchools("lyon", SearchSchoolScope::publicAndCC));
    // The wider scope must return strictly more than the public one, which depends on the server's
    // data holding an intranet school that matches "lyon".
    EXPECT_GT(all.values[0].size(), publicOnly.values[0].size());
    EXPECT_EQ(onlyBody(kSearchSchools), (nlohmann::json{{"name", "lyon"}}));

    const auto school = publicOnly.values[0].front();
    const auto courses = run(service().getCourses(school.uuid, std::nullopt));
    ASSERT_EQ(courses.values.size(), 1u);
    EXPECT_FALSE(courses.values[0].courses.empty());
    // The page size of 20 is added by the service, and a missing name leaves no key.
    EXPECT_EQ(onlyBody(kCourses), (nlohmann::json{{"per_page", 20}, {"school_id", school.uuid.uuidString()}}));
    server().clearRequestLog();
    const auto named = run(service().getCourses(school.uuid, "Data"));
    for (const auto& course : named.values.at(0).courses) EXPECT_NE(course.title.find("Data"), std::string::npos);
    EXPECT_EQ(onlyBody(kCourses)["name"], "Data");
}

TEST_F(AccountServiceTest, DeleteProfileNeedsTheWebSession) {
    // No web session is open yet, so the deletion is refused with the plain unknown error.
    EXPECT_EQ(run(service().deleteProfile()).error(), AccountServiceError::unknown());
    storeTokensOf(testsupport::kDemoEmail);
    // Opens the web session that the deletion needs. It carries over to the next service(),
    // although that is a new object.
    ASSERT_FALSE(run(service().checkSession()).failed());
    server().clearRequestLog();
    EXPECT_FALSE(run(service().deleteProfile()).failed());
    // The request names no account: the body is an empty object, and the session alone says whose
    // profile goes.
    EXPECT_EQ(onlyBody(kDelete), nlohmann::json::object());
    EXPECT_EQ(probe.logs->count(), 0u);
    // Sent again under the session of the account it deleted: the account is not found, which a
    // first refusal does not say.
    EXPECT_TRUE(run(service().deleteProfile()).error().isNotFound());
    EXPECT_FALSE(AccountServiceError::unknown().isNotFound());
    // The account is gone: its token no longer opens a session.
    EXPECT_EQ(run(service().checkSession()).error().kind(), RetrieveSessionError::Kind::tokenToSession);
}
