// Job ad methods of the gateway. Every one needs the web session.
#include "tools/platform-server/RouteContext.h"

namespace platformserver {

void registerJobRoutes(RouteContext& ctx) {
    PlatformState* state = &ctx.state;
    addRpc(ctx, 1, "ListSavedActiveJobAdsIds", RpcAccess::session, [state](RpcCall& call) -> RpcReply {
        std::lock_guard lock(state->mutex());
        Account* account = state->accountById(*call.accountId);
        nlohmann::json ids = account ? account->data.value("saved_job_ad_ids", nlohmann::json::array())
                                     : nlohmann::json::array();
        return {200, {{"job_ads_id", ids}}};
    });
}

}  // namespace platformserver
