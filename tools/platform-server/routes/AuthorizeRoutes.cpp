// The account service's sign-in page, which the app opens in a web authentication session:
// GET shows the form, POST checks the credentials and redirects to the app's redirect URI
// with an authorization code and the caller's state.
#include "tools/platform-server/RouteContext.h"

namespace platformserver {

namespace {

std::string escapeHtml(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

const char* kCarried[] = {"client_id", "redirect_uri", "state", "scope", "response_type"};

void loginPage(httplib::Response& res, const httplib::Params& params, const std::string& error) {
    auto value = [&](const char* key) {
        auto it = params.find(key);
        return it == params.end() ? std::string() : it->second;
    };
    std::string html = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Sign in</title></head><body>"
                       "<h1>Sign in</h1>";
    if (!error.empty()) html += "<p class=\"error\" id=\"error\">" + escapeHtml(error) + "</p>";
    html += "<form method=\"post\" action=\"/oauth2/v1/authorize\">";
    for (const char* key : kCarried) {
        html += std::string("<input type=\"hidden\" name=\"") + key + "\" value=\"" + escapeHtml(value(key)) + "\">";
    }
    html += "<label>E-mail <input type=\"email\" name=\"email\" id=\"email\" value=\"" + escapeHtml(value("email")) +
            "\"></label><label>Password <input type=\"password\" name=\"password\" id=\"password\"></label>"
            "<button type=\"submit\" id=\"submit\">Sign in</button></form></body></html>";
    res.status = 200;
    res.set_content(html, "text/html; charset=utf-8");
}

bool knownClient(PlatformState& state, const std::string& clientId) {
    for (const auto& c : state.config().at("oauth_clients")) {
        if (c.value("client_id", "") == clientId) return true;
    }
    return false;
}

}  // namespace

void registerAuthorizeRoutes(RouteContext& ctx) {
    PlatformState* state = &ctx.state;
    ctx.http.Get("/oauth2/v1/authorize", [state](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(state->mutex());
        if (!knownClient(*state, req.get_param_value("client_id")) || req.get_param_value("redirect_uri").empty() ||
            req.get_param_value("response_type") != "code") {
            return sendJson(res, 400, {{"error", "invalid_request"}, {"error_description", "unknown client or bad request"}});
        }
        loginPage(res, req.params, "");
    });
    ctx.http.Post("/oauth2/v1/authorize", [state](const httplib::Request& req, httplib::Response& res) {
        httplib::Params form;
        httplib::detail::parse_query_text(req.body, form);
        auto field = [&](const char* key) {
            auto it = form.find(key);
            return it == form.end() ? std::string() : it->second;
        };
        std::lock_guard lock(state->mutex());
        const std::string redirect = field("redirect_uri");
        if (!knownClient(*state, field("client_id")) || redirect.empty()) {
            return sendJson(res, 400, {{"error", "invalid_request"}, {"error_description", "unknown client or bad request"}});
        }
        Account* account = state->accountByEmail(field("email"));
        if (!account || account->password != field("password")) {
            return loginPage(res, form, "Wrong e-mail or password.");
        }
        if (account->state == "locked") return loginPage(res, form, "This account is locked.");
        const std::string code = state->issueCode(account->id);
        std::string location = redirect + (redirect.find('?') == std::string::npos ? "?" : "&") +
                               "code=" + httplib::detail::encode_query_param(code) +
                               "&state=" + httplib::detail::encode_query_param(field("state"));
        res.status = 302;
        res.set_header("Location", location);
    });
}

}  // namespace platformserver
