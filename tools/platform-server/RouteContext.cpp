/*
 * Holds what the route groups share: reading bodies and cookies, sending JSON, checking callers
 * and values, and registering RPC methods. A call registered through addRpc has its body read and
 * its session looked up under the state's lock, then passes the access checks and goes to actOnce.
 * That runs the handler, or answers a repeated idempotency key with the reply kept for it. Errors
 * found on the way take the form rpcError gives them, and the reply leaves through sendJson.
 */
#include "tools/platform-server/RouteContext.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <regex>

namespace platformserver {

std::optional<nlohmann::json> readObjectBody(const httplib::Request& req) {
    const std::string type = req.get_header_value("Content-Type");
    // Matches the start only, so a charset parameter after the type does no harm. Form values all
    // become strings, and the last one wins when a name repeats.
    if (type.rfind("application/x-www-form-urlencoded", 0) == 0) {
        httplib::Params params;
        httplib::detail::parse_query_text(req.body, params);
        nlohmann::json object = nlohmann::json::object();
        for (const auto& [k, v] : params) object[k] = v;
        return object;
    }
    // Any other content type is tried as JSON. Arrays and bare values are refused like broken
    // text, so callers can count on an object.
    auto parsed = nlohmann::json::parse(req.body, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) return std::nullopt;
    return parsed;
}

// A blank body counts as an empty object. When this returns nothing, the 400 answer is already in
// res and the caller only has to return.
std::optional<nlohmann::json> readAdminBody(const httplib::Request& req, httplib::Response& res) {
    if (req.body.find_first_not_of(" \t\r\n") == std::string::npos) return nlohmann::json::object();
    auto parsed = nlohmann::json::parse(req.body, nullptr, false);
    if (!parsed.is_discarded() && parsed.is_object()) return parsed;
    const std::string type = req.get_header_value("Content-Type");
    sendJson(res, 400, {{"error", "expected a JSON object as the body (it came as " +
                                      (type.empty() ? std::string("no content type") : type) + ")"}});
    return std::nullopt;
}

void sendJson(httplib::Response& res, int status, const nlohmann::json& body, const std::string& contentType) {
    res.status = status;
    res.set_content(body.dump(), contentType.c_str());
}

std::optional<std::string> requestCookie(const httplib::Request& req, const std::string& name) {
    const auto count = req.get_header_value_count("Cookie");
    for (std::size_t i = 0; i < count; ++i) {
        const std::string header = req.get_header_value("Cookie", i);
        std::size_t pos = 0;
        while (pos < header.size()) {
            std::size_t end = header.find(';', pos);
            if (end == std::string::npos) end = header.size();
            std::string pair = header.substr(pos, end - pos);
            // Pairs are usually parted by "; ", so the space before a name is dropped: "a=1; b=2"
            // gives "a=1" and "b=2".
            const auto first = pair.find_first_not_of(' ');
            pair = first == std::string::npos ? "" : pair.substr(first);
            const auto eq = pair.find('=');
            // Splits at the first "=", so a value may contain more of them: "k=ab==" gives "ab==".
            // The first cookie of that name wins.
            if (eq != std::string::npos && pair.substr(0, eq) == name) return pair.substr(eq + 1);
            pos = end + 1;
        }
    }
    return std::nullopt;
}

bool RoutedServer::serves(const std::string& path) const {
    // Paths that start with "/_" are reported as not served, even when a route matches them.
    if (path.empty() || path.rfind("/_", 0) == 0) return false;
    return std::any_of(routes_.begin(), routes_.end(),
                       [&](const Route& route) { return std::regex_match(path, std::regex(route.pattern)); });
}

bool isLoopback(const std::string& address) {
    in_addr v4{};
    if (::inet_pton(AF_INET, address.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    return address == "::1" || address == "::ffff:127.0.0.1";
}

// On false the 403 is already written, so the caller returns without touching res.
bool requireLoopbackCaller(const httplib::Request& req, httplib::Response& res) {
    if (isLoopback(req.remote_addr)) return true;
    sendJson(res, 403, {{"error", "forbidden"}});
    return false;
}

std::string asciiLower(std::string text) {
    // tolower is undefined for negative values, which a plain char above 0x7f can be, hence the
    // cast to unsigned char.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A missing key and a value that is not a string both give "", so a caller cannot tell them from
// an empty string.
std::string stringField(const nlohmann::json& body, const char* key) {
    auto it = body.find(key);
    return it != body.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Checks the shape only, groups of 8-4-4-4-12 hex digits in either case, not the version or
// variant digits.
bool isUuid(const std::string& text) {
    if (text.size() != 36) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
    }
    return true;
}

nlohmann::json protoTimestamp(std::int64_t seconds) { return {{"seconds", seconds}, {"nanos", 0}}; }

// Strict decoding: the length must be a multiple of 4, and line breaks or the URL-safe alphabet
// are refused. Empty text gives an empty result, not a failure.
std::optional<std::vector<unsigned char>> base64Decode(const std::string& text) {
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    if (text.size() % 4 != 0) return std::nullopt;
    std::vector<unsigned char> out;
    std::uint32_t buffer = 0;
    int bits = 0;
    std::size_t padding = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '=') {
            // "=" may stand only in the last two places, and the check further down refuses a
            // letter after it, as in "AA=A".
            if (i + 2 < text.size()) return std::nullopt;
            ++padding;
            continue;
        }
        if (padding > 0) return std::nullopt;
        const auto index = alphabet.find(c);
        if (index == std::string::npos) return std::nullopt;
        buffer = (buffer << 6) | static_cast<std::uint32_t>(index);
        bits += 6;
        // At most 12 bits are waiting at a time, so older ones shifted out of the buffer are not
        // missed. For "TWE=", 19 and 22 make 12 bits and give 77, with 4 left; 4 makes 10 and
        // gives 97; the last 2 bits are dropped.
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<unsigned char>((buffer >> bits) & 0xff));
        }
    }
    return out;
}

