#pragma once
// What a route group receives when it registers: the listener, the shared data, and the
// helpers every group answers with. Each group lives in routes/ and is added by one call in
// PlatformServer.cpp.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "tools/platform-server/IdempotentCalls.h"
#include "tools/platform-server/PlatformState.h"

namespace platformserver {

class FaultInjector;
class RequestLog;

inline constexpr const char* kJsonpbMediaType = "application/vnd.kestrova.v1+jsonpb";
inline constexpr const char* kJsonMediaType = "application/json";
inline constexpr const char* kSessionCookie = "_kestrova_session";

// The listener. It keeps the pattern of each route it is given, so that a fault is armed only on
// a path some route serves, and a person can ask which paths those are (GET /_admin/routes).
class RoutedServer : public httplib::Server {
public:
    struct Route {
        std::string method;
        std::string pattern;  // a regular expression matched against the whole path
    };

    template <class Handler>
    RoutedServer& Get(const std::string& pattern, Handler handler) {
        note("GET", pattern);
        httplib::Server::Get(pattern, std::move(handler));
        return *this;
    }
    template <class Handler>
    RoutedServer& Post(const std::string& pattern, Handler handler) {
        note("POST", pattern);
        httplib::Server::Post(pattern, std::move(handler));
        return *this;
    }
    template <class Handler>
    RoutedServer& Put(const std::string& pattern, Handler handler) {
        note("PUT", pattern);
        httplib::Server::Put(pattern, std::move(handler));
        return *this;
    }
    template <class Handler>
    RoutedServer& Patch(const std::string& pattern, Handler handler) {
        note("PATCH", pattern);
        httplib::Server::Patch(pattern, std::move(handler));
        return *this;
    }
    template <class Handler>
    RoutedServer& Delete(const std::string& pattern, Handler handler) {
        note("DELETE", pattern);
        httplib::Server::Delete(pattern, std::move(handler));
        return *this;
    }

    // The routes of the platform's own paths (the admin and reserved ones left out), in the order
    // they were given. Complete once the server is configured; read-only after.
    const std::vector<Route>& servedRoutes() const { return routes_; }
    // Whether a route of the platform's own serves `path` (a path alone, without its query).
    bool serves(const std::string& path) const;

private:
    void note(const char* method, const std::string& pattern) {
        if (pattern.rfind("/_", 0) != 0) routes_.push_back({method, pattern});
    }
    std::vector<Route> routes_;
};

struct RouteContext {
    RoutedServer& http;
    PlatformState& state;
    FaultInjector& faults;
    RequestLog& log;
    std::function<std::size_t()> connectionsAccepted;
    // The answers of gateway calls that carried an Idempotency-Key.
    std::shared_ptr<IdempotentCalls> idempotentCalls;
    // Runs just before a gateway method's handler acts on a call (the call's key, if any, claimed),
    // or answers a repeat of a keyed call as the first: a fault that acts late cuts the call's
    // connection and holds it here. False when the server stops first: the call is not acted on.
    // Unset: every call is acted on at once.
    std::function<bool(const httplib::Request&, httplib::Response&)> beforeActing;
};

// The request header that makes a gateway call a repeat of the first one sent with the same value.
inline constexpr const char* kIdempotencyKeyHeader = "Idempotency-Key";
// The keys of the earlier calls a call replaces (comma-separated): calls whose answer the client
// never heard, with a body it has since changed and will not send again. A refusal that the state
// one of them left explains names that one (see SignUp).
inline constexpr const char* kReplacesIdempotencyKeyHeader = "Replaces-Idempotency-Key";

// The JSON object of a request body; form-encoded bodies are read as an object of texts.
// Gives nothing for a body that is neither.
std::optional<nlohmann::json> readObjectBody(const httplib::Request& req);
// The JSON object of an admin or test control's body, whatever its Content-Type says: a person's
// `curl -d '{...}'` sends JSON as a form. An empty body is an empty object. Otherwise answers 400
// naming the content type it came with, and gives nothing.
std::optional<nlohmann::json> readAdminBody(const httplib::Request& req, httplib::Response& res);
void sendJson(httplib::Response& res, int status, const nlohmann::json& body,
              const std::string& contentType = kJsonMediaType);
// The value of one cookie of the request's Cookie header.
std::optional<std::string> requestCookie(const httplib::Request& req, const std::string& name);
bool isLoopback(const std::string& address);
// Read-back paths answer only callers on this machine; others get 403 and false.
bool requireLoopbackCaller(const httplib::Request& req, httplib::Response& res);
// Standard Base64 with padding; nothing for text that is not.
std::optional<std::vector<unsigned char>> base64Decode(const std::string& text);
// The text with its ASCII letters in lower case, for identifiers and keys (ids, e-mail addresses,
// country codes); what a person searches for is compared through TextSearch.
std::string asciiLower(std::string text);
// The body's string member `key`; empty when it is missing or not a string.
std::string stringField(const nlohmann::json& body, const char* key);
// A UUID in its 36-character text form (8-4-4-4-12 hex digits).
bool isUuid(const std::string& text);
// A protobuf Timestamp as the JSON mapping of the wire records gives it.
nlohmann::json protoTimestamp(std::int64_t seconds);

// Mobile RPC methods on the gateway: POST "/kestrova.mobile.vN/MobileService/<Method>" with a
// snake_case JSON body. Answers in the jsonpb media type when the caller's Accept asks for it,
// plain JSON otherwise.
enum class RpcAccess { open, session };
struct RpcCall {
    const httplib::Request& request;
    nlohmann::json body;
    std::optional<std::string> accountId;  // set for calls that carried a valid web session
};
struct RpcReply {
    int status = 200;
    nlohmann::json body = nlohmann::json::object();
};
using RpcHandler = std::function<RpcReply(RpcCall&)>;
// The name IdempotentCalls knows a gateway call by: its caller's scope, its path and `key`.
std::string idempotentCallName(const RpcCall& call, const std::string& key);
// The keys a call names in its Replaces-Idempotency-Key header, spaces around each left out.
std::vector<std::string> replacedIdempotencyKeys(const httplib::Request& request);
void addRpc(RouteContext& ctx, int version, const std::string& method, RpcAccess access, RpcHandler handler);
// The gRPC-style error body the gateway answers refused calls with.
RpcReply rpcError(int status, const std::string& message);

// Route groups.
void registerOAuthRoutes(RouteContext& ctx);
void registerAuthorizeRoutes(RouteContext& ctx);
void registerWebSessionRoutes(RouteContext& ctx);
void registerConfigRoutes(RouteContext& ctx);
void registerConnectionInfoRoutes(RouteContext& ctx);
void registerJobRoutes(RouteContext& ctx);
void registerProfileRoutes(RouteContext& ctx);
void registerAdminRoutes(RouteContext& ctx);
void registerTrackingRoutes(RouteContext& ctx);
void registerLogRoutes(RouteContext& ctx);
void registerAccountRoutes(RouteContext& ctx);
void registerEventRoutes(RouteContext& ctx);
void registerPlaceRoutes(RouteContext& ctx);
void registerCompanySuggestRoutes(RouteContext& ctx);
void registerFeatureFlagRoutes(RouteContext& ctx);
void registerWebSiteRoutes(RouteContext& ctx);
void registerCompanyRoutes(RouteContext& ctx);

}  // namespace platformserver
