#include "JobService/JobService.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <tuple>

#include "JobService/GetJobSearchFiltersResponse.h"
#include "JobService/JobRoutes.h"
#include "NetworkKit/ConnectionFailure.h"
#include "monitoring/ServiceReporter.h"
#include "platform/foundation/Date.h"
#include "platform/reactive/Deferred.h"
#include "platform/reactive/Empty.h"
#include "platform/reactive/Fail.h"
#include "platform/reactive/Just.h"

namespace kestrova {

namespace {

using reactive::AnyPublisher;
using reactive::Unit;
template <class T>
using Publisher = JobService::Publisher<T>;

// Answers arrive on the concurrent response queue, so every read and write takes the lock.
// The saved ids and the last facets are the signed-in student's: clearing them starts a new
// generation, and an answer to a call begun in an earlier one is not written into the new.
class JobServiceState {
public:
    using Generation = std::uint64_t;

    Generation generation() const {
        std::lock_guard lock(mutex_);
        return generation_;
    }
    bool isSaved(const foundation::UUID& id) const {
        std::lock_guard lock(mutex_);
        return savedJobIds_.contains(id);
    }
    // A change to an ad left: until its answer, and for every read of the ad that left before it
    // ended, no read tells where the ad stands.
    using Mark = std::uint64_t;
    Mark mark() const {
        std::lock_guard lock(mutex_);
        return clock_;
    }
    void changeLeaves(const foundation::UUID& id) {
        std::lock_guard lock(mutex_);
        ++changing_[id];
        changed_[id] = ++clock_;
    }
    // Its answer: `saved` is where the ad stands when the server said so, none when it did not.
    void changeEnds(Generation generation, const foundation::UUID& id, std::optional<bool> saved) {
        std::lock_guard lock(mutex_);
        if (const auto found = changing_.find(id); found != changing_.end() && --found->second == 0) changing_.erase(found);
        changed_[id] = ++clock_;
        if (saved && generation == generation_) setSaved(id, *saved);
    }
    // What a read of the ad that left at `readAt` showed: kept unless a change to the ad is on its
    // way or ended since the read left, which the read may not show.
    void learn(Generation generation, Mark readAt, const foundation::UUID& id, bool saved) {
        std::lock_guard lock(mutex_);
        if (generation != generation_ || changing_.contains(id)) return;
        if (const auto found = changed_.find(id); found != changed_.end() && found->second > readAt) return;
        setSaved(id, saved);
    }
    void replaceSaved(Generation generation, std::set<foundation::UUID> ids) {
        std::lock_guard lock(mutex_);
        if (generation == generation_) savedJobIds_ = std::move(ids);
    }
    void replaceFacets(Generation generation, std::optional<Facets> facets) {
        std::lock_guard lock(mutex_);
        if (generation == generation_) lastFacets_ = std::move(facets);
    }
    // Empty facets stand in before the first search.
    Facets facets() const {
        std::lock_guard lock(mutex_);
        return lastFacets_.value_or(Facets{});
    }
    // The application to the ad whose outcome is open: the key every send of it carries, until one
    // of them gets a definite answer, and the content the key stands for. A new one for a first send.
    struct PendingApplication {
        foundation::UUID key;
        FastApplyForm firstSent;
    };
    PendingApplication application(const foundation::UUID& adId, const FastApplyForm& form) {
        std::lock_guard lock(mutex_);
        return applicationKeys_.try_emplace(adId, PendingApplication{foundation::UUID::random(), form}).first->second;
    }
    // The application sent with `key` got its definite answer: the next one to the ad is new.
    void settleApplication(const foundation::UUID& adId, const foundation::UUID& key) {
        std::lock_guard lock(mutex_);
        if (const auto found = applicationKeys_.find(adId); found != applicationKeys_.end() && found->second.key == key)
            applicationKeys_.erase(found);
    }
    void clear() {
        std::lock_guard lock(mutex_);
        ++generation_;
        savedJobIds_.clear();
        lastFacets_.reset();
        applicationKeys_.clear();
    }

private:
    void setSaved(const foundation::UUID& id, bool saved) {
        if (saved) {
            savedJobIds_.insert(id);
        } else {
            savedJobIds_.erase(id);
        }
    }

