#include "JobService/JobService.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <tuple>
#include <vector>

#include "JobService/GetJobSearchFiltersResponse.h"
#include "JobService/JobRoutes.h"
#include "NetworkKit/ConnectionFailure.h"
#include "monitoring/ServiceReporter.h"
#include "platform/coding/Decoder.h"
#include "platform/coding/JSONDecoder.h"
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
    // What a publisher of an application took at its first subscription: the key every later one
    // sends its body with, and the generation it was taken in.
    struct ApplicationBinding {
        std::optional<foundation::UUID> key;
        Generation generation = 0;
    };
    struct ApplicationSend {
        foundation::UUID key;
        FastApplyForm form;
    };
    // The send a subscription of an application to the ad makes. A body the ad's open one already
    // has keeps its key (a repeat is the same application); another body is a new application with
    // a key of its own, and the open one is replaced: never sent again. None when the publisher's
    // own body was replaced since, or belongs to a student who has gone: it is not sent.
    std::optional<ApplicationSend> applicationSend(const foundation::UUID& adId, const FastApplyForm& form,
                                                   ApplicationBinding& binding) {
        std::lock_guard lock(mutex_);
        if (binding.key) {
            if (binding.generation != generation_ || replacedKeys_.contains(*binding.key)) return std::nullopt;
            return ApplicationSend{*binding.key, form};
        }
        auto& application = applications_[adId];
        if (!application.open || application.open->form != form) {
            if (application.open) {
                replacedKeys_.insert(application.open->key);
                application.replaced.push_back(std::move(*application.open));
            }
            application.open = ApplicationSend{foundation::UUID::random(), form};
        }
        binding = {application.open->key, generation_};
        return application.open;
    }
    // The bodies sent to the ad whose answer was lost and which she replaced since: the platform
    // may hold one of them.
    std::vector<FastApplyForm> replacedApplications(const foundation::UUID& adId) const {
        std::lock_guard lock(mutex_);
        std::vector<FastApplyForm> forms;
        if (const auto found = applications_.find(adId); found != applications_.end())
            for (const auto& replaced : found->second.replaced) forms.push_back(replaced.form);
        return forms;
    }
    // The send with `key` was refused for its body: the next send to the ad is a new application.
    // The replaced ones stay: the platform may still show one of them held.
    void applicationRefused(const foundation::UUID& adId, const foundation::UUID& key) {
        std::lock_guard lock(mutex_);
        if (const auto found = applications_.find(adId); found != applications_.end() && found->second.open &&
                                                          found->second.open->key == key) {
            found->second.open.reset();
            if (found->second.replaced.empty()) applications_.erase(found);
        }
    }
    // The send with `key` learnt that the ad holds an application: nothing about it stays open.
    void applicationLanded(const foundation::UUID& adId, const foundation::UUID& key) {
        std::lock_guard lock(mutex_);
        if (const auto found = applications_.find(adId); found != applications_.end() && found->second.open &&
                                                          found->second.open->key == key)
            applications_.erase(found);
    }
    void clear() {
        std::lock_guard lock(mutex_);
        ++generation_;
        savedJobIds_.clear();
        lastFacets_.reset();
        applications_.clear();
        replacedKeys_.clear();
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
    struct OpenApplications {
        std::optional<ApplicationSend> open;
        std::vector<ApplicationSend> replaced;
    };
    std::map<foundation::UUID, OpenApplications> applications_;
    // Every key whose body she replaced, outliving its ad's settlement: never sent again.
    std::set<foundation::UUID> replacedKeys_;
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

// A change's failure that is no lost answer: one the server said nothing about is told apart from
// its refusals, for a sender that lost an earlier try's answer.
JobServiceError changeFailure(const NetworkError& error, const Reporter& report) {
    const auto reported = report(error);
    return isUnanswered(error) ? JobServiceError::unanswered() : reported;
}

// A change that ends the same however often it is made (a shortlist's answer, a save, a dismiss):
// a lost answer says so, for its sender to make it again.
Publisher<Unit> send(const Network& network, const Route& route, const Reporter& report) {
    return network.apiRequest(route).mapError([report](const NetworkError& error) {
        if (isUnknownOutcome(error)) return JobServiceError::outcomeUnknown();
        return changeFailure(error, report);
    });
}

// A two-click application whose answer never came may have been made all the same. The ad's state
// is read back, and the application succeeds when the server holds the state it asked for, which
// is the whole of what it sent. A read-back that fails or shows another state proves nothing (the
// server may still be acting on it): the change fails with its outcome unknown, never refused;
// one that answered with another state says so, for the sender to tell her that a read was made.
Publisher<Unit> readBack(const Network& network, const foundation::UUID& id, Status asked) {
    return network.apiRequest<GetJobDetailsResponse>(job_routes::getJobAd(id))
        .mapError([](const NetworkError&) { return JobServiceError::outcomeUnknown(); })
        .flatMap([asked](const GetJobDetailsResponse& read) -> Publisher<Unit> {
            if (read.jobAd.status == asked) return reactive::Just<Unit>(Unit{}).setFailureType<JobServiceError>();
            return reactive::Fail<Unit, JobServiceError>(JobServiceError::outcomeUnknownAfterRead());
        });
}

// The platform's refusal of an application because the student holds one to the ad already, with
// the application it holds as it was sent when it shows it (a 409 whose details hold it).
struct ApplicationHeld {
    std::optional<FastApplyForm> held;

    static ApplicationHeld decode(const coding::Decoder& decoder) {
        auto details = decoder.container().decodeIfPresent<std::vector<FastApplyForm>>("details");
        if (!details || details->empty()) return {};
        return {details->front()};
    }
};

std::optional<ApplicationHeld> applicationHeld(const NetworkError& error) {
    const Response* response = error.response();
    if (!response || response->statusCode != 409) return std::nullopt;
    try {
        coding::JSONDecoder decoder;
        decoder.keyDecodingStrategy = coding::KeyDecodingStrategy::convertFromSnakeCase();
        return decoder.decode<ApplicationHeld>(response->data.toString());
    } catch (const std::exception&) {
        return ApplicationHeld{};
    }
}

// An application: every subscription of one publisher sends its body with the same key, and so
// does a later application with the very same body while the ad's outcome is open, so that sends
// the platform was still handling when the client gave up are one application. A body she changed
// after a lost answer is a new application with a key of its own, and the body it replaced is
// never sent again: the platform decides, holding one application per student and ad. When the
// first never landed, the changed one is the application; when it had, the platform refuses the
// changed one and shows what it holds, and she is told that it kept what she sent first. A lost
// answer is an outcome unknown; only a two-click application, which sends the ad alone, may be
// settled by a read of the ad. Settled before the caller hears the answer, so that a next send it
// makes at once is new. Once a send of the publisher lost its answer, a later one the server said
// nothing about (not reached, 5xx, 429) leaves the outcome as open, and the key bound to it.
Publisher<Unit> sendApplication(const Network& network, const std::shared_ptr<JobServiceState>& state,
                                const FastApplyForm& form, const foundation::UUID& id, const Reporter& report) {
    auto binding = std::make_shared<JobServiceState::ApplicationBinding>();
    auto lostBefore = std::make_shared<std::atomic<bool>>(false);
    return Publisher<Unit>(reactive::Deferred([network, state, form, id, report, binding, lostBefore]() -> Publisher<Unit> {
        const auto send = state->applicationSend(id, form, *binding);
        if (!send) return reactive::Fail<Unit, JobServiceError>(JobServiceError::outcomeUnknown());
        const auto key = send->key;
        return network.apiRequest(job_routes::fastApply(form).carryingIdempotencyKey(key))
            .catchError([network, state, form, id, report, lostBefore](const NetworkError& error) -> Publisher<Unit> {
                // The key's first send, with another body, is what the platform knows it by: nothing
                // was done, and that first send's outcome is still open.
                if (isIdempotencyKeyReused(error)) return reactive::Fail<Unit, JobServiceError>(JobServiceError::outcomeUnknown());
                if (isUnknownOutcome(error) || (lostBefore->load() && isUnanswered(error))) {
                    lostBefore->store(true);
                    if (form.carriesTheAdAlone()) return readBack(network, id, Status::applied);
                    return reactive::Fail<Unit, JobServiceError>(JobServiceError::outcomeUnknown());
                }
                const auto conflict = applicationHeld(error);
                if (!conflict) return reactive::Fail<Unit, JobServiceError>(changeFailure(error, report));
                // What the platform holds is this very body (an earlier send of it landed): done.
                if (conflict->held == form) return reactive::Just<Unit>(Unit{}).setFailureType<JobServiceError>();
                const auto replaced = state->replacedApplications(id);
                if (conflict->held && std::find(replaced.begin(), replaced.end(), *conflict->held) != replaced.end())
                    return reactive::Fail<Unit, JobServiceError>(JobServiceError::keptAsFirstSent());
                return reactive::Fail<Unit, JobServiceError>(JobServiceError::alreadyApplied());
            })
            .handleEvents({
                .receiveOutput = [state, id, key](const Unit&) { state->applicationLanded(id, key); },
                .receiveCompletion =
                    [state, id, key](const reactive::Completion<JobServiceError>& completion) {
                        if (!completion.isFailure()) return;
                        const auto& error = completion.error();
                        if (error.isKeptAsFirstSent() || error.isAlreadyApplied()) state->applicationLanded(id, key);
                        else if (!error.isOutcomeUnknown()) state->applicationRefused(id, key);
                    },
            });
    }));
}

// A save or a dismiss of the ad: the saved ids follow its answer, and reads of the ad that cross
// it tell nothing of where it stands. A lost answer is no read's to settle here: a read showing the
// state it asked for could come from an earlier try of the change while this one is still to land,
// and taken for its answer, that try would be forgotten and could undo her next change. It fails
// with its outcome unknown, for its sender to keep as a try that may land late and to read back.
Publisher<Unit> sendSavedChange(const Network& network, const std::shared_ptr<JobServiceState>& state, const Route& route,
                                const foundation::UUID& id, Status asked, const Reporter& report) {
    return Publisher<Unit>(reactive::Deferred([network, state, route, id, asked, report] {
        const auto generation = state->generation();
        state->changeLeaves(id);
        auto ended = std::make_shared<std::atomic<bool>>(false);
        const auto end = [state, generation, id, ended](std::optional<bool> saved) {
            if (!ended->exchange(true)) state->changeEnds(generation, id, saved);
        };
        return send(network, route, report)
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
