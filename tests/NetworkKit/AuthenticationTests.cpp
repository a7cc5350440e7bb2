/*
 * Checks the sign-in calls from the request records up to the service. Plain tests compare encoded
 * bodies, decode sample answers and run network errors through the three functions that turn them
 * into sign-in errors. The fixture tests then call AuthenticationService against a local server,
 * using its own accounts first and injected answers for the cases it does not produce itself. The
 * mapping table explains most of the errors expected from the service.
 */
#include "NetworkKit/AuthenticationService.h"
#include "NetworkKit/RichErrorResponse.h"
#include "tests/support/NetworkServerFixture.h"

using namespace kestrova;

namespace {

constexpr const char* kConnectionInfo = "/kestrova.mobile.v1/MobileService/GetConnectionInfo";

// Turns keys such as connection_info into connectionInfo before matching them to fields. Without
// this strategy the snake-case samples would lack their required keys.
coding::JSONDecoder snakeCaseDecoder() {
    coding::JSONDecoder decoder;
    decoder.keyDecodingStrategy = coding::KeyDecodingStrategy::convertFromSnakeCase();
    return decoder;
}

// Builds the error for a refused status from just a status and a body, so the mapping functions
// can be tested without a server.
NetworkError refused(int status, const std::string& body) {
    return NetworkError::invalidStatusCode(Response(status, foundation::Data::fromString(body), std::nullopt, nullptr));
}

class AuthenticationServiceTest : public testsupport::NetworkServerTest {
protected:
    AuthenticationService service{makeNetwork()};

    // Describes a canned answer for one path. It has no effect until it is passed to injectFault,
    // which must happen before the call it is meant for.
    platformserver::Fault answer(const std::string& path, int status, std::string body) {
        platformserver::Fault fault;
        fault.path = path;
        fault.status = status;
        fault.body = std::move(body);
        return fault;
    }
};

}  // namespace

TEST(AuthenticationRecords, RoutesAndBodies) {
    const auto refresh = Route::refreshToken({"c", "s", "refresh_token", "r"});
    EXPECT_EQ(refresh.path(), "/oauth2/v1/token");
    EXPECT_EQ(refresh.base().kind(), Route::Base::Kind::connect);
    // The body is compared as text, so the order of the keys and the absence of spaces are part of
    // the check.
    EXPECT_EQ(refresh.asURLRequest().body.toString(),
              R"({"client_id":"c","client_secret":"s","grant_type":"refresh_token","refresh_token":"r"})");

    // The path, media type and body of this request must be the same in every environment.
    for (auto environment : network_environment::allCases) {
        NetworkKit::setEnvironment(environment);
        const auto request = Route::tokenToSession(TokenToSessionForm{"t"}).asURLRequest();
        EXPECT_EQ(request.url.path(), "/api/mobile/v3/token_to_session");
        EXPECT_EQ(request.headers.value("Accept"), "application/vnd.kestrova.v1+jsonpb");
        EXPECT_EQ(request.body.toString(), R"({"token":"t"})");
    }
    // The environment is set through a static call and outlives the loop, so it is put back to
    // production for the check below and for tests that run later in the same process.
    NetworkKit::setEnvironment(NetworkEnvironment::production);
    EXPECT_EQ(Route::getConnectionInfo({"a@b.test"}).asURLRequest().body.toString(), R"({"email":"a@b.test"})");
}

TEST(AuthenticationRecords, ConnectionInfoDecoding) {
    const auto decoder = snakeCaseDecoder();
    EXPECT_TRUE(decoder.decode<GetConnectionInfoResponse>(std::string(R"({"connection_info": []})")).connectionInfo.empty());
    const auto info = decoder.decode<GetConnectionInfoResponse>(std::string(
        R"({"connection_info": [{"organization_domain": "a.test", "entity_logo": "https://a.test/l.png",
            "qz_connect_has_sso": true}, {"organization_domain": "b.test", "qz_connect_has_sso": null}]})"));
    ASSERT_EQ(info.connectionInfo.size(), 2u);
    // The two empty fields belong to keys missing from the JSON, which shows that they are
    // optional.
    EXPECT_EQ(info.connectionInfo[0],
              (GetConnectionInfo{"a.test", std::nullopt, foundation::URL::fromString("https://a.test/l.png"), std::nullopt,
                                 true}));
    // An explicit null is accepted for this flag and reads as false; it does not make the entry
    // fail.
    EXPECT_FALSE(info.connectionInfo[1].qzConnectHasSso);
    EXPECT_EQ(info.connectionInfo[1].entityLogo, std::nullopt);
    // The second entry has no organization_domain. That one gap rejects the complete list,
    // including the valid first entry.
    EXPECT_THROW(decoder.decode<GetConnectionInfoResponse>(std::string(
                     R"({"connection_info": [{"organization_domain": "a.test"}, {"entity_name": "B"}]})")),
                 coding::DecodingError);

    const auto token = decoder.decode<AuthenticateResponse>(
        std::string(R"({"access_token":"a","refresh_token":"r","token_type":"Bearer","expires_in":60})"));
    EXPECT_EQ(token, (AuthenticateResponse{"a", "r", "Bearer", 60}));
}

