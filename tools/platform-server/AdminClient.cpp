#include "tools/platform-server/AdminClient.h"

#include <httplib.h>

#include <nlohmann/json.hpp>

namespace platformserver {

std::optional<std::size_t> answeredRequestCount(const std::string& baseURL, const std::string& path) {
    httplib::Client client(baseURL);
    client.set_connection_timeout(5);
    client.set_read_timeout(10);
    const auto response = client.Get("/_admin/requests");
    if (!response || response->status != 200) return std::nullopt;
    const auto log = nlohmann::json::parse(response->body, nullptr, false);
    if (!log.is_array()) return std::nullopt;
    std::size_t count = 0;
    for (const auto& entry : log) {
        // A cut connection is logged with status 0: it was not answered.
        if (entry.value("path", "") == path && entry.value("status", 0) != 0) ++count;
    }
    return count;
}

}  // namespace platformserver
