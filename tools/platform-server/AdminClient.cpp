#include "tools/platform-server/AdminClient.h"

#include <httplib.h>

#include <nlohmann/json.hpp>

namespace platformserver {

std::optional<std::size_t> answeredRequestCount(const std::string& baseURL, const std::string& path) {
    httplib::Client client(baseURL);
    client.set_connection_timeout(5);
    client.set_read_timeout(10);
    const auto response = client.Get("/_admin/answered", httplib::Params{{"path", path}}, httplib::Headers{});
    if (!response || response->status != 200) return std::nullopt;
    const auto answer = nlohmann::json::parse(response->body, nullptr, false);
    if (!answer.is_object() || !answer.contains("answered") || !answer["answered"].is_number_unsigned())
        return std::nullopt;
    return answer["answered"].get<std::size_t>();
}

std::optional<bool> loggedRequestWithBody(const std::string& baseURL, const std::string& path, const std::string& text) {
    httplib::Client client(baseURL);
    client.set_connection_timeout(5);
    client.set_read_timeout(10);
    const auto response = client.Get("/_admin/requests");
    if (!response || response->status != 200) return std::nullopt;
    const auto logged = nlohmann::json::parse(response->body, nullptr, false);
    if (!logged.is_array()) return std::nullopt;
    for (const auto& entry : logged) {
        if (!entry.is_object() || entry.value("path", "") != path) continue;
        if (entry.value("body", "").find(text) != std::string::npos) return true;
    }
    return false;
}

bool armFault(const std::string& baseURL, const std::string& path, int status, int count) {
    httplib::Client client(baseURL);
    client.set_connection_timeout(5);
    client.set_read_timeout(10);
    const nlohmann::json fault{{"path", path}, {"status", status}, {"count", count}, {"body", "{}"}};
    const auto response = client.Post("/_admin/faults", fault.dump(), "application/json");
    return response && response->status == 200;
}

}  // namespace platformserver
