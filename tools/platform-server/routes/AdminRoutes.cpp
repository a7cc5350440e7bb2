// Test controls under /_admin, answered only to loopback callers: fault injection, the
// server clock, OAuth shortcuts and what the server has seen.
#include "tools/platform-server/FaultInjector.h"
#include "tools/platform-server/RequestLog.h"
#include "tools/platform-server/RouteContext.h"

namespace platformserver {

namespace {

// Query and headers turn into JSON objects keyed by name, so if a name occurs twice in the logged
// request, the value visited last replaces the earlier one.
nlohmann::json loggedToJson(const LoggedRequest& r) {
    nlohmann::json query = nlohmann::json::object();
    for (const auto& [k, v] : r.query) query[k] = v;
    nlohmann::json headers = nlohmann::json::object();
    for (const auto& [k, v] : r.headers) headers[k] = v;
    return {{"method", r.method}, {"path", r.path},     {"query", query},
            {"headers", headers}, {"body", r.body},     {"status", r.status}};
}

// Ends the 404 given for a fault on an unserved path, so the caller learns where to look up a
// valid one.
constexpr const char* kWhereThePathsAre =
    "GET /_admin/routes lists the paths the server serves (tools/platform-server/README.md describes them)";

// Gives nothing when path is missing or not a string, or when hold_until is malformed. Any other
// field of the wrong type makes the JSON library throw instead, so a caller must handle both
// outcomes, as the POST handler below does.
std::optional<Fault> faultFromJson(const nlohmann::json& j) {
    if (!j.contains("path") || !j["path"].is_string()) return std::nullopt;
    Fault f;
    f.path = j["path"].get<std::string>();
    // value() falls back to the default only when the key is absent. {"path": "/x"} therefore
    // gives count 1 and skip 0, while {"path": "/x", "count": "two"} throws.
    f.count = j.value("count", 1);
    f.skip = j.value("skip", 0);
    // Status, body and content type are assigned only when sent; otherwise they keep the values a
    // new Fault starts with.
    if (j.contains("status")) f.status = j["status"].get<int>();
    if (j.contains("body")) f.body = j["body"].get<std::string>();
    if (j.contains("content_type")) f.contentType = j["content_type"].get<std::string>();
    if (j.contains("headers")) {
        for (const auto& [name, value] : j["headers"].items()) f.headers.emplace_back(name, value.get<std::string>());
    }
    f.delay = std::chrono::milliseconds(j.value("delay_ms", 0));
    f.trickle = std::chrono::milliseconds(j.value("trickle_ms", 0));
    f.cutConnection = j.value("cut", false);
    f.actsAfterCut = j.value("act_after_cut", false);
    if (j.contains("hold_until")) {
        // A hold needs a path of its own, apart from the fault's. Its count defaults to 1, so
        // {"path": "/y"} alone is a complete hold.
        const auto& hold = j["hold_until"];
        if (!hold.is_object() || !hold.contains("path") || !hold["path"].is_string()) return std::nullopt;
        f.holdUntil = Fault::Hold{hold["path"].get<std::string>(), hold.value("count", std::size_t{1})};
    }
    return f;
}

}  // namespace

void registerAdminRoutes(RouteContext& ctx) {
    // The handlers run long after this function has returned, so they capture a copy of this
    // pointer rather than the reference parameter. The context must outlive the HTTP server.
    RouteContext* c = &ctx;
    ctx.http.Post("/_admin/faults", [c](const httplib::Request& req, httplib::Response& res) {
        auto body = readAdminBody(req, res);
        if (!body) return;
        std::optional<Fault> fault;
        // When parsing throws, fault has not been assigned, so a field of the wrong type ends in
        // the same 400 as a missing path.
        try {
            fault = faultFromJson(*body);
        } catch (const nlohmann::json::exception&) {
            fault.reset();
        }
        if (!fault) return sendJson(res, 400, {{"error", "expected {path, count, skip, status, body, content_type, headers, delay_ms, trickle_ms, cut, act_after_cut, hold_until: {path, count}}"}});
        // Armed on a path no call can reach, a fault would wait for ever and the test it was
        // meant for would pass untouched.
        if (!c->http.serves(fault->path))
            return sendJson(res, 404, {{"error", "no route serves " + fault->path + ": " + kWhereThePathsAre}});
        // Reached only after the body has parsed and the path is known to be served; a refused
        // request leaves the armed faults as they were.
        c->faults.arm(*fault);
        sendJson(res, 200, nlohmann::json::object());
    });
    ctx.http.Get("/_admin/routes", [c](const httplib::Request&, httplib::Response& res) {
        nlohmann::json routes = nlohmann::json::array();
        // The routes are read when the request comes in, not at registration, so those registered
        // after this handler are listed too. Routes given as regular expressions appear as their
        // pattern text.
        for (const auto& route : c->http.servedRoutes())
            routes.push_back({{"method", route.method}, {"pattern", route.pattern}});
        sendJson(res, 200, {{"routes", routes}});
    });
    ctx.http.Delete("/_admin/faults", [c](const httplib::Request&, httplib::Response& res) {
        c->faults.clear();
        sendJson(res, 200, nlohmann::json::object());
    });
    ctx.http.Post("/_admin/clock/advance", [c](const httplib::Request& req, httplib::Response& res) {
        auto body = readAdminBody(req, res);
        if (!body) return;
        // Only a JSON integer will do: 90 is accepted, while 1.5 and "90" get the 400. A body that
        // is not an object fails the contains() test and gets it too.
        if (!body->contains("seconds") || !(*body)["seconds"].is_number_integer()) {
            return sendJson(res, 400, {{"error", "expected {seconds}"}});
        }
        // Handlers that use the platform state take its mutex themselves and keep it until they
        // return. The body is read and checked before that, so a bad request here never waits for
        // the lock.
        std::lock_guard lock(c->state.mutex());
        c->state.advanceClock(std::chrono::seconds((*body)["seconds"].get<long>()));
        sendJson(res, 200, nlohmann::json::object());
    });
    ctx.http.Post("/_admin/settings", [c](const httplib::Request& req, httplib::Response& res) {
        auto body = readAdminBody(req, res);
        if (!body) return;
        std::lock_guard lock(c->state.mutex());
        // An absent or non-integer lifetime leaves the current one in place. The reply is 200 with
        // an empty object either way, so the status does not tell whether the setting changed.
        if (body->contains("access_token_lifetime") && (*body)["access_token_lifetime"].is_number_integer()) {
            c->state.setAccessTokenLifetime(std::chrono::seconds((*body)["access_token_lifetime"].get<long>()));
        }
        sendJson(res, 200, nlohmann::json::object());
    });
    ctx.http.Post("/_admin/sessions/expire", [c](const httplib::Request&, httplib::Response& res) {
        std::lock_guard lock(c->state.mutex());
        c->state.expireSessions();
        sendJson(res, 200, nlohmann::json::object());
    });
    ctx.http.Post("/_admin/oauth/code", [c](const httplib::Request& req, httplib::Response& res) {
        auto body = readAdminBody(req, res);
        if (!body) return;
        std::lock_guard lock(c->state.mutex());
        // The returned pointer refers to an account owned by the state, so the lock taken above
        // has to last until the code is issued. A missing email is looked up as an empty one.
        Account* account = c->state.accountByEmail(body->value("email", ""));
        if (!account) return sendJson(res, 404, {{"error", "unknown email"}});
        sendJson(res, 200, {{"code", c->state.issueCode(account->id)}});
    });
    ctx.http.Post("/_admin/oauth/tokens", [c](const httplib::Request& req, httplib::Response& res) {
        auto body = readAdminBody(req, res);
        if (!body) return;
        std::lock_guard lock(c->state.mutex());
        Account* account = c->state.accountByEmail(body->value("email", ""));
        if (!account) return sendJson(res, 404, {{"error", "unknown email"}});
        // Issues the tokens straight from the account, with no authorization code to exchange
        // first. The reply uses the standard OAuth field names, so a client can read it like a
        // token endpoint's answer.
        auto t = c->state.issueTokens(account->id);
        sendJson(res, 200, {{"access_token", t.accessToken}, {"refresh_token", t.refreshToken},
                            {"token_type", "Bearer"},       {"expires_in", t.expiresIn}});
    });
    // What an account holds that a student cannot list herself: every application kept, in the
    // order received (the applied list shows each offer once, whatever was received).
    ctx.http.Get("/_admin/accounts/applications", [c](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(c->state.mutex());
        const Account* account = c->state.accountByEmail(req.get_param_value("email"));
        if (!account) return sendJson(res, 404, {{"error", "unknown email"}});
        // An account with no applications entry answers an empty array, so callers can iterate
        // without testing for the key.
        sendJson(res, 200, {{"applications", account->data.value("applications", nlohmann::json::array())}});
    });
    ctx.http.Get("/_admin/stats", [c](const httplib::Request&, httplib::Response& res) {
        // The requests figure is the number of entries the log holds now, not a running total, so
        // it drops when the log is cleared.
        sendJson(res, 200, {{"connections_accepted", c->connectionsAccepted()}, {"requests", c->log.entries().size()}});
    });
    ctx.http.Get("/_admin/requests", [c](const httplib::Request&, httplib::Response& res) {
        nlohmann::json all = nlohmann::json::array();
        // The reply is a bare array, unlike the other listings here, which wrap theirs in an
        // object.
        for (const auto& r : c->log.entries()) all.push_back(loggedToJson(r));
        sendJson(res, 200, all);
    });
    // How many requests to a path were answered in all (the log itself keeps the latest only).
    ctx.http.Get("/_admin/answered", [c](const httplib::Request& req, httplib::Response& res) {
        const std::string path = req.get_param_value("path");
        sendJson(res, 200, {{"path", path}, {"answered", c->log.answeredCount(path)}});
    });
    ctx.http.Delete("/_admin/requests", [c](const httplib::Request&, httplib::Response& res) {
        c->log.clear();
        sendJson(res, 200, nlohmann::json::object());
    });
}

}  // namespace platformserver
