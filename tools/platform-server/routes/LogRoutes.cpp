// The log store: SaveLogs takes {"logs": [{timestamp, level, message, data}]} and keeps every
// entry in arrival order. GET /_admin/logs answers {"logs": [...]}; DELETE /_admin/logs forgets them.
#include <memory>
#include <mutex>
#include <set>

#include "tools/platform-server/RouteContext.h"

namespace platformserver {

namespace {

// The mutex guards logs: the server may run handlers on several threads, so each handler below
// takes it before it touches the array.
struct LogStore {
    std::mutex mutex;
    nlohmann::json logs = nlohmann::json::array();
};

// Accepts strings, and arrays and objects built from them at any depth; numbers, booleans and null
// are refused. So {"count": "3"} passes and {"count": 3} does not, while an empty array or object
// passes.
bool validValue(const nlohmann::json& value) {
    if (value.is_string()) return true;
    if (value.is_array()) {
        for (const auto& element : value)
            if (!validValue(element)) return false;
        return true;
    }
    if (value.is_object()) {
        for (const auto& [key, element] : value.items())
            if (!validValue(element)) return false;
        return true;
    }
    return false;
}

// Gives the text of the first problem found, or nullopt for a good entry. The order matters: the
// type checks come first, so that reading level as a string further down can't throw.
std::optional<std::string> invalidEntry(const nlohmann::json& entry) {
    if (!entry.is_object()) return "log is not an object";
    for (const char* key : {"timestamp", "level", "message"})
        if (!entry.contains(key) || !entry[key].is_string()) return std::string("missing or mistyped ") + key;
    static const std::set<std::string> levels{"trace", "debug", "info", "notice", "warning", "error", "critical"};
    if (!levels.contains(entry["level"].get<std::string>())) return "unknown level";
    // validValue alone would let a plain string through, hence the separate test that data is an
    // object.
    if (!entry.contains("data") || !entry["data"].is_object() || !validValue(entry["data"])) return "bad data";
    return std::nullopt;
}

}  // namespace

void registerLogRoutes(RouteContext& ctx) {
    // The handlers outlive this function, so each holds a share of the store.
    auto store = std::make_shared<LogStore>();
    addRpc(ctx, 1, "SaveLogs", RpcAccess::open, [store](RpcCall& call) -> RpcReply {
        if (!call.body.contains("logs") || !call.body["logs"].is_array())
            return rpcError(400, "logs is required");
        // The whole batch is checked before anything is stored: one bad entry leaves the log as it
        // was.
        for (const auto& entry : call.body["logs"])
            if (auto problem = invalidEntry(entry)) return rpcError(400, *problem);
        std::lock_guard lock(store->mutex);
        for (const auto& entry : call.body["logs"]) store->logs.push_back(entry);
        return RpcReply{};
    });
    ctx.http.Get("/_admin/logs", [store](const httplib::Request& req, httplib::Response& res) {
        if (!requireLoopbackCaller(req, res)) return;
        std::lock_guard lock(store->mutex);
        sendJson(res, 200, {{"logs", store->logs}});
    });
    ctx.http.Delete("/_admin/logs", [store](const httplib::Request& req, httplib::Response& res) {
        if (!requireLoopbackCaller(req, res)) return;
        std::lock_guard lock(store->mutex);
        // A fresh empty array, not null, keeps the next GET answering a list.
        store->logs = nlohmann::json::array();
        sendJson(res, 200, nlohmann::json::object());
    });
}

}  // namespace platformserver
