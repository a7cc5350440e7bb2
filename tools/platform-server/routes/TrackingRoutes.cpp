// The tracking service: POST /kestrova.tracking.v2/TrackingService/BatchTrack takes
// {"events": [payload, ...]}, keeps each payload once per idempotency key and notes the
// visitor cookie it came with. GET /_admin/tracking answers what was kept, in arrival order
// ({"events": [{"payload", "cookie_visitor_id"}], "duplicates"}); DELETE /_admin/tracking forgets it.
#include <memory>
#include <mutex>
#include <set>

#include "tools/platform-server/RouteContext.h"

namespace platformserver {

namespace {

// Shared by the three handlers, which touch the other fields only while holding mutex. Each key in
// keys has one entry in events.
struct TrackingStore {
    std::mutex mutex;
    nlohmann::json events = nlohmann::json::array();
    std::set<std::string> keys;
    std::size_t duplicates = 0;
};

// A missing key and a value of another type both give false, so callers can't tell them apart.
bool isText(const nlohmann::json& object, const char* key) {
    auto found = object.find(key);
    return found != object.end() && found->is_string();
}

// The payload's wire form: nine required keys, "visitor_id" optional.
std::optional<std::string> invalidPayload(const nlohmann::json& p) {
    if (!p.is_object()) return "event is not an object";
    for (const char* key : {"idempotency_key", "version", "tracking_source", "service", "event", "user_id",
                            "session_id", "data"})
        if (!isText(p, key)) return std::string("missing or mistyped ") + key;
    // The field may be absent, but an explicit null is present and not a string, so it is refused.
    if (p.contains("visitor_id") && !p["visitor_id"].is_string()) return "mistyped visitor_id";
    auto emit = p.find("emit_time");
    if (emit == p.end() || !emit->is_object() || !(*emit)["seconds"].is_number_integer() ||
        !(*emit)["nanos"].is_number_integer())
        return "missing or mistyped emit_time";
    // Read as 64 bits so that 3000000000 reaches the range check unnarrowed; 999999999 passes and
    // 1000000000 does not.
    const auto nanos = (*emit)["nanos"].get<std::int64_t>();
    if (nanos < 0 || nanos > 999'999'999) return "nanos out of range";
    // With exceptions turned off, bad text yields a discarded value instead of a throw. The text
    // "{}" passes, "[]" does not; the parsed result is dropped and the payload keeps its string.
    auto data = nlohmann::json::parse(p["data"].get<std::string>(), nullptr, false);
    if (data.is_discarded() || !data.is_object()) return "data is not a JSON object text";
    return std::nullopt;
}

}  // namespace

void registerTrackingRoutes(RouteContext& ctx) {
    // Each lambda copies this pointer, which keeps the store alive after registration returns.
    auto store = std::make_shared<TrackingStore>();
    ctx.http.Post("/kestrova.tracking.v2/TrackingService/BatchTrack",
                  [store](const httplib::Request& req, httplib::Response& res) {
                      auto body = nlohmann::json::parse(req.body, nullptr, false);
                      if (body.is_discarded() || !body.is_object() || !body.contains("events") ||
                          !body["events"].is_array())
                          return sendJson(res, 400, {{"code", "invalid_argument"}, {"message", "events is required"}});
                      // The whole batch is checked before anything is stored: if the third of
                      // three events is bad, the first two are not kept either.
                      for (const auto& payload : body["events"]) {
                          if (auto problem = invalidPayload(payload))
                              return sendJson(res, 400, {{"code", "invalid_argument"}, {"message", *problem}});
                      }
                      const auto visitor = requestCookie(req, "visitor_id");
                      // Held for the whole loop, so entries of concurrent batches don't interleave
                      // and a reader never sees half a batch.
                      std::lock_guard lock(store->mutex);
                      for (const auto& payload : body["events"]) {
                          // The first payload with a key wins, within a batch or across batches.
                          // Keys a, b, a on an empty store keep two events and add one duplicate.
                          if (!store->keys.insert(payload["idempotency_key"].get<std::string>()).second) {
                              ++store->duplicates;
                              continue;
                          }
                          nlohmann::json entry{{"payload", payload}};
                          if (visitor) entry["cookie_visitor_id"] = *visitor;
                          store->events.push_back(std::move(entry));
                      }
                      // Duplicates don't change the answer, so a client can resend a batch and
                      // still get 200.
                      sendJson(res, 200, nlohmann::json::object());
                  });
    ctx.http.Get("/_admin/tracking", [store](const httplib::Request& req, httplib::Response& res) {
        if (!requireLoopbackCaller(req, res)) return;
        std::lock_guard lock(store->mutex);
        sendJson(res, 200, {{"events", store->events}, {"duplicates", store->duplicates}});
    });
    ctx.http.Delete("/_admin/tracking", [store](const httplib::Request& req, httplib::Response& res) {
        if (!requireLoopbackCaller(req, res)) return;
        std::lock_guard lock(store->mutex);
        // The keys must go along with the events, or a payload sent again after the reset would
        // count as a duplicate and be dropped.
        store->events = nlohmann::json::array();
        store->keys.clear();
        store->duplicates = 0;
        sendJson(res, 200, nlohmann::json::object());
    });
}

}  // namespace platformserver
