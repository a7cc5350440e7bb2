#include "app/myjobs/AppliedJobsViewModel.h"

#include <vector>

#include "JobService/JobService.h"
#include "app/core/AppEnvironment.h"
#include "app/core/Localized.h"
#include "app/jobs/ApplicationData.h"
#include "app/ui/ErrorBanner.h"
#include "clients/Localization/Localization.h"
#include "platform/foundation/NotificationCenter.h"
#include "services/Services/Services.h"

namespace kestrova {

namespace {

constexpr const char* kAppliedPageLoaderId = "pageLoader";
// Posted when the student accepts a shortlist offer (the apply module names the did-apply one).
constexpr const char* kDidAcceptShortlistNotification = "kestrova.notifications.did.accept.shortlist";

}  // namespace

std::string AppliedJobsViewModel::ContentItem::id() const {
    if (auto card = job()) return (*card)->id.uuidString();
    return kAppliedPageLoaderId;
}

bool operator==(const AppliedJobsViewModel::ContentItem& a, const AppliedJobsViewModel::ContentItem& b) {
    const auto* left = a.job();
    const auto* right = b.job();
    return left && right && (*left)->id == (*right)->id;
}

LoadingState<AppliedJobsViewModel::Content> AppliedJobsViewModel::placeholders() {
    Content cards;
    for (std::size_t i = 0; i < placeholderCount; ++i) cards.append(ContentItem::job(AppliedJobCardViewModel::placeholder()));
    return LoadingState<Content>::loading(std::move(cards));
}

AppliedJobsViewModel::AppliedJobsViewModel() : state(*this, placeholders()) {
    presentJobWrapper = presentSubject;
    auto& center = foundation::NotificationCenter::defaultCenter();
    // The subscription lives in this model and ends with it, so it may refer to it directly. Both
    // are posted once the server took the application: a list already asked for is asked for again
    // now, so that one on screen takes it in.
    applyCancellable = center.publisher(std::string(kDidApplyJobNotification))
                           .merge(center.publisher(std::string(kDidAcceptShortlistNotification)))
                           .sink([this](const foundation::Notification&) {
                               if (!firstPageAsked_) {
                                   shouldReload = true;
                                   return;
                               }
                               shouldReload = false;
                               load(std::nullopt);
                           });
}

void AppliedJobsViewModel::loadIfNeeded() {
    if (state.get().kind() == LoadingState<Content>::Case::content) {
        if (!shouldReload) return;
        shouldReload = false;
        load(std::nullopt);
        return;
    }
    shouldReload = false;
    state.set(placeholders());
    load(std::nullopt);
}

void AppliedJobsViewModel::load(const std::optional<std::string>& pageToken) {
    const auto& env = AppEnvironment::current();
    const bool nextPage = pageToken.has_value();
    if (!nextPage) firstPageAsked_ = true;
    using Outcome = reactive::Result<AppliedJobsList, JobServiceError>;
    auto request = env.services->jobs.listAppliedJobs(pageToken)
                       .map([](const AppliedJobsList& list) { return Outcome::success(list); })
                       .catchError([](const JobServiceError& error) { return reactive::Just<Outcome>(Outcome::failure(error)); })
                       .receiveOn(env.scheduler)
                       .sink([this, nextPage](const Outcome& outcome) { apply(outcome, nextPage); });
    if (nextPage) {
        nextPageCancellable = std::move(request);
    } else {
        nextPageCancellable.cancel();
        cancellable = std::move(request);
    }
}

void AppliedJobsViewModel::apply(const reactive::Result<AppliedJobsList, JobServiceError>& result, bool nextPage) {
    if (!nextPage) nextPageCancellable.cancel();
    if (result.isFailure()) {
        // Any page: the rows shown are dropped for the error and its retry.
        state.set(LoadingState<Content>::error(errorBannerFor("load_job_offers_error_message")));
        return;
    }
    Content content;
    if (nextPage) {
        const auto* shown = state.get().contentValue();
        // The answer belongs to the list whose loader asked for it; without that list it is stale.
        if (!shown) return;
        content = *shown;
        content.removeAll([](const ContentItem& item) { return item.pageLoader() != nullptr; });
    }
    const auto& page = result.value();
    for (const auto& wrapper : page.jobs) content.append(ContentItem::job(AppliedJobCardViewModel::make(wrapper, presentSubject)));
    // An empty token is no page at all: the server reads it as the first page again.
    if (page.nextPageToken && !page.nextPageToken->empty() && page.jobs.size() >= pageSize) {
        std::weak_ptr<AppliedJobsViewModel> weak = weak_from_this();
        content.append(ContentItem::pageLoader({[weak, token = *page.nextPageToken] {
            if (auto self = weak.lock()) self->load(token);
        }}));
    }
    state.set(LoadingState<Content>::content(std::move(content)));
}

}  // namespace kestrova
