#pragma once
// One display row of the home feed list. Every case carries the model of the card drawn for it;
// rows are identified by `id()` (the list keeps a row's place and state by it) and compared with
// `==` (the feed compares whole lists).
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <variant>

#include "app/feed/SwipeJobCardViewModel.h"
#include "app/jobs/JobListRows.h"
#include "app/shortlist/ShortlistCardViewModel.h"

namespace lumaform {
struct AlertBannerViewModel;
}

namespace kestrova {

class JobAdCardViewModel;
class OrlennaCardViewModel;
class ReminderCardViewModel;
class SubscribeToJobAlertCardViewModel;

class HomeContentItem {
public:
    // Cases in declaration order.
    struct BannerError {
        std::shared_ptr<const lumaform::AlertBannerViewModel> banner;  // none: the row draws nothing
    };
    struct Job {
        std::shared_ptr<JobAdCardViewModel> viewModel;
    };
    struct EmptyJob {
        EmptyJobsListViewModel viewModel;
    };
    struct LoadMoreJobs {
        LoadingMoreViewModel viewModel;
    };
    struct UptodateList {
        JobListUpToDateViewModel viewModel;
    };
    struct ReminderCard {
        std::shared_ptr<ReminderCardViewModel> viewModel;
    };
    struct SubscribeToJobAlert {
        std::shared_ptr<SubscribeToJobAlertCardViewModel> viewModel;
    };
    // The swipe tutorial around a job ad's card: the same identity as that job ad's `job` row,
    // so the row keeps its place when the tutorial turns back into it.
    struct TutoSwipe {
        std::shared_ptr<JobAdCardViewModel> viewModel;
    };
    struct SwipeJobCard {
        SwipeJobCardViewModel viewModel;
    };
    // One shortlist offer.
    struct Shortlist {
        ShortlistCardViewModel viewModel;
    };
    // The student's shortlist state; shared so that its display is reported once per card model.
    struct ShortlistState {
        std::shared_ptr<ShortlistableCardViewModel> viewModel;
    };
    // The invitation to the Orlenna online test.
    struct Orlenna {
        std::shared_ptr<OrlennaCardViewModel> viewModel;
    };
    using Value = std::variant<BannerError, Job, EmptyJob, LoadMoreJobs, UptodateList, ReminderCard, SubscribeToJobAlert,
                               TutoSwipe, SwipeJobCard, Shortlist, ShortlistState, Orlenna>;
    enum class Kind {
        bannerError,
        job,
        emptyJob,
        loadMoreJobs,
        uptodateList,
        reminderCard,
        subscribeToJobAlert,
        tutoSwipe,
        swipeJobCard,
        shortlist,
        shortlistState,
        orlenna
    };

    static HomeContentItem bannerError(std::shared_ptr<const lumaform::AlertBannerViewModel> banner);
    static HomeContentItem job(std::shared_ptr<JobAdCardViewModel> viewModel);
    static HomeContentItem emptyJob(EmptyJobsListViewModel viewModel);
    static HomeContentItem loadMoreJobs(LoadingMoreViewModel viewModel);
    static HomeContentItem uptodateList(JobListUpToDateViewModel viewModel);
    static HomeContentItem reminderCard(std::shared_ptr<ReminderCardViewModel> viewModel);
    static HomeContentItem subscribeToJobAlert(std::shared_ptr<SubscribeToJobAlertCardViewModel> viewModel);
    static HomeContentItem tutoSwipe(std::shared_ptr<JobAdCardViewModel> viewModel);
    static HomeContentItem swipeJobCard(SwipeJobCardViewModel viewModel);
    static HomeContentItem shortlist(ShortlistCardViewModel viewModel);
    static HomeContentItem shortlistState(std::shared_ptr<ShortlistableCardViewModel> viewModel);
    static HomeContentItem orlenna(std::shared_ptr<OrlennaCardViewModel> viewModel);

    Kind kind() const { return static_cast<Kind>(value.index()); }
    template <class Case>
    const Case* as() const {
        return std::get_if<Case>(&value);
    }

    // The row's identity: stable within a run, equal for equal inputs. The loader is 100, the
    // end-of-feed footer 200 and the row without banner 0.
    std::size_t id() const;
    // Rows of different cases are never equal; see each case in the source.
    bool operator==(const HomeContentItem& other) const;

    Value value;
};

}  // namespace kestrova
