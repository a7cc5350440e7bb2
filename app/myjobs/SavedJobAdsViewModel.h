#pragma once
// The saved segment of the my-jobs tab: the job ads the student saved, ten per server page.
// Loads the first page when first shown, shows seven placeholder cards meanwhile, an error with
// a reload, or the empty state. It lists what the server lists, leaving out only the ads the one
// save manager says an unsave or dismiss of hers took away (on its way, its outcome unknown, or
// accepted since the page was read) and adding the ads her saves on their way show saved (their
// outcome unknown included): each result of the manager, each change of an ad's view, and each appearance, shows the
// server's rows again as the manager has them, so an unsave that did not hold (refused, or
// settled where the server kept the save) brings its row back where it was. A save anywhere
// reloads on the next appearance, or at once once the ad's last action has its answer.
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
    // An unsave or dismiss refused: `madeHere` when it was made on this list.
    void refused(bool madeHere);
    // The server's rows of the last first page and those after it, shown as the save manager has
    // each ad: on screen (content), or the empty state when it leaves none. Kept while the empty
    // state shows, so that a row whose unsave did not hold comes back.
    std::shared_ptr<SavedJobAdsListViewModel> listed_;
    void showAsTheManagerHasIt();
    static State placeholders();

    reactive::AnyCancellable requestCancellable;
    reactive::SubscriptionBag cancellables;
};

}  // namespace kestrova
