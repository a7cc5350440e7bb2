/*
 * Decodes the pages of the saved and applied lists and turns their wire ads into the models the
 * screens hold. Decoding accepts absent lists as empty; the separate make step then sets the saved
 * flag by the kind of list and leaves the recommendation out. The page token passes through
 * unchanged.
 */
#include "JobService/JobListRecords.h"

#include "platform/coding/Decoder.h"

namespace kestrova {

ListSavedJobAdsResponse ListSavedJobAdsResponse::decode(const coding::Decoder& decoder) {
    auto c = decoder.container();
    auto ads = c.decodeIfPresent<std::vector<JobAd>>("jobAds").value_or(std::vector<JobAd>{});
    return ListSavedJobAdsResponse{std::move(ads), c.decodeIfPresent<std::string>("nextPageToken")};
}

SavedJobAds SavedJobAds::make(const ListSavedJobAdsResponse& response) {
    SavedJobAds page;
    for (const auto& ad : response.jobAds) page.jobAds.push_back(JobAdModel::make(ad, true, std::nullopt));
    page.nextPageToken = response.nextPageToken;
    return page;
}

// Repeated ids collapse and their order is lost: a, b, a gives two entries. Unlike the lists of
// the pages, this key is required, so its absence fails instead of passing for "nothing saved".
SavedJobAdsId SavedJobAdsId::decode(const coding::Decoder& decoder) {
    auto ids = decoder.container().decode<std::vector<foundation::UUID>>("jobAdsId");
    return SavedJobAdsId{std::set<foundation::UUID>(ids.begin(), ids.end())};
}

ListAppliedJobAdsResponse ListAppliedJobAdsResponse::decode(const coding::Decoder& decoder) {
    auto c = decoder.container();
    auto ads = c.decodeIfPresent<std::vector<JobAd>>("jobAds").value_or(std::vector<JobAd>{});
    auto shortlists = c.decodeIfPresent<std::vector<Shortlist>>("shortlists").value_or(std::vector<Shortlist>{});
    return ListAppliedJobAdsResponse{std::move(ads), std::move(shortlists),
                                     c.decodeIfPresent<std::string>("nextPageToken")};
}

// The payload is one of two types, so once the first test fails the second access matches. The
// reference points into this wrapper and must not outlive it.
const foundation::UUID& AppliedJobsList::JobWrapper::id() const {
    if (const auto* ad = std::get_if<JobAdModel>(&payload_)) return ad->id;
    return std::get<Shortlist>(payload_).id;
}

std::optional<JobAdModel> AppliedJobsList::JobWrapper::jobAd() const {
    if (const auto* ad = std::get_if<JobAdModel>(&payload_)) return *ad;
    return std::nullopt;
}

std::optional<Shortlist> AppliedJobsList::JobWrapper::shortlist() const {
    if (const auto* s = std::get_if<Shortlist>(&payload_)) return *s;
    return std::nullopt;
}

// Two ads and one shortlist give three wrappers, the shortlist last. Ids are not compared, so
// duplicates stay.
AppliedJobsList AppliedJobsList::make(const ListAppliedJobAdsResponse& response) {
    AppliedJobsList list;
    for (const auto& ad : response.jobAds) list.jobs.push_back(JobWrapper::jobAd(JobAdModel::make(ad, false, std::nullopt)));
    for (const auto& s : response.shortlists) list.jobs.push_back(JobWrapper::shortlist(s));
    list.nextPageToken = response.nextPageToken;
    return list;
}

}  // namespace kestrova
