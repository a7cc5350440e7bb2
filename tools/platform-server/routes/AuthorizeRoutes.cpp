// The account service's sign-in pages, which the app opens in a web authentication session:
// GET shows the form, POST checks the credentials and redirects to the redirect URI with an
// authorization code and the caller's state. Three pages: "/oauth2/v1/authorize" for any
// registered client and redirect, and the app's own at the connect root "/" (e-mail and
// password, for the demo accounts) and "/sso" (a school with single sign-on: the school's page
// stands in for its identity provider, so the student only names the account).
#include "tools/platform-server/NameLanguage.h"
#include "tools/platform-server/RouteContext.h"
#include "tools/platform-server/SchoolCatalogue.h"

namespace platformserver {

namespace {

// The only redirect URI the "/" and "/sso" pages accept; acceptable() compares it as a whole
// string.
constexpr const char* kAppRedirect = "kestrova://connect_signin";

// Works in one pass over the input, so the ampersand of an inserted entity is not escaped again.
// Both kinds of quote are covered because the results also go inside attribute values. Other bytes
// are copied unchanged, which leaves UTF-8 letters intact.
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

// The parameters of the opening link that the form sends back as hidden fields. Nothing is stored
// on the server between GET and POST, so a parameter left out of this list is lost by the time the
// form is submitted.
const char* kCarried[] = {"client_id",    "redirect_uri",        "state",      "scope",       "response_type",
                          "ui_local",     "organization_domain", "access_type", "entity_name", "entity_color",
                          "entity_logo"};

// The kind decides three things: what acceptable() demands of a request, whether the form has a
// password field, and how signedInAccount() checks the account.
enum class PageKind { anyRedirect, appPassword, appSso };

struct LoginPage {
    std::string path;
    PageKind kind;
};

// An absent parameter and one sent empty both come back as an empty string, so callers cannot tell
// them apart.
std::string param(const httplib::Params& params, const char* key) {
    auto it = params.find(key);
    return it == params.end() ? std::string() : it->second;
}

// The page's words, in English and in French.
struct PageTexts {
    const char* signIn;
    // Ends in a space because the school's name is appended directly to it.
    const char* signInWith;
    const char* yourSchool;
    const char* demoAccounts;
    const char* email;
    const char* password;
    const char* noSchoolAccount;
    const char* wrongCredentials;
    const char* locked;
};
// Both tables are filled by position, so a new field has to be inserted at the same place in each
// of them.
constexpr PageTexts kEnglish{"Sign in",
                             "Sign in with ",
                             "your school",
                             "Demo accounts: ",
                             "E-mail",
                             "Password",
                             "No account of this school has this e-mail.",
                             "Wrong e-mail or password.",
                             "This account is locked."};
constexpr PageTexts kFrench{"Se connecter",
                            "Se connecter avec ",
                            "ton école",
                            "Comptes de démonstration : ",
                            "Adresse e-mail",
                            "Mot de passe",
                            "Aucun compte de cette école n'a cette adresse e-mail.",
                            "Adresse e-mail ou mot de passe incorrect.",
                            "Ce compte est bloqué."};

// The language the app names in the link it opens (its locale, "fr_FR"), else the browser's.
const PageTexts& pageTexts(const httplib::Request& req, const httplib::Params& params) {
    // The app's locale goes before the browser's list. With ui_local "fr_FR" and a browser sending
    // "en-US,en", the text examined is "fr_FR,en-US,en".
    const NameLanguage language =
        nameLanguage(param(params, "ui_local") + "," + req.get_header_value("Accept-Language"));
    return language == NameLanguage::french ? kFrench : kEnglish;
}

// Writes the form both for the first GET and after a failed POST. In the second case params holds
// the submitted fields, so what was carried survives the retry, and error holds the text to show.
// The status is 200 in both cases.
void loginPage(httplib::Response& res, const LoginPage& page, const httplib::Params& params, const PageTexts& texts,
               const std::string& error) {
    std::string html = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + std::string(texts.signIn) +
                       "</title></head><body>";
    if (page.kind == PageKind::appSso) {
        // acceptable() has already turned away domains without a single sign-on school, so the
        // generic wording is only a fallback for a lookup that finds none.
        const nlohmann::json* school = ssoSchoolByDomain(param(params, "organization_domain"));
        html += "<h1>" + std::string(texts.signInWith) +
                escapeHtml(school ? school->at("name").get<std::string>() : texts.yourSchool) + "</h1>";
    } else {
        html += "<h1>" + std::string(texts.signIn) + "</h1>";
        if (page.kind == PageKind::appPassword) {
            html += "<p id=\"demo\">" + std::string(texts.demoAccounts) +
                    "demo@kestrova.test, pending@kestrova.test, newcomer@kestrova.test, locked@kestrova.test</p>";
        }
    }
    if (!error.empty()) html += "<p class=\"error\" id=\"error\">" + escapeHtml(error) + "</p>";
    html += "<form method=\"post\" action=\"" + page.path + "\">";
    // Each key is written even when the link lacked it, with an empty value, so the POST sees the
    // same set of fields every time.
    for (const char* key : kCarried) {
        html += std::string("<input type=\"hidden\" name=\"") + key + "\" value=\"" + escapeHtml(param(params, key)) +
                "\">";
    }
    // An address already typed wins over the link's login_hint. The hint is not among the carried
    // fields, so it fills in the first page only and does not come back after a failed attempt.
    std::string email = param(params, "email");
    if (email.empty()) email = param(params, "login_hint");
    html += "<label>" + std::string(texts.email) + " <input type=\"email\" name=\"email\" id=\"email\" value=\"" +
            escapeHtml(email) + "\"></label>";
    // The password is not written back into the page, so it must be typed again after an error.
    // The single sign-on page has no such field.
    if (page.kind != PageKind::appSso) {
        html += "<label>" + std::string(texts.password) +
                " <input type=\"password\" name=\"password\" id=\"password\"></label>";
    }
    html += "<button type=\"submit\" id=\"submit\">" + std::string(texts.signIn) + "</button></form></body></html>";
    res.status = 200;
    res.set_content(html, "text/html; charset=utf-8");
}

// The clients are read from the configuration on each call. at() throws when oauth_clients is
// missing, so the configuration must have that key even if its list is empty.
bool knownClient(PlatformState& state, const std::string& clientId) {
    for (const auto& c : state.config().at("oauth_clients")) {
        if (c.value("client_id", "") == clientId) return true;
    }
    return false;
}

// The client, its redirect and, for single sign-on, a school that has it.
bool acceptable(PlatformState& state, const LoginPage& page, const httplib::Params& params) {
    if (!knownClient(state, param(params, "client_id"))) return false;
    const std::string redirect = param(params, "redirect_uri");
    if (page.kind == PageKind::anyRedirect) return !redirect.empty();
    if (redirect != kAppRedirect) return false;
    // The password page passes on the first half of this test; only the single sign-on page also
    // needs a school for the domain in the link.
    return page.kind != PageKind::appSso || ssoSchoolByDomain(param(params, "organization_domain")) != nullptr;
}

// The refusal goes to the browser as JSON and not to the redirect URI, since that URI may be the
// very thing that was refused.
void badRequest(httplib::Response& res) {
    sendJson(res, 400, {{"error", "invalid_request"}, {"error_description", "unknown client or bad request"}});
}

// The account the form names, or the text of the page's error.
Account* signedInAccount(PlatformState& state, const LoginPage& page, const httplib::Params& form,
                         const PageTexts& texts, std::string& error) {
    Account* account = state.accountByEmail(param(form, "email"));
    if (page.kind == PageKind::appSso) {
        // Any school of the page's organisation domain will do: a university and its career centre
        // sign in on the same page.
        const nlohmann::json* own = account && account->organization ? schoolById(*account->organization) : nullptr;
        // Only an account whose school is in the catalogue is held to the page's domain; own is
        // null for an account without an organization, and the comparison is then skipped.
        if (!account || (own && own->at("organization_domain") != param(form, "organization_domain"))) {
            error = texts.noSchoolAccount;
            return nullptr;
        }
    } else if (!account || !account->passwordMatches(param(form, "password"))) {
        // An unknown address and a wrong password give the same message, so the page does not
        // reveal which of the two it was.
        error = texts.wrongCredentials;
        return nullptr;
    }
    // Tested after the credentials, so on the password pages the lock is mentioned only to someone
    // who gave the right password. No other account state is refused here.
    if (account->state == "locked") {
        error = texts.locked;
        return nullptr;
    }
    return account;
}

// Both handlers keep their own copy of the page, because the parameter is gone once this function
// returns. GET and POST share one path, as the form posts back to page.path.
void registerPage(RouteContext& ctx, LoginPage page) {
    PlatformState* state = &ctx.state;
    ctx.http.Get(page.path, [state, page](const httplib::Request& req, httplib::Response& res) {
        // Held for the whole handler: the helpers it calls read the state without locking it
        // themselves.
        std::lock_guard lock(state->mutex());
        if (!acceptable(*state, page, req.params) || req.get_param_value("response_type") != "code") {
            return badRequest(res);
        }
        loginPage(res, page, req.params, pageTexts(req, req.params), "");
    });
    ctx.http.Post(page.path, [state, page](const httplib::Request& req, httplib::Response& res) {
        httplib::Params form;
        // Fields are taken from the body alone, so parameters in the query string of the POST are
        // ignored.
        httplib::detail::parse_query_text(req.body, form);
        std::lock_guard lock(state->mutex());
        // The GET's check does not cover this request: the hidden fields come back from the
        // browser and may differ from what was sent out.
        if (!acceptable(*state, page, form)) return badRequest(res);
        std::string error;
        const PageTexts& texts = pageTexts(req, form);
        Account* account = signedInAccount(*state, page, form, texts, error);
        if (!account) return loginPage(res, page, form, texts, error);
        const std::string code = state->issueCode(account->id);
        const std::string redirect = param(form, "redirect_uri");
        std::string location = redirect + (redirect.find('?') == std::string::npos ? "?" : "&") +
                               "code=" + httplib::detail::encode_query_param(code) +
                               "&state=" + httplib::detail::encode_query_param(param(form, "state"));
        res.status = 302;
        res.set_header("Location", location);
    });
}

}  // namespace

void registerAuthorizeRoutes(RouteContext& ctx) {
    registerPage(ctx, {"/oauth2/v1/authorize", PageKind::anyRedirect});
    registerPage(ctx, {"/", PageKind::appPassword});
    registerPage(ctx, {"/sso", PageKind::appSso});
}

}  // namespace platformserver
