// Config (is this app version current, where is the device) and SavePushToken.
#include <sstream>
#include <vector>

#include "tools/platform-server/RouteContext.h"

namespace platformserver {

namespace {

// Reads numbers from the dotted pieces, so the two versions the Config route compares are ordered
// as numbers: 5.10 comes after 5.9, which a comparison of the strings would reverse. A piece that
// is no number counts as 0 ("5.x.2" gives 5, 0, 2), and short versions are padded to three parts,
// so "5.2" equals "5.2.0". A fourth part is kept and sorts after the same version without it.
std::vector<long> versionParts(const std::string& version) {
    std::vector<long> parts;
    std::stringstream in(version);
    std::string item;
    while (std::getline(in, item, '.')) {
        try {
            parts.push_back(std::stol(item));
        } catch (const std::exception&) {
            parts.push_back(0);
        }
    }
    while (parts.size() < 3) parts.push_back(0);
    return parts;
}

// A body that is not a JSON object also gives false here, since find then returns end().
bool hasString(const nlohmann::json& body, const char* key) {
    auto it = body.find(key);
    return it != body.end() && it->is_string();
}

}  // namespace

void registerConfigRoutes(RouteContext& ctx) {
    PlatformState* state = &ctx.state;
    addRpc(ctx, 1, "Config", RpcAccess::open, [state](RpcCall& call) -> RpcReply {
        if (!hasString(call.body, "app_version")) return rpcError(400, "app_version is required");
        const auto version = versionParts(call.body["app_version"].get<std::string>());
        // Held to the end of the handler, because versions below is a reference into the shared
        // config, not a copy.
        std::lock_guard lock(state->mutex());
        const auto& versions = state->config().at("app_versions");
        std::string status = "VERSION_STATUS_UP_TO_DATE";
        // The minimum is tested first: with minimum 5.2.0 and latest 5.10.0, version 5.1 is below
        // both and must be told to update, while 5.9 only hears of an available update.
        if (version < versionParts(versions.at("minimum").get<std::string>())) {
            status = "VERSION_STATUS_UPDATE_REQUIRED";
        } else if (version < versionParts(versions.at("latest").get<std::string>())) {
            status = "VERSION_STATUS_UPDATE_AVAILABLE";
        }
        nlohmann::json answer = {{"version_status", status}};
        if (auto country = state->config().find("geoip_country_code"); country != state->config().end()) {
            answer["geoip_country_code"] = *country;
        }
        return {200, answer};
    });
    addRpc(ctx, 1, "SavePushToken", RpcAccess::open, [state](RpcCall& call) -> RpcReply {
        if (!hasString(call.body, "token") || !hasString(call.body, "app_version")) {
            return rpcError(400, "token and app_version are required");
        }
        std::lock_guard lock(state->mutex());
        // Each call appends, so a token sent twice is listed twice.
        state->pushTokens().push_back(call.body["token"].get<std::string>());
        return {200, nlohmann::json::object()};
    });
}

}  // namespace platformserver
