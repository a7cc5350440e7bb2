// The feature-flag proxy. GET /proxy evaluates every defined toggle for the context in the query
// (session, appName, environment, visitor_id, userId, school_id) and answers
// {"toggles": [{"name", "enabled", "variant": {"name", "enabled", "payload"?}, "impressionData"}]};
// POST /proxy/client/metrics keeps the usage report it is sent. Both need a known client key as
// the whole Authorization value (401 otherwise).
//
// A definition: {"name", "enabled", "impression_data", "constraints": [{"context_name", "values"}],
// "stickiness": context field (default "userId", then "session"), "variants": [{"name", "weight",
// "payload"?}]}. A toggle is on when its definition is and every constraint holds; an enabled toggle
// with variants picks one by a stable hash of the stickiness value, anything else answers the
// variant "disabled" (not enabled).
//
// Admin: PUT /_admin/feature-flags {"toggles": [definition]} replaces the definitions;
// GET /_admin/feature-flags/metrics answers {"reports": [{"client_key", "report"}]} in arrival
// order; DELETE /_admin/feature-flags/metrics forgets them.
#include <cctype>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>

#include "tools/platform-server/RouteContext.h"

namespace platformserver {

namespace {

using nlohmann::json;

// The proxy's front-end tokens, one per project environment; a seed config may replace them
// with "feature_flag_client_keys".
const std::set<std::string> kSeededClientKeys{"development.d08e3b9-ios", "production.3c0d9b4e1-ios"};

// The seeds give one toggle with an even split between two variants, only the second carrying a
// payload, one that depends on the environment parameter, and one that is off.
json seededToggles() {
    return json::array({
        {{"name", "push_notification_prompt"},
         {"enabled", true},
         {"impression_data", true},
         {"stickiness", "userId"},
         {"variants",
          json::array({{{"name", "display_after_first_job_ad"}, {"weight", 50}},
                       {{"name", "display_from_the_feed"},
                        {"weight", 50},
                        {"payload", {{"type", "string"}, {"value", "feed"}}}}})}},
        {{"name", "feed_swipe_cards"},
         {"enabled", true},
         {"impression_data", false},
         {"constraints", json::array({{{"context_name", "environment"}, {"values", json::array({"development"})}}})}},
        {{"name", "company_page_redesign"}, {"enabled", false}, {"impression_data", false}},
    });
}

// State shared by the handlers below, which may run on several threads: once they are registered,
// every access to the other fields goes through the mutex. The reports keep arrival order because
// they are only appended to or cleared as a whole.
struct FlagStore {
    std::mutex mutex;
    std::set<std::string> clientKeys;
    json toggles = seededToggles();
    json reports = json::array();
};

// 32-bit FNV-1a. The multiplication is meant to wrap, and reading the bytes as unsigned keeps
// those above 127 from being sign-extended. The result depends on the text alone, so a student
// keeps the same variant across requests and restarts, which std::hash does not promise.
std::uint32_t stableHash(const std::string& text) {
    std::uint32_t hash = 2166136261u;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 16777619u;
    }
    return hash;
}

// Keeps an absent parameter (nullopt) apart from one given empty (""): the first fails any
// constraint on it, the second is compared like other values.
std::optional<std::string> contextValue(const httplib::Request& req, const std::string& name) {
    if (!req.has_param(name)) return std::nullopt;
    return req.get_param_value(name);
}

// Constraints combine with "and", the values within one with "or". No constraints means true,
// while a constraint with an empty value list can never hold. For feed_swipe_cards,
// environment=production is not listed, so the toggle is off.
bool constraintsHold(const json& definition, const httplib::Request& req) {
    for (const auto& constraint : definition.value("constraints", json::array())) {
        const auto value = contextValue(req, constraint.value("context_name", ""));
        if (!value) return false;
        bool listed = false;
        for (const auto& allowed : constraint.value("values", json::array()))
            if (allowed.is_string() && allowed.get<std::string>() == *value) listed = true;
        if (!listed) return false;
    }
    return true;
}

// Treats the weights as consecutive ranges and finds the one the hash falls in. With weights 50
// and 50, a point of 73 becomes 23 after the first variant and -27 after the second, which is
// picked. A variant of weight 0 is passed over, as it cannot turn the point negative.
json pickVariant(const json& definition, const httplib::Request& req, bool enabled) {
    const json variants = definition.value("variants", json::array());
    std::int64_t total = 0;
    for (const auto& v : variants) total += v.value("weight", 0);
    // Also keeps a total of zero away from the modulo below.
    if (!enabled || total <= 0) return {{"name", "disabled"}, {"enabled", false}};
    const std::string field = definition.value("stickiness", "userId");
    // The session stands in only when the stickiness parameter is absent, not when it is empty.
    // Callers with neither share the empty value, and so the same variant.
    const std::string sticky = contextValue(req, field).value_or(contextValue(req, "session").value_or(""));
    // The toggle's name is part of the hashed text, so one student's place in one toggle does not
    // fix their place in another.
    auto point = static_cast<std::int64_t>(stableHash(definition.value("name", "") + ":" + sticky) % total);
    for (const auto& v : variants) {
        point -= v.value("weight", 0);
        if (point < 0) {
            json variant{{"name", v.value("name", "")}, {"enabled", true}};
            if (v.contains("payload")) variant["payload"] = v["payload"];
            return variant;
        }
    }
    return {{"name", "disabled"}, {"enabled", false}};
}

// On failure the 401 is already written, so the caller only has to return. On success key holds
// the client key, which the metrics route stores with the report. The lock ends with this call;
// handlers take it again afterwards, as std::mutex cannot be locked twice by one thread.
bool authorised(FlagStore& store, const httplib::Request& req, httplib::Response& res, std::string& key) {
    key = req.get_header_value("Authorization");
    std::lock_guard lock(store.mutex);
    if (store.clientKeys.contains(key)) return true;
    sendJson(res, 401, {{"error", "unknown client key"}});
    return false;
}

bool isInternetDateTime(const json& value) {
    if (!value.is_string()) return false;
    const std::string text = value.get<std::string>();
    // A "d" stands for any digit and other characters must match exactly. "2024-05-01T08:30:00Z"
    // passes; fractional seconds or an offset such as +02:00 fail on length. Only the form is
    // checked, not the ranges of month or hour.
    static const std::string shape = "dddd-dd-ddTdd:dd:ddZ";
    if (text.size() != shape.size()) return false;
    for (std::size_t i = 0; i < shape.size(); ++i) {
        if (shape[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(text[i])) : text[i] != shape[i]) return false;
    }
    return true;
}

// Returns the first problem found, or nullopt for a report that can be kept. Each contains() must
// come before its [] lookup, since indexing a const JSON object with a missing key is undefined
// behaviour.
std::optional<std::string> invalidReport(const json& body) {
    if (!body.is_object()) return "body is not an object";
    for (const char* key : {"appName", "instanceId"})
        if (!body.contains(key) || !body[key].is_string()) return std::string("missing or mistyped ") + key;
    if (!body.contains("bucket") || !body["bucket"].is_object()) return "missing bucket";
    const json& bucket = body["bucket"];
    if (!bucket.contains("start") || !isInternetDateTime(bucket["start"])) return "bad bucket.start";
    if (!bucket.contains("stop") || !isInternetDateTime(bucket["stop"])) return "bad bucket.stop";
    if (!bucket.contains("toggles") || !bucket["toggles"].is_object()) return "missing bucket.toggles";
    // An empty toggles object passes, and so does an empty variants object; the names need not
    // match defined toggles.
    for (const auto& [name, count] : bucket["toggles"].items()) {
        if (!count.is_object()) return "bad count of " + name;
        for (const char* key : {"yes", "no"})
            if (!count.contains(key) || !count[key].is_number_integer()) return "bad " + name + "." + key;
        if (!count.contains("variants") || !count["variants"].is_object()) return "bad " + name + ".variants";
        for (const auto& [variant, n] : count["variants"].items())
            if (!n.is_number_integer()) return "bad " + name + ".variants." + variant;
    }
    return std::nullopt;
}

}  // namespace

