#pragma once
// The saved and applied lists, strict page by page, and the ids of every saved active ad.
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "JobService/JobAdModel.h"
#include "models/SharedModels/JobAd.h"
#include "models/SharedModels/Shortlist.h"

namespace kestrova {

struct ListSavedJobAdsResponse {
    std::vector<JobAd> jobAds;
    std::optional<std::string> nextPageToken;
    static ListSavedJobAdsResponse decode(const coding::Decoder& decoder);
};

struct SavedJobAds {
    std::vector<JobAdModel> jobAds;
    std::optional<std::string> nextPageToken;
    // Every ad marked saved, whatever the service's saved set holds.
    static SavedJobAds make(const ListSavedJobAdsResponse& response);
};

struct SavedJobAdsId {
    std::set<foundation::UUID> jobAdsId;
    static SavedJobAdsId decode(const coding::Decoder& decoder);
};

struct ListAppliedJobAdsResponse {
    std::vector<JobAd> jobAds;
    std::vector<Shortlist> shortlists;
    std::optional<std::string> nextPageToken;
    static ListAppliedJobAdsResponse decode(const coding::Decoder& decoder);
};

struct AppliedJobsList {
    class JobWrapper {
    public:
        static JobWrapper jobAd(JobAdModel model) { return JobWrapper(std::move(model)); }
        static JobWrapper shortlist(Shortlist shortlist) { return JobWrapper(std::move(shortlist)); }

        const foundation::UUID& id() const;
        std::optional<JobAdModel> jobAd() const;
        std::optional<Shortlist> shortlist() const;

    private:
        explicit JobWrapper(std::variant<JobAdModel, Shortlist> payload) : payload_(std::move(payload)) {}
        std::variant<JobAdModel, Shortlist> payload_;
    };

    std::vector<JobWrapper> jobs;
    std::optional<std::string> nextPageToken;

    // All ads of the page (unsaved), then all its shortlists, each in answer order.
    static AppliedJobsList make(const ListAppliedJobAdsResponse& response);
};

}  // namespace kestrova