namespace {

bool acceptsJsonpb(const httplib::Request& req) {
    return req.get_header_value("Accept").find(kJsonpbMediaType) != std::string::npos;
}

// Handles the call, unless it repeats one with the same key (answered as the first, or refused
// when its body is not the first's): a refusal before this point (a body that is not JSON, no
// session) is not kept, so a repeat after a refresh of the session is handled.
// A call without a session is known by its client (a sign-up's connect_key).
RpcReply actOnce(RouteContext& ctx, RpcCall& call, httplib::Response& res, const RpcHandler& handler) {
    const std::string key = call.request.get_header_value(kIdempotencyKeyHeader);
    const auto act = [&](RpcReply& reply) {
        if (ctx.beforeActing && !ctx.beforeActing(call.request, res)) return false;
        reply = handler(call);
        return true;
    };
    RpcReply reply;
    // Without a key nothing is claimed or kept, so each send is handled anew.
    if (key.empty()) {
        act(reply);
        return reply;
    }
    const std::string name = idempotentCallName(call, key);
    auto& calls = *ctx.idempotentCalls;
    // An empty result means this call now holds the name, and each way out below has to end that
    // with finish or abandon.
    if (auto earlier = calls.claim(name, call.body)) {
        // A repeat answered as the first is a call all the same: one armed to act late loses its
        // answer too, or a client whose every try was meant to be cut off hears the second.
        if (ctx.beforeActing && !ctx.beforeActing(call.request, res)) return {};
        return {earlier->status, earlier->body};
    }
    try {
        if (!act(reply)) {
            calls.abandon(name);
            return reply;
        }
    } catch (...) {
        // Gives the name up before passing the exception on, so that a repeat can be handled
        // instead of finding a claim nobody will finish.
        calls.abandon(name);
        throw;
    }
    calls.finish(name, {reply.status, reply.body});
    return reply;
}

}  // namespace

// The account or client and the path are part of the name, so equal keys from two accounts, or for
// two methods, do not meet.
std::string idempotentCallName(const RpcCall& call, const std::string& key) {
    const std::string scope =
        call.accountId ? "account " + *call.accountId : "client " + stringField(call.body, "connect_key");
    return scope + " " + call.request.path + " " + key;
}

std::vector<std::string> replacedIdempotencyKeys(const httplib::Request& request) {
    std::vector<std::string> keys;
    std::string key;
    // The added comma closes the last key, so no extra step is needed after the loop. "a, b" gives
    // "a" and "b"; spaces and empty items are dropped.
    for (const char c : request.get_header_value(kReplacesIdempotencyKeyHeader) + ",") {
        if (c != ',') {
            if (c != ' ') key += c;
            continue;
        }
        if (!key.empty()) keys.push_back(std::move(key));
        key.clear();
    }
    return keys;
}

// Pairs the HTTP status with the matching gRPC code in the body; a status not listed, such as 500,
// keeps code 2.
RpcReply rpcError(int status, const std::string& message) {
    int code = 2;  // unknown
    switch (status) {
    case 400: code = 3; break;
    case 401: code = 16; break;
    case 403: code = 7; break;
    case 404: code = 5; break;
    case 409: code = 6; break;
    case 422: code = 3; break;
    default: break;
    }
    return {status, {{"code", code}, {"message", message}, {"details", nlohmann::json::array()}}};
}

// The route keeps pointers to ctx and its state, so both must outlive the HTTP server's use of it.
void addRpc(RouteContext& ctx, int version, const std::string& method, RpcAccess access, RpcHandler handler) {
    const std::string path = "/kestrova.mobile.v" + std::to_string(version) + "/MobileService/" + method;
    PlatformState* state = &ctx.state;
    RouteContext* context = &ctx;
    ctx.http.Post(path, [state, context, access, handler](const httplib::Request& req, httplib::Response& res) {
        RpcReply reply;
        auto body = req.body.empty() ? std::optional<nlohmann::json>(nlohmann::json::object()) : readObjectBody(req);
        std::optional<std::string> account;
        bool accountGone = false;
        if (auto cookie = requestCookie(req, kSessionCookie)) {
            // Held for the look-ups only. The mutex is not recursive, so a handler that takes it
            // would deadlock if it were still locked here.
            std::lock_guard lock(state->mutex());
            // A deletion moves the account's sessions aside, so a live session always names an account.
            account = state->accountForSession(*cookie);
            accountGone = !account && state->isSessionOfDeletedAccount(*cookie);
        }
        // A bad body is reported before a missing session. Methods with other access skip both
        // session checks, and their handler still gets the account when the cookie names one.
        if (!body) {
            reply = rpcError(400, "invalid JSON body");
        } else if (access == RpcAccess::session && accountGone) {
            // The session of an account that was deleted: its calls find nothing, rather than an
            // expired session to refresh. So a deletion sent again after its answer was lost, or a
            // read of the profile after it, learns the account is gone.
            reply = rpcError(404, "account not found");
        } else if (access == RpcAccess::session && !account) {
            reply = rpcError(401, "unauthenticated");
        } else {
            RpcCall call{req, std::move(*body), account};
            reply = actOnce(*context, call, res, handler);
        }
        const bool ok = reply.status >= 200 && reply.status < 300;
        // The jsonpb type is used only for a success the client asked for it on; errors go out as
        // plain JSON.
        sendJson(res, reply.status, reply.body, ok && acceptsJsonpb(req) ? kJsonpbMediaType : kJsonMediaType);
    });
}

}  // namespace platformserver
