#pragma once
// The applied segment of the my-jobs tab: the job ads and shortlist offers the student applied
// to, ten per server page, with placeholder cards while the first page loads, an error with a
// retry, and a reload of the first page once an application or a shortlist acceptance has been
// taken by the server (at once when a first page was asked for, else on the first appearance).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "JobService/JobListRecords.h"
#include "JobService/JobServiceError.h"
#include "app/jobs/JobListRows.h"
#include "app/myjobs/AppliedJobCardViewModel.h"
#include "app/ui/IdKeyedList.h"
#include "app/ui/LoadingState.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/Cancellable.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/PassthroughSubject.h"
#include "platform/reactive/Published.h"
#include "platform/reactive/Result.h"

namespace kestrova {

class AppliedJobsViewModel : public reactive::ObservableObject,
                             public std::enable_shared_from_this<AppliedJobsViewModel> {
public:
    using JobWrapper = AppliedJobsList::JobWrapper;

    class ContentItem {
    public:
        static ContentItem job(std::shared_ptr<AppliedJobCardViewModel> card) { return ContentItem(std::move(card)); }
        // The row that asks for the next page when it comes on screen.
        static ContentItem pageLoader(LoadingMoreViewModel loader) { return ContentItem(std::move(loader)); }

        // The card's id as a UUID string, or "pageLoader".
        std::string id() const;
        const std::shared_ptr<AppliedJobCardViewModel>* job() const { return std::get_if<0>(&value_); }
        const LoadingMoreViewModel* pageLoader() const { return std::get_if<1>(&value_); }
        // Two cards with the same id; a page loader equals nothing, another one included.
        friend bool operator==(const ContentItem& a, const ContentItem& b);

    private:
        explicit ContentItem(std::variant<std::shared_ptr<AppliedJobCardViewModel>, LoadingMoreViewModel> value)
            : value_(std::move(value)) {}
        std::variant<std::shared_ptr<AppliedJobCardViewModel>, LoadingMoreViewModel> value_;
    };
    using Content = IdKeyedList<ContentItem>;

    static constexpr std::size_t pageSize = 10;
    static constexpr std::size_t placeholderCount = 5;

    // Loading with five placeholder cards; sends no request. Create it with std::make_shared.
    AppliedJobsViewModel();

    reactive::Published<LoadingState<Content>> state;
    // The job ads the student taps (shortlists are opened through the router instead).
    reactive::AnyPublisher<JobWrapper, reactive::Never> presentJobWrapper;

    // Each appearance and the retry button: loads unless content is shown and nothing changed.
    void loadIfNeeded();
    // One page; none for the first.
    void load(const std::optional<std::string>& pageToken);

    // For tests only.
    bool shouldReloadForTesting() const { return shouldReload; }
    void setShouldReloadForTesting(bool value) { shouldReload = value; }
    void presentForTesting(const JobWrapper& wrapper) { presentSubject.send(wrapper); }

private:
    reactive::PassthroughSubject<JobWrapper> presentSubject;
    // Set when an application or an accepted shortlist elsewhere may have changed the list.
    bool shouldReload = false;
    // Whether a first page was ever asked for: an application the server took meanwhile asks again.
    bool firstPageAsked_ = false;


    void apply(const reactive::Result<AppliedJobsList, JobServiceError>& result, bool nextPage);
    static LoadingState<Content> placeholders();

    // The first page and the next one are separate requests: a page loader coming on screen
    // while the first page reloads must not cancel that reload. A new first-page request (and
    // its answer) ends any next-page request, whose loader row belongs to the list it replaces.
    reactive::AnyCancellable cancellable;
    reactive::AnyCancellable nextPageCancellable;
    reactive::AnyCancellable applyCancellable;
};

}  // namespace kestrova
