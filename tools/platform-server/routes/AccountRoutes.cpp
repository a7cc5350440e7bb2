// The account calls beyond sign-in: token introspection on the account service, the web
// site's session update, and the gateway's sign-up, confirmation e-mail, e-mail check, school
// and course look-ups and profile deletion. New accounts stay unconfirmed (the web site answers
// 423) until POST /_admin/accounts/confirm {"email"} plays the click on the e-mail's link.
#include <algorithm>
#include <cctype>
#include <iterator>

#include "tools/platform-server/PageCursor.h"
#include "tools/platform-server/RouteContext.h"
#include "tools/platform-server/SchoolCatalogue.h"
#include "tools/platform-server/TextSearch.h"
#include "tools/platform-server/routes/ProfileCatalogue.h"

namespace platformserver {

namespace {

constexpr const char* kOrganizationScope = "urn:kestrova:connect:organization";
// Confirmation e-mails are sent at most once a minute per account.
constexpr auto kConfirmationInterval = std::chrono::seconds(60);
constexpr const char* kSelfTaughtSchoolId = "2876";

// Client credentials as "Bearer base64(id:secret)".
bool clientAuthorised(PlatformState& state, const httplib::Request& req) {
    const std::string header = req.get_header_value("Authorization");
    const std::string prefix = "Bearer ";
    if (header.rfind(prefix, 0) != 0) return false;
    const auto bytes = base64Decode(header.substr(prefix.size()));
    if (!bytes) return false;
    const std::string pair(bytes->begin(), bytes->end());
    const auto colon = pair.find(':');
    return colon != std::string::npos && state.isClient(pair.substr(0, colon), pair.substr(colon + 1));
}

void introspection(PlatformState& state, const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(state.mutex());
    if (!clientAuthorised(state, req)) {
        return sendJson(res, 401, {{"error", "invalid_client"}, {"error_description", "client authentication failed"}});
    }
    auto body = readObjectBody(req);
    if (!body) return sendJson(res, 400, {{"error", "invalid_request"}, {"error_description", "token required"}});
    auto accountId = state.accountForAccessToken(stringField(*body, "token"));
    Account* account = accountId ? state.accountById(*accountId) : nullptr;
    if (!account) return sendJson(res, 200, {{"active", false}, {"scope", nlohmann::json::array()}});
    // An account may keep the narrower scope of an older grant under its data's "scope".
    const nlohmann::json scope =
        account->data.value("scope", nlohmann::json::array({"openid", "profile", "email", kOrganizationScope}));
    sendJson(res, 200, {{"active", true}, {"sub", *accountId}, {"scope", scope}, {"token_type", "Bearer"}});
}

// The web site's session update: completes the profile of an account that signed in through
// its school's single sign-on.
void session(PlatformState& state, const httplib::Request& req, httplib::Response& res) {
    auto body = readObjectBody(req);
    if (!body) return sendJson(res, 400, {{"error", "invalid body"}});
    std::lock_guard lock(state.mutex());
    auto accountId = state.accountForAccessToken(stringField(*body, "token"));
    Account* account = accountId ? state.accountById(*accountId) : nullptr;
    if (!account) return sendJson(res, 401, {{"error", "unknown or expired token"}});
    if (account->state == "locked") return sendJson(res, 403, {{"error", "account locked"}});
    if (account->state == "unconfirmed") return sendJson(res, 423, {{"error", "e-mail not confirmed"}});
    const auto courses = body->find("course_ids");
    const auto year = body->find("year_of_graduation");
    if (stringField(*body, "first_name").empty() || stringField(*body, "last_name").empty() || year == body->end() ||
        !year->is_number_integer() || courses == body->end() || !courses->is_array() ||
        !isUuid(stringField(*body, "study_level_id"))) {
        return sendJson(res, 422, {{"error", "incomplete profile"}});
    }
    for (const auto& id : *courses) {
        if (!id.is_string() || !isUuid(id.get<std::string>())) return sendJson(res, 422, {{"error", "bad course id"}});
    }
    const nlohmann::json* level = profile::studyLevelById(stringField(*body, "study_level_id"));
    account->givenName = stringField(*body, "first_name");
    account->familyName = stringField(*body, "last_name");
    // The profile of the organisation the account service knows the student by, as GetProfile
    // serves it from now on.
    nlohmann::json school = profile::signupSchool(account->organization.value_or(""));
    if (school.is_null()) school = profile::selfTaughtSchool();
    account->data["profile"] = profile::newStudentProfile(account->id, account->email, account->givenName, account->familyName,
                                                          year->get<std::int64_t>(), school, *courses);
    account->data["study_level"] = level ? *level : nlohmann::json();
    account->state = "active";
    const std::string sessionId = state.openSession(account->id);
    res.set_header("Set-Cookie", std::string(kSessionCookie) + "=" + sessionId + "; Path=/; HttpOnly; SameSite=Lax");
    const bool jsonpb = req.get_header_value("Accept").find(kJsonpbMediaType) != std::string::npos;
    sendJson(res, 200, nlohmann::json::object(), jsonpb ? kJsonpbMediaType : kJsonMediaType);
}

// The rich error body of the mobile API: {"error", "details": [{"code", "description"}]}.
RpcReply richError(int status, const std::string& message, const std::string& code, const std::string& description) {
    return {status, {{"error", message}, {"details", {{{"code", code}, {"description", description}}}}}};
}

// One account per address. When the account was made by a sign-up of the same client whose key
// this call names as one it replaces (an earlier send whose answer the client lost, with a body it
// has since changed), a second detail says so and names that key: the account holds what that
// call sent, not this body. Told only to a caller that knows the key, so it tells nobody else
// anything of the account.
RpcReply addressTaken(const Account& taken, const RpcCall& call) {
    RpcReply reply = richError(422, "Validation failed", "base", "Email has already been taken");
    const auto signup = taken.data.find("signup");
    if (signup == taken.data.end() || !signup->is_object()) return reply;
    const std::string key = stringField(*signup, "idempotency_key");
    if (key.empty() || stringField(*signup, "connect_key") != stringField(call.body, "connect_key")) return reply;
    const auto replaced = replacedIdempotencyKeys(call.request);
    if (std::find(replaced.begin(), replaced.end(), key) == replaced.end()) return reply;
    reply.body["details"].push_back({{"code", "created_by_replaced_call"},
                                     {"description", "The account was created by the call this one replaces"},
                                     {"idempotency_key", key}});
    return reply;
}

RpcReply signUp(PlatformState& state, RpcCall& call) {
    const auto& body = call.body;
    std::lock_guard lock(state.mutex());
    if (!state.isClient(stringField(body, "connect_key"), stringField(body, "connect_secret"))) {
        return rpcError(401, "unknown client");
    }
    const std::string email = stringField(body, "email");
    const auto at = email.find('@');
    if (at == std::string::npos || at == 0 || at + 1 >= email.size()) {
        return richError(422, "Validation failed", "base", "Email is invalid");
    }
    if (const Account* taken = state.accountByEmail(email)) return addressTaken(*taken, call);
    if (stringField(body, "password").size() < 8) {
        return richError(422, "Validation failed", "password", "Password is too short (minimum is 8 characters)");
    }
    const auto year = body.find("year_of_graduation");
    if (year == body.end() || !year->is_number_integer() || *year < 1950 || *year > 2040) {
        return richError(422, "Validation failed", "year_of_graduation", "Year of graduation is not valid");
    }
    if (stringField(body, "terms_of_service") != "1") {
        return richError(422, "Validation failed", "terms_of_service", "Terms of service must be accepted");
    }
    // A seeded school by id or UUID, or the id that stands for self-taught students.
    const nlohmann::json school = profile::signupSchool(stringField(body, "school_id"));
    if (school.is_null()) return richError(422, "Validation failed", "school_id", "School not found");
    // A level no school offers is kept as none: the profile then has no study level.
    const nlohmann::json* level = profile::studyLevelById(stringField(body, "study_level_id"));
    Account account;
    // One address, one id, whatever its case: an account made again after a deletion gets the
    // same id however she types her address this time.
    account.id = stableUuid("account:" + addressKey(email));
    account.email = email;
    account.password = stringField(body, "password");
    account.givenName = stringField(body, "first_name");
    account.familyName = stringField(body, "last_name");
    account.state = "unconfirmed";  // until the e-mail is confirmed
    // The profile GetProfile serves once the address is confirmed: a new student's, with the
    // school, level, courses and names the sign-up told.
    const nlohmann::json courseIds = body.value("course_ids", nlohmann::json::array());
    account.organization = school.value("id", "");
    account.data["profile"] = profile::newStudentProfile(account.id, email, account.givenName, account.familyName,
                                                         year->get<std::int64_t>(), school, courseIds);
    account.data["study_level"] = level ? *level : nlohmann::json();
    account.data["signup"] = {{"school_id", stringField(body, "school_id")}, {"course_ids", courseIds}};
    // The call that made the account, so that a later sign-up replacing it can be told so.
    if (const std::string key = call.request.get_header_value(kIdempotencyKeyHeader); !key.empty()) {
        account.data["signup"]["idempotency_key"] = key;
        account.data["signup"]["connect_key"] = stringField(body, "connect_key");
    }
    const std::string id = state.addAccount(std::move(account)).id;
    const auto tokens = state.issueTokens(id);
    return {200,
            {{"access_token", tokens.accessToken},
             {"refresh_token", tokens.refreshToken},
             {"token_type", "Bearer"},
             {"expires_in", tokens.expiresIn}}};
}

RpcReply sendConfirmationEmail(PlatformState& state, RpcCall& call) {
    std::lock_guard lock(state.mutex());
    auto accountId = state.accountForAccessToken(stringField(call.body, "token"));
    Account* account = accountId ? state.accountById(*accountId) : nullptr;
    if (!account) return rpcError(400, "invalid token");
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(state.now().time_since_epoch()).count();
    const auto last = account->data.value("confirmation_sent_at", std::int64_t{-1});
    if (last >= 0 && now - last < kConfirmationInterval.count()) return rpcError(429, "confirmation e-mail sent too often");
    account->data["confirmation_sent_at"] = now;
    account->data["confirmation_emails"] = account->data.value("confirmation_emails", 0) + 1;
    return {200, nlohmann::json::object()};
}

RpcReply emailLookup(PlatformState& state, RpcCall& call) {
    const std::string email = stringField(call.body, "email");
    const auto at = email.find('@');
    if (at == std::string::npos || at == 0 || at + 1 >= email.size()) return {200, {{"is_valid", false}}};
    const std::string domain = addressKey(email.substr(at + 1));
    const std::string schoolKey = stringField(call.body, "school");
    // Self-taught students sign up under this identifier of no school: any domain will do.
    if (schoolKey == kSelfTaughtSchoolId) {
        std::lock_guard lock(state.mutex());
        return {200, {{"is_valid", state.accountByEmail(email) == nullptr}}};
    }
    const nlohmann::json* school = schoolById(schoolKey);
    if (!school) school = schoolByUuid(schoolKey);
    if (!school) return rpcError(404, "unknown school");
    std::lock_guard lock(state.mutex());
    if (state.accountByEmail(email)) return {200, {{"is_valid", false}}};
    // Any address suits a school that lists no domain; otherwise its domain must be listed.
    const auto& domains = school->at("valid_email_domains");
    const bool listed =
        domains.empty() || std::any_of(domains.begin(), domains.end(), [&](const auto& d) { return d == domain; });
    return {200, {{"is_valid", listed}}};
}

RpcReply searchSchools(RpcCall& call) {
    const auto name = call.body.find("name");
    if (name == call.body.end() || !name->is_string()) return rpcError(400, "name is required");
    const TextSearch search(name->get<std::string>());
    const bool onlyPublic = stringField(call.body, "intranet") == "false";
    const std::string permalink = stringField(call.body, "permalink");
    nlohmann::json found = nlohmann::json::array();
    for (const auto& school : seededSchools()) {
        if (onlyPublic && school.at("intranet").get<bool>()) continue;
        if (!permalink.empty() && school.at("id") != permalink) continue;
        if (!search.foundIn(school.at("name").get<std::string>())) continue;
        found.push_back(school);
        if (found.size() == 20) break;
    }
    return {200, {{"schools", found}}};
}

RpcReply getCourses(RpcCall& call) {
    const nlohmann::json* school = schoolByUuid(stringField(call.body, "school_id"));
    if (!school) return rpcError(404, "unknown school");
    const TextSearch search(stringField(call.body, "name"));
    nlohmann::json matching = nlohmann::json::array();
    for (const auto& course : coursesOf(*school)) {
        if (search.foundIn(course.at("title").get<std::string>())) matching.push_back(course);
    }
    const auto perPageIt = call.body.find("per_page");
    std::size_t perPage = perPageIt != call.body.end() && perPageIt->is_number_integer() && *perPageIt > 0
                              ? perPageIt->get<std::size_t>()
                              : 20;
    const auto cursor = readPageCursor(call.body, "courses");
    if (!cursor) return rpcError(400, "bad page token");
    // The page starts after the course its token names, in the school's list of courses.
    std::size_t start = 0;
    if (cursor->after) {
        const nlohmann::json courses = coursesOf(*school);
        const auto last = std::find_if(courses.begin(), courses.end(),
                                       [&](const nlohmann::json& c) { return c.at("id") == asciiLower(*cursor->after); });
        if (last == courses.end()) return rpcError(400, "bad page token");
        for (auto it = courses.begin(); it != std::next(last); ++it)
            if (search.foundIn(it->at("title").get<std::string>())) ++start;
    }
    nlohmann::json page = nlohmann::json::array();
    for (std::size_t i = start; i < matching.size() && page.size() < perPage; ++i) page.push_back(matching[i]);
    nlohmann::json answer = {{"courses", page}};
    if (!page.empty() && start + page.size() < matching.size())
        answer["next_page_token"] = pageToken("courses", page.back().at("id").get<std::string>());
    return {200, answer};
}

RpcReply deleteProfile(PlatformState& state, RpcCall& call) {
    std::lock_guard lock(state.mutex());
    state.removeAccount(*call.accountId);
    return {200, nlohmann::json::object()};
}

}  // namespace

void registerAccountRoutes(RouteContext& ctx) {
    PlatformState* state = &ctx.state;
    ctx.http.Post("/oauth2/v1/introspection",
                  [state](const httplib::Request& req, httplib::Response& res) { introspection(*state, req, res); });
    ctx.http.Post("/api/mobile/v3/session",
                  [state](const httplib::Request& req, httplib::Response& res) { session(*state, req, res); });
    addRpc(ctx, 1, "SignUp", RpcAccess::open, [state](RpcCall& call) { return signUp(*state, call); });
    addRpc(ctx, 1, "SendConfirmationEmail", RpcAccess::open,
           [state](RpcCall& call) { return sendConfirmationEmail(*state, call); });
    addRpc(ctx, 1, "EmailLookup", RpcAccess::open, [state](RpcCall& call) { return emailLookup(*state, call); });
    addRpc(ctx, 1, "SearchSchools", RpcAccess::open, [](RpcCall& call) { return searchSchools(call); });
    addRpc(ctx, 1, "GetCourses", RpcAccess::open, [](RpcCall& call) { return getCourses(call); });
    addRpc(ctx, 2, "DeleteProfile", RpcAccess::session, [state](RpcCall& call) { return deleteProfile(*state, call); });
    ctx.http.Post("/_admin/accounts/confirm", [state](const httplib::Request& req, httplib::Response& res) {
        auto body = readAdminBody(req, res);
        if (!body) return;
        std::lock_guard lock(state->mutex());
        Account* account = state->accountByEmail(stringField(*body, "email"));
        if (!account) return sendJson(res, 404, {{"error", "unknown account"}});
        if (account->state == "unconfirmed") account->state = "active";
        sendJson(res, 200, {{"state", account->state}});
    });
}

}  // namespace platformserver
