// The account service's OAuth endpoints: token (authorization code, refresh and password
// grants) and user info. Errors answer 400 with {"error", "error_description"}.
#include "tools/platform-server/RouteContext.h"

namespace platformserver {

namespace {

void oauthError(httplib::Response& res, const std::string& error, const std::string& description) {
    sendJson(res, 400, {{"error", error}, {"error_description", description}});
}

// Shared by the authorization code and password grants, which both issue a new pair of tokens; the
// refresh grant builds its own, shorter answer.
nlohmann::json tokenAnswer(const PlatformState::Tokens& t) {
    return {{"access_token", t.accessToken},
            {"refresh_token", t.refreshToken},
            {"token_type", "Bearer"},
            {"expires_in", t.expiresIn},
            {"scope", "openid profile email"}};
}

// Checks run from the general to the particular: the body, then the client, then the grant. Each
// failure answers at once and returns, so exactly one answer is written per request.
void token(PlatformState& state, const httplib::Request& req, httplib::Response& res) {
    auto body = readObjectBody(req);
    if (!body) return oauthError(res, "invalid_request", "the body must be a JSON object or a form");
    // Held until the answer is written: the account pointers below lead into the shared state, and
    // checking an account and issuing its tokens have to be one step for other requests.
    std::lock_guard lock(state.mutex());
    // This comes before any grant is looked at, so a request with wrong client credentials does
    // not redeem an authorization code.
    if (!state.isClient(stringField(*body, "client_id"), stringField(*body, "client_secret"))) {
        return oauthError(res, "invalid_client", "unknown client or wrong secret");
    }
    const std::string grant = stringField(*body, "grant_type");
    if (grant == "authorization_code") {
        auto accountId = state.redeemCode(stringField(*body, "code"));
        if (!accountId) return oauthError(res, "invalid_grant", "unknown or used authorization code");
        // The code only yields an account id, so the account is looked up again here: it may have
        // gone or been locked since the code was given out.
        Account* account = state.accountById(*accountId);
        if (!account) return oauthError(res, "account_not_found", "the account no longer exists");
        if (account->state == "locked") return oauthError(res, "account_locked", "the account is locked");
        return sendJson(res, 200, tokenAnswer(state.issueTokens(*accountId)));
    }
    if (grant == "refresh_token") {
        // Passed to the call along with the refresh token, and sent back as the lifetime of the
        // access token.
        std::int64_t expiresIn = 0;
        auto access = state.accessTokenForRefresh(stringField(*body, "refresh_token"), expiresIn);
        if (!access) return oauthError(res, "invalid_grant", "unknown refresh token");
        // The refresh answer carries no refresh token: the client keeps the one it has.
        return sendJson(res, 200, {{"access_token", *access}, {"expires_in", expiresIn}, {"token_type", "Bearer"}});
    }
    if (grant == "password") {
        // username wins when both fields are sent; email is read only if username is empty.
        std::string email = stringField(*body, "username");
        if (email.empty()) email = stringField(*body, "email");
        Account* account = state.accountByEmail(email);
        if (!account) return oauthError(res, "account_not_found", "no account for this e-mail");
        // Tested before the password, so a locked account answers account_locked whether or not
        // the password is right.
        if (account->state == "locked") return oauthError(res, "account_locked", "the account is locked");
        if (!account->passwordMatches(stringField(*body, "password"))) {
            return oauthError(res, "invalid_password", "wrong password");
        }
        return sendJson(res, 200, tokenAnswer(state.issueTokens(account->id)));
    }
    oauthError(res, "unsupported_grant_type", "grant type not supported");
}

void userInfo(PlatformState& state, const httplib::Request& req, httplib::Response& res) {
    const std::string auth = req.get_header_value("Authorization");
    const std::string prefix = "Bearer ";
    std::lock_guard lock(state.mutex());
    // Stays empty for a missing header, another scheme or an unknown token, so all of these end in
    // the same 401 as an account that no longer exists.
    std::optional<std::string> accountId;
    // rfind with position 0 is a starts-with test. "Bearer abc" looks up "abc"; the match is
    // case-sensitive, so "bearer abc" is not looked up at all.
    if (auth.rfind(prefix, 0) == 0) accountId = state.accountForAccessToken(auth.substr(prefix.size()));
    Account* account = accountId ? state.accountById(*accountId) : nullptr;
    if (!account) return sendJson(res, 401, {{"error", "invalid_token"}, {"error_description", "unknown token"}});
    nlohmann::json info = {{"sub", account->id},
                           {"email", account->email},
                           {"given_name", account->givenName},
                           {"family_name", account->familyName}};
    // An account without an organization gets no such member, rather than a null one.
    if (account->organization) info["organization"] = *account->organization;
    sendJson(res, 200, info);
}

}  // namespace

void registerOAuthRoutes(RouteContext& ctx) {
    // The handlers copy this pointer instead of holding on to ctx, so only the state itself has to
    // outlive them.
    PlatformState* state = &ctx.state;
    ctx.http.Post("/oauth2/v1/token",
                  [state](const httplib::Request& req, httplib::Response& res) { token(*state, req, res); });
    ctx.http.Get("/oauth2/v1/userinfo",
                 [state](const httplib::Request& req, httplib::Response& res) { userInfo(*state, req, res); });
}

}  // namespace platformserver
