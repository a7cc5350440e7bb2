/*
 * Builds the rows of the home feed and gives each an identity and an equality, which answer
 * different questions. The factories wrap a card model in its case, id() says which row it is, and
 * operator== says whether two rows count as the same in a list comparison. Both visit the variant
 * with one handler per case and accept missing card models. A row can therefore keep its id while
 * no longer being equal to its former self.
 */
#include "app/feed/HomeContentItem.h"

#include "app/feed/ReminderCardViewModel.h"
#include "app/feed/SubscribeToJobAlertCardViewModel.h"
#include "app/jobs/JobAdCardViewModel.h"
#include "app/resume/InnoTestCards.h"
#include "platform/lumaform/Components.h"

namespace kestrova {

namespace {

// The standard library's hash: stable for the life of the process, equal for equal texts.
std::size_t hashOf(const std::string& text) { return std::hash<std::string>{}(text); }
// Hashes the job ad's UUID rather than the card object, so a card rebuilt for the same ad keeps
// its row. A missing card gives 0, the same value as a row without a banner.
std::size_t hashOf(const std::shared_ptr<JobAdCardViewModel>& card) {
    return card ? std::hash<foundation::UUID>{}(card->id()) : 0;
}
// Two cards match when they stand for the same ad, whatever else differs in them: a change in a
// card's other data does not make its row unequal. With a pointer missing, a == b holds only if
// both are null, which also keeps id() from being called on null.
bool sameJobAd(const std::shared_ptr<JobAdCardViewModel>& a, const std::shared_ptr<JobAdCardViewModel>& b) {
    if (!a || !b) return a == b;
    return a->id() == b->id();
}

// Merges a set of lambdas into one visitor, and std::visit then picks the overload for the held
// case. A case added to the variant without a matching lambda fails to compile, both in id() and
// in operator==.
template <class... Cases>
struct Overloaded : Cases... {
    using Cases::operator()...;
};

}  // namespace

// Like the factories below, this fixes the variant's case, and kind() is read straight from that
// case's index. The order of Value's alternatives and of the Kind enumerators must therefore stay
// the same.
HomeContentItem HomeContentItem::bannerError(std::shared_ptr<const lumaform::AlertBannerViewModel> banner) {
    return {BannerError{std::move(banner)}};
}
HomeContentItem HomeContentItem::job(std::shared_ptr<JobAdCardViewModel> viewModel) { return {Job{std::move(viewModel)}}; }
HomeContentItem HomeContentItem::emptyJob(EmptyJobsListViewModel viewModel) { return {EmptyJob{std::move(viewModel)}}; }
HomeContentItem HomeContentItem::loadMoreJobs(LoadingMoreViewModel viewModel) {
    return {LoadMoreJobs{std::move(viewModel)}};
}
HomeContentItem HomeContentItem::uptodateList(JobListUpToDateViewModel viewModel) {
    return {UptodateList{std::move(viewModel)}};
}
HomeContentItem HomeContentItem::reminderCard(std::shared_ptr<ReminderCardViewModel> viewModel) {
    return {ReminderCard{std::move(viewModel)}};
}
HomeContentItem HomeContentItem::subscribeToJobAlert(std::shared_ptr<SubscribeToJobAlertCardViewModel> viewModel) {
    return {SubscribeToJobAlert{std::move(viewModel)}};
}
// Takes the same kind of card as job(). For one ad the two rows have equal ids but are unequal
// under ==, because their cases differ: the list keeps the row while a comparison of lists sees
// the change.
HomeContentItem HomeContentItem::tutoSwipe(std::shared_ptr<JobAdCardViewModel> viewModel) {
    return {TutoSwipe{std::move(viewModel)}};
}
HomeContentItem HomeContentItem::swipeJobCard(SwipeJobCardViewModel viewModel) { return {SwipeJobCard{std::move(viewModel)}}; }
HomeContentItem HomeContentItem::shortlist(ShortlistCardViewModel viewModel) { return {Shortlist{std::move(viewModel)}}; }
HomeContentItem HomeContentItem::shortlistState(std::shared_ptr<ShortlistableCardViewModel> viewModel) {
    return {ShortlistState{std::move(viewModel)}};
}
HomeContentItem HomeContentItem::orlenna(std::shared_ptr<OrlennaCardViewModel> viewModel) { return {Orlenna{std::move(viewModel)}}; }

// Rows identified by a title or message change identity when that text changes, and two of them
// with the same text share one id. The fixed 100 and 200 suit a list with at most one loader and
// one footer. Cases held by pointer fall back to 0 when the model is missing.
std::size_t HomeContentItem::id() const {
    return std::visit(
        Overloaded{
            [](const BannerError& row) -> std::size_t { return row.banner ? hashOf(row.banner->message) : 0; },
            [](const Job& row) -> std::size_t { return hashOf(row.viewModel); },
            [](const EmptyJob& row) -> std::size_t { return hashOf(row.viewModel.title); },
            [](const LoadMoreJobs&) -> std::size_t { return 100; },
            [](const UptodateList&) -> std::size_t { return 200; },
            [](const ReminderCard& row) -> std::size_t { return row.viewModel ? hashOf(row.viewModel->title) : 0; },
            // The object's address: a rebuilt card is a new row.
            [](const SubscribeToJobAlert& row) -> std::size_t {
                return std::hash<const void*>{}(static_cast<const void*>(row.viewModel.get()));
            },
            [](const TutoSwipe& row) -> std::size_t { return hashOf(row.viewModel); },
            [](const SwipeJobCard& row) -> std::size_t { return hashOf(row.viewModel.title); },
            [](const Shortlist& row) -> std::size_t { return std::hash<foundation::UUID>{}(row.viewModel.id); },
            [](const ShortlistState& row) -> std::size_t { return row.viewModel ? row.viewModel->id() : 0; },
            [](const Orlenna& row) -> std::size_t { return row.viewModel ? row.viewModel->id() : 0; },
        },
        value);
}

// The index check comes first because each handler then calls std::get for its own case on the
// other row, which would throw on a mismatch. A loader row is unequal even to itself, so a list
// that contains one never compares equal to another list, not even to its own copy.
bool HomeContentItem::operator==(const HomeContentItem& other) const {
    if (value.index() != other.value.index()) return false;
    return std::visit(
        Overloaded{
            [&](const BannerError& row) {
                const auto& theirs = std::get<BannerError>(other.value).banner;
                if (!row.banner || !theirs) return !row.banner && !theirs;
                return *row.banner == *theirs;
            },
            [&](const Job& row) { return sameJobAd(row.viewModel, std::get<Job>(other.value).viewModel); },
            [&](const EmptyJob& row) { return row.viewModel == std::get<EmptyJob>(other.value).viewModel; },
            [](const LoadMoreJobs&) { return false; },
            [&](const UptodateList& row) { return row.viewModel == std::get<UptodateList>(other.value).viewModel; },
            [&](const ReminderCard& row) {
                const auto& theirs = std::get<ReminderCard>(other.value).viewModel;
                // Once one side is known to be null, comparing the pointers is true only when both
                // are, and the dereference below is reached with two real models. The shortlist
                // state and Orlenna handlers do the same.
                if (!row.viewModel || !theirs) return row.viewModel == theirs;
                return *row.viewModel == *theirs;
            },
            [&](const SubscribeToJobAlert& row) {
                // Compares the objects, not their contents, in line with id(): a rebuilt card is
                // both a new row and an unequal one.
                return row.viewModel == std::get<SubscribeToJobAlert>(other.value).viewModel;
            },
            [&](const TutoSwipe& row) { return sameJobAd(row.viewModel, std::get<TutoSwipe>(other.value).viewModel); },
            [&](const SwipeJobCard& row) { return row.viewModel == std::get<SwipeJobCard>(other.value).viewModel; },
            [&](const Shortlist& row) { return row.viewModel == std::get<Shortlist>(other.value).viewModel; },
            [&](const ShortlistState& row) {
                const auto& theirs = std::get<ShortlistState>(other.value).viewModel;
                if (!row.viewModel || !theirs) return row.viewModel == theirs;
                return *row.viewModel == *theirs;
            },
            [&](const Orlenna& row) {
                const auto& theirs = std::get<Orlenna>(other.value).viewModel;
                if (!row.viewModel || !theirs) return row.viewModel == theirs;
                return *row.viewModel == *theirs;
            },
        },
        value);
}

}  // namespace kestrova