TEST(RichErrorResponseDecoding, WholeOrNothing) {
    const coding::JSONDecoder plain;
    // An empty details list is valid, and the unknown status key is ignored.
    const auto empty = plain.decode<RichErrorResponse>(std::string(R"({"error":"refused","details":[],"status":3})"));
    EXPECT_EQ(empty.error(), "refused");
    EXPECT_TRUE(empty.details().empty());

    const auto full = snakeCaseDecoder().decode<RichErrorResponse>(std::string(
        R"({"error":"e","details":[{"code":"password","description":"too short","extra":1}]})"));
    ASSERT_EQ(full.details().size(), 1u);
    EXPECT_EQ(full.details()[0].code(), "password");
    EXPECT_EQ(full.details()[0].description(), "too short");

    // Both top-level keys are required and details may not be null. In the fourth sample the
    // second detail lacks its description, which discards the first one too.
    for (const char* bad : {R"({"error":"e"})", R"({"error":"e","details":null})", R"({"details":[]})",
                            R"({"error":"e","details":[{"code":"base","description":"d"},{"code":"password"}]})",
                            "not json"}) {
        EXPECT_THROW(plain.decode<RichErrorResponse>(std::string(bad)), coding::DecodingError) << bad;
    }
}

// Each error goes through all three mappings, because the same status means different things to
// each call. A 404, for example, is unknown to authenticate, a missing account to tokenToSession
// and an unknown address to getConnectionInfo.
TEST(AuthenticationErrors, MappingsFromNetworkErrors) {
    struct Case {
        NetworkError error;
        AuthenticateError authenticate;
        TokenToSessionError tokenToSession;
        GetConnectionInfoError connectionInfo;
    };
    const std::string locked = R"({"error":"account_locked","error_description":"text"})";
    // Only the authenticate mapping reads the body, and only for status 400: the account_locked
    // body gives accountLocked there but unknown with 401. The error text must match in letter
    // case, and a body without error_description gives unknown even when its error is a known one.
    // The other two mappings go by status alone.
    const std::vector<Case> cases = {
        {refused(400, locked), AuthenticateError::accountLocked, TokenToSessionError::unknown,
         GetConnectionInfoError::invalidEmail},
        {refused(400, R"({"error":"invalid_client","error_description":""})"), AuthenticateError::invalidClient,
         TokenToSessionError::unknown, GetConnectionInfoError::invalidEmail},
        {refused(400, R"({"error":"account_not_found","error_description":""})"), AuthenticateError::accountNotFound,
         TokenToSessionError::unknown, GetConnectionInfoError::invalidEmail},
        {refused(400, R"({"error":"invalid_password","error_description":""})"), AuthenticateError::invalidPassword,
         TokenToSessionError::unknown, GetConnectionInfoError::invalidEmail},
        {refused(400, R"({"error":"account_locked"})"), AuthenticateError::unknown, TokenToSessionError::unknown,
         GetConnectionInfoError::invalidEmail},
        {refused(400, R"({"error":"Account_Locked","error_description":""})"), AuthenticateError::unknown,
         TokenToSessionError::unknown, GetConnectionInfoError::invalidEmail},
        {refused(401, locked), AuthenticateError::unknown, TokenToSessionError::unkownToken,
         GetConnectionInfoError::unknown},
        {refused(404, ""), AuthenticateError::unknown, TokenToSessionError::accountNotFound,
         GetConnectionInfoError::unknownEmail},
        {refused(423, ""), AuthenticateError::unknown, TokenToSessionError::unconfirmedAccount,
         GetConnectionInfoError::unknown},
        {refused(500, ""), AuthenticateError::unknown, TokenToSessionError::unknown, GetConnectionInfoError::unknown},
        {NetworkError::unknown(), AuthenticateError::unknown, TokenToSessionError::unknown,
         GetConnectionInfoError::unknown},
        {NetworkError::underlying(foundation::AnyError()), AuthenticateError::unknown, TokenToSessionError::unknown,
         GetConnectionInfoError::unknown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error.what());
        EXPECT_EQ(authenticateError(c.error), c.authenticate);
        EXPECT_EQ(tokenToSessionError(c.error), c.tokenToSession);
        EXPECT_EQ(getConnectionInfoError(c.error), c.connectionInfo);
    }
}

