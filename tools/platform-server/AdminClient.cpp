/*
 * Each function opens its own HTTP client on the given base URL, sends one request to an admin
 * route and turns the answer into a value, so nothing is shared between calls. The three reading
 * functions give nullopt alike for no response, a status other than 200 or a body of the wrong
 * shape. Arming a fault instead tells a refusal from silence and puts the reason into words.
 * Bodies are parsed with exceptions off: malformed JSON becomes a discarded value, which the shape
 * checks then turn away.
 */
#include "tools/platform-server/AdminClient.h"

#include <cmath>

#include <httplib.h>

#include <nlohmann/json.hpp>

namespace platformserver {

namespace {
constexpr int kConnectionTimeout = 5;
constexpr int kReadTimeout = 10;  // seconds
}  // namespace

std::optional<std::size_t> answeredRequestCount(const std::string& baseURL, const std::string& path) {
    httplib::Client client(baseURL);
    client.set_connection_timeout(kConnectionTimeout);
    client.set_read_timeout(kReadTimeout);
    // Passing the path as a parameter lets httplib encode it, so a character such as & in it
    // cannot split the query.
    const auto response = client.Get("/_admin/answered", httplib::Params{{"path", path}}, httplib::Headers{});
    if (!response || response->status != 200) return std::nullopt;
    const auto answer = nlohmann::json::parse(response->body, nullptr, false);
    // The key is looked up before it is read because operator[] on a const object requires it to
    // exist. A negative or fractional count is not an unsigned number, so it gives nullopt instead
    // of being converted.
    if (!answer.is_object() || !answer.contains("answered") || !answer["answered"].is_number_unsigned())
        return std::nullopt;
    return answer["answered"].get<std::size_t>();
}

std::optional<bool> loggedRequestWithBody(const std::string& baseURL, const std::string& path, const std::string& text) {
    httplib::Client client(baseURL);
    client.set_connection_timeout(kConnectionTimeout);
    client.set_read_timeout(kReadTimeout);
    const auto response = client.Get("/_admin/requests");
    if (!response || response->status != 200) return std::nullopt;
    const auto logged = nlohmann::json::parse(response->body, nullptr, false);
    if (!logged.is_array()) return std::nullopt;
    for (const auto& entry : logged) {
        if (!entry.is_object() || entry.value("path", "") != path) continue;
        // This is a plain substring search over the body as logged: an empty text matches the
        // first entry with the right path.
        if (entry.value("body", "").find(text) != std::string::npos) return true;
    }
    return false;
}

std::optional<std::vector<ServedRoute>> servedRoutes(const std::string& baseURL) {
    httplib::Client client(baseURL);
    client.set_connection_timeout(kConnectionTimeout);
    client.set_read_timeout(kReadTimeout);
    const auto response = client.Get("/_admin/routes");
    if (!response || response->status != 200) return std::nullopt;
    const auto answer = nlohmann::json::parse(response->body, nullptr, false);
    if (!answer.is_object() || !answer.contains("routes") || !answer["routes"].is_array()) return std::nullopt;
    std::vector<ServedRoute> routes;
    for (const auto& route : answer["routes"]) {
        // One unreadable entry fails the whole list, so a caller never takes a shortened list for
        // the complete one.
        if (!route.is_object() || !route.contains("method") || !route["method"].is_string() ||
            !route.contains("pattern") || !route["pattern"].is_string())
            return std::nullopt;
        routes.push_back({route["method"].get<std::string>(), route["pattern"].get<std::string>()});
    }
    return routes;
}

AdminOutcome armFault(const std::string& baseURL, const std::string& path, int status, int count) {
    return armFault(baseURL, path, FaultToArm{.status = status, .count = count});
}

AdminOutcome armFault(const std::string& baseURL, const std::string& path, const FaultToArm& armed) {
    httplib::Client client(baseURL);
    client.set_connection_timeout(kConnectionTimeout);
    client.set_read_timeout(kReadTimeout);
    nlohmann::json fault{{"path", path}, {"count", armed.count}};
    // The path and count go with every kind; each case adds only the fields that its own kind
    // needs.
    switch (armed.kind) {
        case FaultToArm::Kind::status:
            fault["status"] = armed.status;
            fault["body"] = "{}";
            break;
        case FaultToArm::Kind::cut: fault["cut"] = true; break;
        case FaultToArm::Kind::actAfterCut:
            fault["act_after_cut"] = true;
            // Seconds become whole milliseconds, rounded to the nearest: 1.5 is sent as 1500.
            fault["delay_ms"] = static_cast<long long>(std::llround(armed.delaySeconds * 1000));
            break;
    }
    const auto response = client.Post("/_admin/faults", fault.dump(), "application/json");
    if (!response) {
        const auto error = response.error();
        if (error == httplib::Error::Connection || error == httplib::Error::ConnectionTimeout)
            return {AdminOutcome::Kind::unanswered, "cannot connect to " + baseURL};
        // httplib reports a read time-out and a connection closed early as the same error, so the
        // text names both.
        if (error == httplib::Error::Read) {
            return {AdminOutcome::Kind::unanswered,
                    "no answer within " + std::to_string(kReadTimeout) + " seconds (or the connection closed first)"};
        }
        return {AdminOutcome::Kind::unanswered, httplib::to_string(error)};
    }
    if (response->status == 200) return {};
    const auto answer = nlohmann::json::parse(response->body, nullptr, false);
    // A 400 whose JSON has the error "bad path" gives "400 bad path"; without a readable error the
    // detail is just "400".
    std::string said = std::to_string(response->status);
    if (answer.is_object() && answer.contains("error") && answer["error"].is_string())
        said += " " + answer["error"].get<std::string>();
    return {AdminOutcome::Kind::refused, said};
}

}  // namespace platformserver
