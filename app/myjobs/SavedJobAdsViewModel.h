#pragma once
// The saved segment of the my-jobs tab: the job ads the student saved, ten per server page.
// Loads the first page when first shown, shows seven placeholder cards meanwhile, an error with
// a reload, or the empty state; stays in step with the one save manager (an unsaved or
// dismissed job leaves at once, a save anywhere reloads on the next appearance, or at once once
// the ad's last action has its answer, and a page lists what the server lists but an ad an unsave
// of hers on its way, or accepted, took away; a refused unsave's row goes back where it was).
#include <map>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "JobService/JobListRecords.h"
#include "JobService/JobServiceError.h"
#include "app/core/JobDetailsData.h"
#include "app/myjobs/EmptySavedJobAdsViewModel.h"
#include "app/myjobs/SavedJobAdsListViewModel.h"
#include "app/ui/SnackbarView.h"
#include "platform/lumaform/Components.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/Cancellable.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/PassthroughSubject.h"
#include "platform/reactive/Published.h"
#include "platform/reactive/Result.h"

namespace kestrova {

class JobAdSaveManager;

class SavedJobAdsViewModel : public reactive::ObservableObject,
                             public std::enable_shared_from_this<SavedJobAdsViewModel> {
public:
    using Card = SavedJobAdsListViewModel::Card;

    class State {
    public:
        enum class Kind { loading, content, error, emptyJob };
        static State loading(std::vector<Card> placeholders) { return State(std::move(placeholders)); }
        static State content(std::shared_ptr<SavedJobAdsListViewModel> list) { return State(std::move(list)); }
        static State error(lumaform::AlertBannerViewModel banner) { return State(std::move(banner)); }
        static State emptyJob(std::shared_ptr<EmptySavedJobAdsViewModel> empty) { return State(EmptyJob{std::move(empty)}); }

        Kind kind() const { return static_cast<Kind>(value_.index()); }
        const std::vector<Card>* placeholders() const { return std::get_if<0>(&value_); }
        const std::shared_ptr<SavedJobAdsListViewModel>* list() const { return std::get_if<1>(&value_); }
        const lumaform::AlertBannerViewModel* banner() const { return std::get_if<2>(&value_); }
        const std::shared_ptr<EmptySavedJobAdsViewModel>* empty() const {
            const auto* value = std::get_if<3>(&value_);
            return value ? &value->model : nullptr;
        }
        // Same case; placeholders with the same job ids in order, lists by their rows, banners by
        // value, empty states by their variant.
        friend bool operator==(const State& a, const State& b);

    private:
        struct EmptyJob {
            std::shared_ptr<EmptySavedJobAdsViewModel> model;
        };
        template <class V>
        explicit State(V value) : value_(std::move(value)) {}
        std::variant<std::vector<Card>, std::shared_ptr<SavedJobAdsListViewModel>, lumaform::AlertBannerViewModel, EmptyJob> value_;
    };

    static constexpr std::size_t placeholderCount = 7;

    // Loading with seven placeholders; starts no request. Create it with std::make_shared.
    explicit SavedJobAdsViewModel(std::shared_ptr<JobAdSaveManager> jobadSaveManager);

    reactive::Published<State> state;
    // The refusal of an unsave made on this list, shown here (now, or when the list next comes on
    // screen) until the screen clears it.
    reactive::Published<std::optional<SnackbarViewModel>> snackbarViewModel{*this, std::nullopt};
    // Each tapped card's job ad, to open with the saved display context.
    reactive::AnyPublisher<JobDetailsData, reactive::Never> presentJobDetails;

    // Each appearance and the error's reload button.
    void reloadIfNeeded();

    // For tests only.
    bool shouldReloadForTesting() const { return shouldReload; }
    void setShouldReloadForTesting(bool value) { shouldReload = value; }
    void presentDetailsForTesting(const JobAdModel& jobAd) { presentDetailsSubject.send(jobAd); }

private:
    std::shared_ptr<JobAdSaveManager> jobadSaveManager;
    reactive::PassthroughSubject<JobAdModel> presentDetailsSubject;
    // Set when the list may be stale: a save elsewhere, or an unsave or dismiss that failed before
    // any page was asked for.
    bool shouldReload = false;
    // Whether a first page was ever asked for: a save the server took meanwhile asks again.
    bool firstPageAsked_ = false;

    void loadFirstPage();
    void apply(const reactive::Result<SavedJobAds, JobServiceError>& result);
    void didUnsave(const foundation::UUID& jobAdId);
    // An unsave or dismiss refused: `madeHere` when it was made on this list, `stillSaved` when
    // the ad's actions ended with it saved.
    void refused(const foundation::UUID& jobAdId, bool madeHere, bool stillSaved);
    // A row an unsave or dismiss took off the shown list, with its place: a refusal puts it back
    // there at once, where the server still lists it, rather than leave the list without it (or
    // with a later page's rows below) until the list is read again.
    struct TakenRow {
        std::weak_ptr<SavedJobAdsListViewModel> list;
        std::size_t index;
        SavedJobAdsListViewModel::ContentItem item;
    };
    std::map<foundation::UUID, TakenRow> taken_;
    void putBack(const foundation::UUID& jobAdId);
    static State placeholders();

    reactive::AnyCancellable requestCancellable;
    reactive::SubscriptionBag cancellables;
};

}  // namespace kestrova