TEST_F(AuthenticationServiceTest, TokenToSessionMapsTheAccountStates) {
    const auto ok = run(service.tokenToSession({server().issueTokens(testsupport::kDemoEmail).accessToken}));
    EXPECT_FALSE(ok.failed());
    // Success is reported as exactly one value followed by no error, so callers can rely on
    // receiving something.
    EXPECT_EQ(ok.values.size(), 1u);
    // The token itself is valid here; it is the state of the account that makes the server refuse
    // it. The next check does the same for an account that does not exist yet.
    EXPECT_EQ(run(service.tokenToSession({server().issueTokens("pending@kestrova.test").accessToken})).error(),
              TokenToSessionError::unconfirmedAccount);
    EXPECT_EQ(run(service.tokenToSession({server().issueTokens("newcomer@kestrova.test").accessToken})).error(),
              TokenToSessionError::accountNotFound);
    // Refused after the refresh could not help (no token stored here).
    EXPECT_EQ(run(service.tokenToSession({"unknown-token"})).error(), TokenToSessionError::unkownToken);
    server().injectFault(answer("/api/mobile/v3/token_to_session", 500, "{}"));
    EXPECT_EQ(run(service.tokenToSession({"any"})).error(), TokenToSessionError::unknown);
    // With the server stopped there is no status to map, and the result is still unknown. This has
    // to stay last, as nothing after it could reach the server.
    server().stop();
    EXPECT_EQ(run(service.tokenToSession({"any"})).error(), TokenToSessionError::unknown);
}

TEST_F(AuthenticationServiceTest, ConnectionInfoListsEntriesOrMapsTheRefusal) {
    // The address is on a subdomain, etu.univ-lyon.test, but the entry returned is the one for
    // univ-lyon.test.
    const auto sso = run(service.getConnectionInfo("camille@etu.univ-lyon.test"));
    ASSERT_FALSE(sso.failed());
    ASSERT_EQ(sso.values.at(0).size(), 1u);
    EXPECT_EQ(sso.values.at(0)[0].organizationDomain, "univ-lyon.test");
    EXPECT_TRUE(sso.values.at(0)[0].qzConnectHasSso);

    // An account of no listed organisation: one password entry for its domain.
    const auto own = run(service.getConnectionInfo(testsupport::kDemoEmail));
    ASSERT_FALSE(own.failed());
    ASSERT_EQ(own.values.at(0).size(), 1u);
    EXPECT_EQ(own.values.at(0)[0].organizationDomain, "kestrova.test");
    EXPECT_FALSE(own.values.at(0)[0].qzConnectHasSso);

    EXPECT_EQ(run(service.getConnectionInfo("nobody@nowhere.test")).error(), GetConnectionInfoError::unknownEmail);
    EXPECT_EQ(run(service.getConnectionInfo("not-an-address")).error(), GetConnectionInfoError::invalidEmail);
    // Neither status has a meaning of its own for this call, unlike 400 and 404, so both end as
    // unknown.
    for (int status : {422, 500}) {
        server().injectFault(answer(kConnectionInfo, status, "{}"));
        EXPECT_EQ(run(service.getConnectionInfo("a@b.test")).error(), GetConnectionInfoError::unknown);
    }
    // The status is fine but the entry lacks its required domain, so a decoding failure must also
    // come out as unknown and not as an empty list.
    server().injectFault(answer(kConnectionInfo, 200, R"({"connection_info":[{"entity_name":"No domain"}]})"));
    EXPECT_EQ(run(service.getConnectionInfo("a@b.test")).error(), GetConnectionInfoError::unknown);
}
