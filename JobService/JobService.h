#pragma once
// The client through which the screens read and change job ads: feed, details, saving and
// dismissing, the saved and applied lists, search with its filter catalogue, company pages,
// applying, external apply links and shortlists. Every operation is a cold publisher delivering
// on the network's response queue; every failure is JobServiceError::unknown. A save or a dismiss
// whose answer was lost (timed out, connection gone) fails with its outcome unknown
// (`JobServiceError::isOutcomeUnknown`), whatever the server holds meanwhile: that try may yet be
// carried out, so its sender keeps it as one that may land late and reads the ad once its tries are
// over. A two-click application whose answer was lost reads the ad back, and succeeds when the
// server holds it. An application is
// one body with one key: every subscription of its publisher, and every later application to the
// ad with the same body, carries that key until the platform answers one, so that the platform
// keeps one application however many sends reached it. A body she changed after a lost answer goes
// with a new key, the replaced one never again; the platform's refusal of an application to an ad
// it holds one to says which body it holds (`isKeptAsFirstSent`, `isAlreadyApplied`). A lost
// answer to an application carrying a message or a letter stays an outcome unknown: no read shows
// that content.
#include <functional>
#include <optional>
#include <string>

#include "JobService/Company.h"
#include "JobService/FastApply.h"
#include "JobService/FeedRecords.h"
#include "JobService/JobAdModel.h"
#include "JobService/JobListRecords.h"
#include "JobService/JobSearchFilters.h"
#include "JobService/JobServiceError.h"
#include "JobService/SearchCriterias.h"
#include "JobService/SearchJobAds.h"
#include "NetworkKit/Network.h"
#include "clients/FileClient/FileClient.h"
#include "models/SharedModels/Shortlist.h"
#include "monitoring/Monitoring.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/UUID.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/Unit.h"

namespace kestrova {

struct JobService {
    template <class T>
    using Publisher = reactive::AnyPublisher<T, JobServiceError>;
    using Token = std::optional<std::string>;

    std::function<Publisher<reactive::Unit>(const foundation::UUID&)> saveJob;
    std::function<Publisher<reactive::Unit>(const foundation::UUID&)> dismissJob;
    std::function<Publisher<JobAdModel>(const foundation::UUID&)> jobDetails;
    std::function<Publisher<SavedJobAds>(const Token&)> listSavedJobs;
    std::function<Publisher<HomeFeed>(const Token&)> getFeed;
    std::function<Publisher<Shortlist>(const foundation::UUID&)> shortlistDetails;
    std::function<Publisher<reactive::Unit>(const foundation::UUID&)> acceptShortlist;
    std::function<Publisher<reactive::Unit>(const foundation::UUID&)> rejectShortlist;
    std::function<Publisher<reactive::Unit>(const foundation::UUID&, const FastApplyFormat&)> fastApply;
    std::function<Publisher<reactive::Unit>(const foundation::UUID&)> twoClicksApply;
    // The target of the link's 302; nothing for any 2xx or a 302 without a usable Location.
    // The URL is handed back as sent: callers open only http and https targets.
    std::function<Publisher<foundation::URL>(const foundation::URL&)> resolveApplyExternalURL;
    std::function<Publisher<AppliedJobsList>(const Token&)> listAppliedJobs;
    std::function<Publisher<SearchJobAds>(const SearchCriterias&, const Token&)> searchJobAds;
    // One value from a cache younger than 2 days; else the cached value (if any) then the fresh one.
    // A cache asked in another language than the network asks in now counts as none.
    std::function<Publisher<JobSearchFilters>()> getJobSearchFilters;
    std::function<reactive::AnyPublisher<reactive::Unit, reactive::Never>()> syncSavedJobads;
    std::function<Publisher<Company>(const foundation::UUID&)> getCompany;
    // Forgets the signed-in student's saved ids and last facets, at once and on any thread;
    // answers to calls begun before are not written back. Called at logout.
    std::function<void()> clearUserData;

    static constexpr const char* searchFilterCacheFilename = "search.filter.cache";

    // Each record has its own saved ids and last facets.
    static JobService live(Network network, Monitoring monitoring, FileClient fileClient);
};

}  // namespace kestrova