    mutable std::mutex mutex_;
    Generation generation_ = 0;
    std::set<foundation::UUID> savedJobIds_;
    Mark clock_ = 0;
    std::map<foundation::UUID, std::size_t> changing_;  // changes on their way, by ad
    std::map<foundation::UUID, Mark> changed_;          // when each ad's last change left or ended
    std::optional<Facets> lastFacets_;
    std::map<foundation::UUID, PendingApplication> applicationKeys_;
};

using Reporter = std::function<JobServiceError(const NetworkError&)>;

// Decoding failures go to monitoring; every failure becomes unknown.
Reporter makeReporter(Monitoring monitoring) {
    const ServiceReporter reporter(std::move(monitoring));
    return [reporter](const NetworkError& error) {
        reporter.notifyDecodingFailure(error);
        return JobServiceError::unknown();
    };
}

// The three detail operations log a decoding failure before reporting it; the entries carry the
// service's name as their source.
Reporter makeLoggingReporter(Monitoring monitoring, std::string message, std::string metadataKey,
                             std::function<std::string(const DecodingFail&)> metadataValue) {
    const ServiceReporter reporter(std::move(monitoring), "[JobService]");
    return [reporter, message, metadataKey, metadataValue](const NetworkError& error) {
        if (const auto* fail = error.decodingFail()) {
            reporter.reportDecodingFailure(error, {message, {{metadataKey, metadataValue(*fail)}}});
        }
        return JobServiceError::unknown();
    };
}

// A change that ends the same however often it is made (a shortlist's answer): a lost answer says
// so, for its sender to make it again.
Publisher<Unit> send(const Network& network, const Route& route, const Reporter& report) {
    return network.apiRequest(route).mapError([report](const NetworkError& error) {
        if (isUnknownOutcome(error)) return JobServiceError::outcomeUnknown();
        return report(error);
    });
}

// A change to one job ad (a save, a dismiss, an application) whose answer never came may have been
// made all the same: before it is reported failed, and the student offered to make it again, the
// ad's state is read back, and the change succeeds when the server holds the state it asked for.
// A read-back that fails or shows another state proves nothing (the server may still be acting on
// it): the change fails with its outcome unknown. A refusal is the server's own answer. `settled`
// runs when the change got a definite outcome: done, or refused.
Publisher<Unit> sendChange(const Network& network, const Route& route, const foundation::UUID& id, Status asked,
                           const Reporter& report, std::function<void()> settled = nullptr) {
    return network.apiRequest(route).catchError([network, id, asked, report](const NetworkError& error) -> Publisher<Unit> {
        // The key's first send, with another body, is what the platform knows the key by: nothing
        // was done, and that first send's outcome is still open. Never taken for done nor refused.
        if (isIdempotencyKeyReused(error)) return reactive::Fail<Unit, JobServiceError>(JobServiceError::outcomeUnknown());
        if (!isUnknownOutcome(error)) return reactive::Fail<Unit, JobServiceError>(report(error));
        return network.apiRequest<GetJobDetailsResponse>(job_routes::getJobAd(id))
            .mapError([](const NetworkError&) { return JobServiceError::outcomeUnknown(); })
            .flatMap([asked](const GetJobDetailsResponse& readBack) -> Publisher<Unit> {
                if (readBack.jobAd.status == asked) return reactive::Just<Unit>(Unit{}).setFailureType<JobServiceError>();
                return reactive::Fail<Unit, JobServiceError>(JobServiceError::outcomeUnknown());
            });
    }).handleEvents({
        // Settled before the caller hears the answer, so that a next send it makes at once is new.
        .receiveOutput = [settled](const Unit&) {
            if (settled) settled();
        },
        .receiveCompletion = [settled](const reactive::Completion<JobServiceError>& completion) {
            if (settled && completion.isFailure() && !completion.error().isOutcomeUnknown()) settled();
        },
    });
}

// An application: every send of it to the ad carries the same key until one is settled, so that a
// send the platform was still handling when the client gave up and a later one are one application.
// One with another content (a corrected message) while the first's outcome is open settles the first
// by sending it again as it was (answered as the first, after it if it is still being handled): an
// application cannot be changed once it landed, so when it did, the corrected one is not sent and
// she is told the first was kept (never that the corrected one is on its way); when the first is
// refused, the corrected one is sent as a new application.
Publisher<Unit> sendApplication(const Network& network, const std::shared_ptr<JobServiceState>& state,
                                const FastApplyForm& form, const foundation::UUID& id, const Reporter& report) {
    return Publisher<Unit>(reactive::Deferred([network, state, form, id, report]() -> Publisher<Unit> {
        const auto pending = state->application(id, form);
        const auto key = pending.key;
        auto first = sendChange(network, job_routes::fastApply(pending.firstSent).carryingIdempotencyKey(key), id, Status::applied,
                                report, [state, id, key] { state->settleApplication(id, key); });
        if (pending.firstSent == form) return first;
        return first
            .flatMap([](const Unit&) { return reactive::Fail<Unit, JobServiceError>(JobServiceError::keptAsFirstSent()); })
            .catchError([network, state, form, id, report](const JobServiceError& error) -> Publisher<Unit> {
                if (error.isOutcomeUnknown() || error.isKeptAsFirstSent()) return reactive::Fail<Unit, JobServiceError>(error);
                return sendApplication(network, state, form, id, report);
            });
    }));
}

// A save or a dismiss of the ad: the saved ids follow its answer, and reads of the ad that cross
// it tell nothing of where it stands.
Publisher<Unit> sendSavedChange(const Network& network, const std::shared_ptr<JobServiceState>& state, const Route& route,
                                const foundation::UUID& id, Status asked, const Reporter& report) {
    return Publisher<Unit>(reactive::Deferred([network, state, route, id, asked, report] {
        const auto generation = state->generation();
        state->changeLeaves(id);
        auto ended = std::make_shared<std::atomic<bool>>(false);
        const auto end = [state, generation, id, ended](std::optional<bool> saved) {
            if (!ended->exchange(true)) state->changeEnds(generation, id, saved);
        };
        return sendChange(network, route, id, asked, report)
            .handleEvents({
                .receiveOutput = [end, asked](const Unit&) { end(asked == Status::saved); },
                .receiveCompletion = [end](const reactive::Completion<JobServiceError>&) { end(std::nullopt); },
                .receiveCancel = [end] { end(std::nullopt); },
            });
    }));
}

// Where a read of the ad shows it stands for the student: saved, or not since she dismissed or
// unsaved it. An application hides whether it is saved, and a saved ad that is archived is none of
// the saved ids the platform lists.
std::optional<bool> savedAsRead(const JobAd& ad) {
    if (ad.status == Status::saved) return ad.isArchived ? std::nullopt : std::optional<bool>(true);
    if (ad.status == Status::dismissed) return false;
    return std::nullopt;
}

}  // namespace

JobService JobService::live(Network network, Monitoring monitoring, FileClient fileClient) {
    auto state = std::make_shared<JobServiceState>();
    const Reporter report = makeReporter(monitoring);
    JobService service;

    service.saveJob = [network, report, state](const foundation::UUID& id) {
        return sendSavedChange(network, state, job_routes::saveJobAd(id), id, Status::saved, report);
    };
    service.dismissJob = [network, report, state](const foundation::UUID& id) {
        return sendSavedChange(network, state, job_routes::dismissJobAd(id), id, Status::dismissed, report);
    };
    service.jobDetails = [network, monitoring, state](const foundation::UUID& id) {
        auto logged = makeLoggingReporter(monitoring, "Decoding failed on job details", "job_id",
                                          [id](const DecodingFail&) { return id.uuidString(); });
        return Publisher<JobAdModel>(reactive::Deferred([network, logged, state, id] {
            // Whoever reads the ad (a link, a read-back, a screen settling an action whose answer was
            // lost), every screen that reads the saved ids learns where it stands.
            return network.apiRequest<GetJobDetailsResponse>(job_routes::getJobAd(id))
                .mapError(logged)
                .map([state, generation = state->generation(), readAt = state->mark()](const GetJobDetailsResponse& r) {
                    if (const auto saved = savedAsRead(r.jobAd)) state->learn(generation, readAt, r.jobAd.id, *saved);
                    return JobAdModel::make(r.jobAd, state->isSaved(r.jobAd.id), std::nullopt);
                });
        }));
    };
    service.listSavedJobs = [network, report](const Token& token) {
        return network.apiRequest<ListSavedJobAdsResponse>(job_routes::listSavedJobAds(token))
            .mapError(report)
            .map([](const ListSavedJobAdsResponse& r) { return SavedJobAds::make(r); });
    };
    service.getFeed = [network, report](const Token& token) {
        return network.apiRequest<GetAdFeedResponse>(job_routes::getAdFeed(token))
            .mapError(report)
            .map([](const GetAdFeedResponse& r) { return HomeFeed::make(r); });
    };
    service.shortlistDetails = [network, monitoring](const foundation::UUID& id) {
        auto logged = makeLoggingReporter(monitoring, "Decoding failed on shortist details", "shortlist_id",
                                          [id](const DecodingFail&) { return id.uuidString(); });
        return network.apiRequest<GetShortlistResponse>(job_routes::getShortlist(id))
            .mapError(logged)
            .map([](const GetShortlistResponse& r) { return r.shortlist; });
    };
    service.acceptShortlist = [network, report](const foundation::UUID& id) {
        return send(network, job_routes::acceptShortlist(id), report);
    };
    service.rejectShortlist = [network, report](const foundation::UUID& id) {
        return send(network, job_routes::rejectShortlist(id), report);
    };
    service.fastApply = [network, report, state](const foundation::UUID& id, const FastApplyFormat& format) {
        return sendApplication(network, state, FastApplyForm::make(id, format), id, report);
    };
    service.twoClicksApply = [network, report, state](const foundation::UUID& id) {
        return sendApplication(network, state, FastApplyForm::twoClicks(id), id, report);
    };
    service.resolveApplyExternalURL = [network](const foundation::URL& url) {
        return network.requestRoute(job_routes::externalApplyLink(url))
            .flatMap([](const Response&) { return AnyPublisher<foundation::URL, NetworkError>(reactive::Empty<foundation::URL, NetworkError>()); })
            .catchError([](const NetworkError& error) -> Publisher<foundation::URL> {
                const Response* response = error.response();
                if (!response || response->statusCode != 302) return reactive::Fail<foundation::URL, JobServiceError>(JobServiceError::unknown());
                if (!response->response) return reactive::Empty<foundation::URL, JobServiceError>();
                auto location = response->response->headers.value("Location");
                if (!location) return reactive::Empty<foundation::URL, JobServiceError>();
                auto target = foundation::URL::fromString(*location);
                if (!target) return reactive::Empty<foundation::URL, JobServiceError>();
                return reactive::Just<foundation::URL>(*target).setFailureType<JobServiceError>();
            });
    };
    service.listAppliedJobs = [network, report](const Token& token) {
        return network.apiRequest<ListAppliedJobAdsResponse>(job_routes::listAppliedPosts(token))
            .mapError(report)
            .map([](const ListAppliedJobAdsResponse& r) { return AppliedJobsList::make(r); });
    };
    service.searchJobAds = [network, monitoring, state](const SearchCriterias& criterias, const Token& token) {
        auto logged = makeLoggingReporter(monitoring, "Decoding failed on search jobs", "error",
                                          [](const DecodingFail& fail) { return std::string(fail.what()); });
        const SearchJobAdsForm form = SearchJobAdsForm::make(criterias, token);
        return Publisher<SearchJobAds>(reactive::Deferred([network, logged, state, form] {
            return network.apiRequest<SearchJobAdsResponse>(job_routes::searchJobAd(form))
                .mapError(logged)
                .map([state, generation = state->generation()](const SearchJobAdsResponse& r) {
                    state->replaceFacets(generation, r.facets);
                    SearchJobAds page;
                    page.jobAds.reserve(r.jobAds.size());
                    for (const auto& ad : r.jobAds)
                        page.jobAds.push_back(JobAdModel::make(ad, state->isSaved(ad.id), std::nullopt));
                    page.nextPageToken = r.nextPageToken;
                    page.totalSize = r.totalSize;
                    return page;
                });
        }));
    };
    service.getJobSearchFilters = [network, report, fileClient, state]() {
        using Catalogue = GetJobSearchFiltersResponse;
        const std::string fileName = searchFilterCacheFilename;
        // Tagged with the Accept-Language the network asks in, as the names are in that language:
        // a file asked in another one is as good as none, and never shown.
        const std::string language = network.acceptLanguage;
        // Every answer is written to the cache and passed on once written, also when writing
        // failed. Used by at most one branch below: one request per subscription at most. Not
        // shared: a shared leg lives in the flat-map's transform, which goes once the file reads
        // complete, and the request it had started went with it, unanswered.
        const auto networkLeg =
            network.apiRequest<Catalogue>(job_routes::getJobSearchFilters())
                .mapError(report)
                .flatMap([fileClient, fileName, language](const Catalogue& fresh) {
                    return fileClient.saveTo(fresh, fileName, language)
                        .map([fresh](Unit) { return fresh; })
                        .replaceError(fresh)
                        .template setFailureType<JobServiceError>();
                });
        const auto cached = fileClient.loadFrom<Catalogue>(fileName, language)
                                .map([](const Catalogue& c) { return std::optional<Catalogue>(c); })
                                .replaceError(std::nullopt);
        return cached.zip(fileClient.numberOfDaySinceLastUpdate(fileName))
            .template setFailureType<JobServiceError>()
            .flatMap([networkLeg](const std::tuple<std::optional<Catalogue>, std::int64_t>& read) -> Publisher<Catalogue> {
                const auto& [catalogue, age] = read;
                if (!catalogue) return networkLeg;
                auto cachedValue = reactive::Just<Catalogue>(*catalogue).setFailureType<JobServiceError>();
                if (age < 2) return cachedValue;
                return cachedValue.append(networkLeg);
            })
            .map([state](const Catalogue& catalogue) {
                return JobSearchFilters::make(catalogue, state->facets(), foundation::Date::now());
            });
    };
    service.syncSavedJobads = [network, state]() {
        return AnyPublisher<Unit, reactive::Never>(reactive::Deferred([network, state] {
            return network.apiRequest<SavedJobAdsId>(job_routes::listSavedActiveJobAdsIds())
                .map([state, generation = state->generation()](const SavedJobAdsId& answer) {
                    state->replaceSaved(generation, answer.jobAdsId);
                    return Unit{};
                })
                .catchError([](const NetworkError&) {
                    return AnyPublisher<Unit, reactive::Never>(reactive::Empty<Unit, reactive::Never>());
                });
        }));
    };
    service.clearUserData = [state]() { state->clear(); };
    service.getCompany = [network, report](const foundation::UUID& id) {
        return network.apiRequest<GetCompanyResponse>(job_routes::getCompany(id))
            .mapError(report)
            .map([](const GetCompanyResponse& r) { return r.company; });
    };
    return service;
}

}  // namespace kestrova
