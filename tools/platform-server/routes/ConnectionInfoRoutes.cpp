// GetConnectionInfo: the organisations an e-mail address belongs to, with their sign-in style.
#include "tools/platform-server/RouteContext.h"

namespace platformserver {

void registerConnectionInfoRoutes(RouteContext& ctx) {
    PlatformState* state = &ctx.state;
    addRpc(ctx, 1, "GetConnectionInfo", RpcAccess::open, [state](RpcCall& call) -> RpcReply {
        auto email = call.body.find("email");
        if (email == call.body.end() || !email->is_string()) return rpcError(400, "email is required");
        const std::string address = email->get<std::string>();
        const auto at = address.find('@');
        if (at == std::string::npos || at == 0 || at + 1 >= address.size()) return rpcError(400, "invalid email");
        // A domain names the same organisation in any case, as the address names the same account.
        const std::string domain = addressKey(address.substr(at + 1));
        std::lock_guard lock(state->mutex());
        nlohmann::json entries = nlohmann::json::array();
        for (const auto& org : state->organizations()) {
            if (addressKey(org.value("email_domain", "")) != domain) continue;
            nlohmann::json entry = org;
            entry.erase("email_domain");
            entries.push_back(entry);
        }
        if (entries.empty()) {
            if (!state->accountByEmail(address)) return rpcError(404, "unknown email");
            // An account of no listed organisation signs in with its password on the platform's
            // own page: one entry for its address's domain, without single sign-on.
            entries.push_back({{"organization_domain", domain}, {"qz_connect_has_sso", false}});
        }
        return {200, {{"connection_info", entries}}};
    });
}

}  // namespace platformserver
