// The web site's mobile API: token-to-session opens the web session for an access token by
// setting the session cookie that every protected call then requires.
#include "tools/platform-server/RouteContext.h"

namespace platformserver {

namespace {

void tokenToSession(PlatformState& state, const httplib::Request& req, httplib::Response& res) {
    auto body = readObjectBody(req);
    auto token = body ? body->find("token") : nlohmann::json::iterator{};
    // The missing body is tested first, because the default iterator made for it must not be
    // compared or dereferenced.
    if (!body || token == body->end() || !token->is_string()) {
        return sendJson(res, 400, {{"error", "the body must hold the access token"}});
    }
    // Held until return, so the token lookup, the account checks and openSession run as one step
    // for handlers sharing this mutex.
    std::lock_guard lock(state.mutex());
    auto accountId = state.accountForAccessToken(token->get<std::string>());
    Account* account = accountId ? state.accountById(*accountId) : nullptr;
    // A locked account gets the same answer as an unknown token, so the response does not tell
    // them apart.
    if (!account || account->state == "locked") {
        return sendJson(res, 401, {{"error", "unknown or expired token"}});
    }
    if (account->state == "none") return sendJson(res, 404, {{"error", "no profile for this account"}});
    if (account->state == "unconfirmed") return sendJson(res, 423, {{"error", "e-mail not confirmed"}});
    // Opened after the refusals above, so a rejected request leaves no session behind.
    const std::string session = state.openSession(account->id);
    res.set_header("Set-Cookie", std::string(kSessionCookie) + "=" + session + "; Path=/; HttpOnly; SameSite=Lax");
    // Without an Accept header the search runs on an empty string and the plain JSON type is
    // chosen.
    const bool jsonpb = req.get_header_value("Accept").find(kJsonpbMediaType) != std::string::npos;
    sendJson(res, 200, nlohmann::json::object(), jsonpb ? kJsonpbMediaType : kJsonMediaType);
}

}  // namespace

void registerWebSessionRoutes(RouteContext& ctx) {
    // The handler copies this pointer and runs after this function returns, so the state must
    // outlive the server's use of the route.
    PlatformState* state = &ctx.state;
    ctx.http.Post("/api/mobile/v3/token_to_session", [state](const httplib::Request& req, httplib::Response& res) {
        tokenToSession(*state, req, res);
    });
}

}  // namespace platformserver
