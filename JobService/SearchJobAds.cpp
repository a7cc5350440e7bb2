/*
 * Decodes one page of search results. A missing total counts as zero, while a missing page token
 * or missing facets stay empty, so callers can tell that they were absent.
 */
#include "JobService/SearchJobAds.h"

#include "models/SharedModels/Safe.h"
#include "platform/coding/Decoder.h"

namespace kestrova {

SearchJobAdsResponse SearchJobAdsResponse::decode(const coding::Decoder& decoder) {
    auto c = decoder.container();
    SearchJobAdsResponse r;
    r.jobAds = decodeSafeListIfPresent<JobAd>(c, "jobAds");
    r.nextPageToken = c.decodeIfPresent<std::string>("nextPageToken");
    r.totalSize = c.decodeIfPresent<std::int64_t>("totalSize").value_or(0);
    r.facets = c.decodeIfPresent<Facets>("facets");
    return r;
}

}  // namespace kestrova