void registerFeatureFlagRoutes(RouteContext& ctx) {
    // The handlers outlive this function, so each captures the shared pointer and keeps the store
    // alive.
    auto store = std::make_shared<FlagStore>();
    {
        std::lock_guard lock(ctx.state.mutex());
        const json& config = ctx.state.config();
        // The null default tells a missing setting from an empty list: missing or not an array
        // falls back to the seeded keys, while an empty array leaves no key accepted. The keys are
        // read once, at registration.
        const json keys = config.is_object() ? config.value("feature_flag_client_keys", json()) : json();
        if (keys.is_array()) {
            for (const auto& key : keys)
                if (key.is_string()) store->clientKeys.insert(key.get<std::string>());
        } else {
            store->clientKeys = kSeededClientKeys;
        }
    }

    ctx.http.Get("/proxy", [store](const httplib::Request& req, httplib::Response& res) {
        std::string key;
        if (!authorised(*store, req, res, key)) return;
        json definitions;
        {
            // The definitions are copied so that evaluation runs without the lock, and a
            // replacement arriving meanwhile cannot mix old and new toggles in one answer.
            std::lock_guard lock(store->mutex);
            definitions = store->toggles;
        }
        json toggles = json::array();
        for (const auto& definition : definitions) {
            // Disabled toggles stay in the answer with enabled false, instead of being left out.
            const bool enabled = definition.value("enabled", false) && constraintsHold(definition, req);
            toggles.push_back({{"name", definition.value("name", "")},
                               {"enabled", enabled},
                               {"variant", pickVariant(definition, req, enabled)},
                               {"impressionData", definition.value("impression_data", false)}});
        }
        sendJson(res, 200, {{"toggles", toggles}});
    });

    ctx.http.Post("/proxy/client/metrics", [store](const httplib::Request& req, httplib::Response& res) {
        std::string key;
        if (!authorised(*store, req, res, key)) return;
        // With exceptions turned off, bad JSON comes back as a discarded value, which has to be
        // tested before the body is used.
        auto body = json::parse(req.body, nullptr, false);
        if (body.is_discarded()) return sendJson(res, 400, {{"error", "body is not JSON"}});
        if (auto problem = invalidReport(body)) return sendJson(res, 400, {{"error", *problem}});
        // Taken only once the report has passed, so a refused one leaves nothing behind.
        std::lock_guard lock(store->mutex);
        store->reports.push_back({{"client_key", key}, {"report", body}});
        sendJson(res, 200, json::object());
    });

    ctx.http.Put("/_admin/feature-flags", [store](const httplib::Request& req, httplib::Response& res) {
        if (!requireLoopbackCaller(req, res)) return;
        auto body = json::parse(req.body, nullptr, false);
        // contains() is false for anything but an object, so a bare array is answered with 400
        // too.
        if (body.is_discarded() || !body.contains("toggles") || !body["toggles"].is_array())
            return sendJson(res, 400, {{"error", "toggles is required"}});
        std::lock_guard lock(store->mutex);
        // Replaces the whole list; toggles left out are gone, and an empty array removes all of
        // them.
        store->toggles = body["toggles"];
        sendJson(res, 200, json::object());
    });
    // Reading does not clear the reports; only the DELETE route does.
    ctx.http.Get("/_admin/feature-flags/metrics", [store](const httplib::Request& req, httplib::Response& res) {
        if (!requireLoopbackCaller(req, res)) return;
        std::lock_guard lock(store->mutex);
        sendJson(res, 200, {{"reports", store->reports}});
    });
    ctx.http.Delete("/_admin/feature-flags/metrics", [store](const httplib::Request& req, httplib::Response& res) {
        if (!requireLoopbackCaller(req, res)) return;
        std::lock_guard lock(store->mutex);
        // Reset to an empty array, not null, so that the GET route still answers a list.
        store->reports = json::array();
        sendJson(res, 200, json::object());
    });
}

}  // namespace platformserver
