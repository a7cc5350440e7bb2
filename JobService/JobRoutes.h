#pragma once
// The job service's calls: one route per remote method of the mobile gateway, and the small
// bodies only these routes send.
#include <cstdint>
#include <optional>
#include <string>

#include "JobService/Company.h"
#include "JobService/FastApply.h"
#include "JobService/SearchCriterias.h"
#include "NetworkKit/Route.h"
#include "platform/coding/Codable.h"
#include "platform/foundation/UUID.h"

namespace kestrova {

struct JobAdForm {
    foundation::UUID jobAdId;
    void encode(coding::Encoder& encoder) const;
};

struct ShortlistForm {
    foundation::UUID shortlistId;
    void encode(coding::Encoder& encoder) const;
};

struct ListJodAdForm {
    std::int64_t pageSize = 10;
    std::optional<std::string> pageToken;
    void encode(coding::Encoder& encoder) const;
};

namespace job_routes {

inline constexpr std::int64_t kPageSize = 10;

// "/kestrova.mobile.v<version>/MobileService/<method>"
std::string rpcPath(int version, const std::string& method);

Route saveJobAd(const foundation::UUID& jobAdId);
Route dismissJobAd(const foundation::UUID& jobAdId);
Route getJobAd(const foundation::UUID& jobAdId);
Route listSavedJobAds(const std::optional<std::string>& pageToken);
Route getAdFeed(const std::optional<std::string>& pageToken);
Route getShortlist(const foundation::UUID& shortlistId);
Route acceptShortlist(const foundation::UUID& shortlistId);
Route rejectShortlist(const foundation::UUID& shortlistId);
Route fastApply(const FastApplyForm& form);
Route listAppliedPosts(const std::optional<std::string>& pageToken);
Route searchJobAd(const SearchJobAdsForm& form);
Route getJobSearchFilters();
Route listSavedActiveJobAdsIds();
Route getCompany(const foundation::UUID& companyId);
// A plain GET of the link itself; a redirect is handed back instead of followed.
Route externalApplyLink(const foundation::URL& url);

}  // namespace job_routes
}  // namespace kestrova
