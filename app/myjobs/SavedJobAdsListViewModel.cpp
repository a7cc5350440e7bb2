#include "app/myjobs/SavedJobAdsListViewModel.h"

#include <algorithm>

#include "JobService/JobService.h"
#include "app/core/AppEnvironment.h"
#include "app/jobs/JobAdCardViewModel.h"
#include "app/jobs/JobAdSaveManager.h"
#include "services/Services/Services.h"

namespace kestrova {

namespace {

constexpr const char* kSavedPageLoaderId = "pageLoader";


}  // namespace

std::optional<foundation::UUID> SavedJobAdsListViewModel::ContentItem::jobAdId() const {
    if (const auto* card = job()) return (*card)->id();
    return std::nullopt;
}

std::string SavedJobAdsListViewModel::ContentItem::id() const {
    if (const auto jobId = jobAdId()) return jobId->uuidString();
    return kSavedPageLoaderId;
}

bool operator==(const SavedJobAdsListViewModel::ContentItem& a, const SavedJobAdsListViewModel::ContentItem& b) {
    const auto left = a.jobAdId();
    return left && left == b.jobAdId();
}

bool operator==(const SavedJobAdsListViewModel& a, const SavedJobAdsListViewModel& b) {
    return a.content.get() == b.content.get();
}

SavedJobAdsListViewModel::SavedJobAdsListViewModel(std::shared_ptr<JobAdSaveManager> manager,
                                                   reactive::PassthroughSubject<JobAdModel> subject)
    : content(*this, Content()), jobadSaveManager(std::move(manager)), presentDetailsSubject(std::move(subject)) {}

void SavedJobAdsListViewModel::append(const SavedJobAds& page) {
    for (const auto& jobAd : page.jobAds) {
        if (listed_.contains(jobAd.id.uuidString())) continue;  // listed already: the earlier card stays
        listed_.append(ContentItem::job(
            JobAdCardViewModel::make(jobAd, presentDetailsSubject, jobadSaveManager, JobAdCardViewModel::DisplayContext::saved())));
    }
    // Pages hold 10 ads: a shorter (or longer) one is the last, whatever token came with it.
    // An empty token names no page (the server would answer the first one again).
    if (page.nextPageToken && !page.nextPageToken->empty() && page.jobAds.size() == pageSize) {
        std::weak_ptr<SavedJobAdsListViewModel> weak = weak_from_this();
        listed_.append(ContentItem::pageLoader({[weak, token = *page.nextPageToken] {
            if (auto self = weak.lock()) self->loadNextPage(token);
        }}));
    }
    showAsTheManagerHasThem();
}

bool SavedJobAdsListViewModel::showAsTheManagerHasThem() {
    auto rows = listed_;
    // A page asked for while an unsave or dismiss was on its way (or answered after the server
    // read it) may still hold the ad, on every page. Otherwise the server's row stands.
    if (jobadSaveManager) {
        rows.removeAll([&](const ContentItem& item) {
            const auto id = item.jobAdId();
            return id && jobadSaveManager->leftOutOfSavedList(*id);
        });
    }
    // Her saves still on their way are hers until they settle: shown above the server's rows, as
    // she saw each ad, for as long as the manager shows it saved. Once the server took one, its
    // next list holds it; until that list is read, the row she saw stays.
    if (jobadSaveManager) {
        for (const auto& jobAd : jobadSaveManager->savesOnTheirWay()) {
            if (herSaves_.contains(jobAd.id.uuidString())) continue;
            herSaves_.append(ContentItem::job(
                JobAdCardViewModel::make(jobAd, presentDetailsSubject, jobadSaveManager, JobAdCardViewModel::DisplayContext::saved())));
        }
        herSaves_.removeAll([&](const ContentItem& item) {
            const auto id = item.jobAdId();
            const auto shown = id ? jobadSaveManager->view(*id) : std::nullopt;
            return !shown || !shown->saved;
        });
        std::size_t at = 0;
        for (const auto& item : herSaves_) {
            if (rows.insert(at, item)) ++at;
        }
    }
    const bool anyJob = std::any_of(rows.begin(), rows.end(), [](const ContentItem& item) { return item.job() != nullptr; });
    if (!(rows == content.get())) content.set(std::move(rows));
    return anyJob;
}

bool SavedJobAdsListViewModel::hasMoreOnServer() const {
    return std::any_of(listed_.begin(), listed_.end(), [](const ContentItem& item) { return item.pageLoader() != nullptr; });
}

void SavedJobAdsListViewModel::removePageLoaders() {
    if (listed_.removeAll([](const ContentItem& item) { return item.pageLoader() != nullptr; }) > 0) showAsTheManagerHasThem();
}

void SavedJobAdsListViewModel::loadNextPage(const std::string& pageToken) {
    const auto& env = AppEnvironment::current();
    // The request lives in this model and ends with it, so its handlers may refer to it.
    requestCancellable = env.services->jobs.listSavedJobs(pageToken)
                             .receiveOn(env.scheduler)
                             .sink(
                                 [this](const reactive::Completion<JobServiceError>& completion) {
                                     // A failed page ends paging silently until the next reload.
                                     if (completion.isFailure()) removePageLoaders();
                                 },
                                 [this](const SavedJobAds& page) {
                                     removePageLoaders();
                                     append(page);
                                 });
}

}  // namespace kestrova
