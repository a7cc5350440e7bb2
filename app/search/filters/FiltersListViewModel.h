#pragma once
// The filters sheet's model: the filter catalogue, one row per filter kind with the values chosen
// in the shared criteria, the three on/off filters, the career-centre section, and the routing to
// the filter screen of a tapped row.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/search/SearchFiltersStore.h"
#include "app/search/filters/CategoryFilterViewModels.h"
#include "app/search/filters/ContractTypeFilterViewModel.h"
#include "app/search/filters/ListFilterViewModels.h"
#include "app/search/filters/LocationFilterViewModel.h"
#include "app/search/filters/SelectableFilterItemView.h"
#include "platform/lumaform/Components.h"
#include "platform/reactive/Cancellable.h"
#include "platform/reactive/PassthroughSubject.h"
#include "platform/reactive/Unit.h"

namespace kestrova {

class FiltersListViewModel : public reactive::ObservableObject, public std::enable_shared_from_this<FiltersListViewModel> {
public:
    using FilterType = kestrova::FilterType;

    struct State {
        enum class Kind { loading, error, content };
        Kind kind = Kind::loading;
        std::vector<SelectableFilterItemViewModel> items;  // loading and content
        std::optional<lumaform::AlertBannerViewModel> banner;  // error
        static State loading(std::vector<SelectableFilterItemViewModel> items) { return {Kind::loading, std::move(items), std::nullopt}; }
        static State error(lumaform::AlertBannerViewModel banner) { return {Kind::error, {}, std::move(banner)}; }
        static State content(std::vector<SelectableFilterItemViewModel> items) { return {Kind::content, std::move(items), std::nullopt}; }
        bool operator==(const State&) const = default;
    };

    // The model of the filter screen to push, by kind, in the order of `FilterType`.
    struct Filter {
        std::variant<std::shared_ptr<ContractTypeFilterViewModel>, std::shared_ptr<JobCategoryFilterViewModel>,
                     std::shared_ptr<LocationFilterViewModel>, std::shared_ptr<LanguageFilterViewModel>,
                     std::shared_ptr<StartDateFilterViewModel>, std::shared_ptr<BusinessTypeFilterViewModel>,
                     std::shared_ptr<CompanyCategoryFilterViewModel>, std::shared_ptr<StudyLevelFilterViewModel>>
            model;
        // 1 to 8 in case order.
        int id() const { return static_cast<int>(model.index()) + 1; }
    };

    // Seven copies of the placeholder row.
    static const std::vector<SelectableFilterItemViewModel>& placeholderItems();

    // Makes the three subscriptions (catalogue requests, profile, criteria); loads nothing yet.
    static std::shared_ptr<FiltersListViewModel> make(std::shared_ptr<SearchFiltersStore> store);

    reactive::Published<State> state{*this, State::loading(placeholderItems())};
    reactive::Published<std::optional<Filter>> filterToPush{*this, std::nullopt};
    reactive::Published<bool> shouldDisplayCCFilters{*this, false};
    reactive::Published<std::optional<FilterHeaderViewModel>> generalFilterHeaderViewModel{*this, std::nullopt};
    reactive::Published<std::optional<FilterHeaderViewModel>> ccFilterHeaderViewModel{*this, std::nullopt};
    const std::string title;
    const std::string resetButtonTitle;
    const std::string seeResultsButtonTitle;
    const std::string internalApplyFilterTitle;
    const std::string exclusiveFilterTitle;
    const std::string partnerFilterTitle;
    reactive::PassthroughSubject<reactive::Unit, reactive::Never> fetchFilterSubject;
    std::shared_ptr<SearchFiltersStore> store;
    std::vector<std::string> partnerSchoolIds;

    bool isInternalApplyFilterSelected() const { return store->searchCriterias->appliableOnThePlatform; }
    void setInternalApplyFilterSelected(bool selected);
    bool isExclusiveFilterSelected() const { return store->searchCriterias->isPrivate; }
    void setExclusiveFilterSelected(bool selected);
    bool isPartnerFilterSelected() const { return !store->searchCriterias->partnerSchoolIds.empty(); }
    void setPartnerFilterSelected(bool selected);

    // The eight rows, in the list's order, from the criteria.
    std::vector<SelectableFilterItemViewModel> makeItems(const SearchCriterias& searchCriterias) const;

    // A row's action: fetches the catalogue again and pushes the kind's screen built from it.
    void pushFilter(FilterType type);
    bool isFilterPushed() const { return filterToPush->has_value(); }
    // Writing false clears the pushed screen; writing true does nothing.
    void setFilterPushed(bool pushed) {
        if (!pushed) filterToPush.set(std::nullopt);
    }
    Filter makeFilter(FilterType type, const JobSearchFilters& filters) const;

private:
    struct Token {};

public:
    FiltersListViewModel(Token, std::shared_ptr<SearchFiltersStore> store);

private:
    void receiveCatalogue(const JobSearchFilters& filters);
    bool userCriteriaApplied_ = false;
    reactive::AnyCancellable pushRequest_;
    std::uint64_t pushTap_ = 0;

    // The catalogue requests still on their way (they are not serialised).
    std::vector<reactive::AnyCancellable> catalogueRequests_;
    // Last, so that the subscriptions end before the members their closures read (reactive::SubscriptionBag).
    reactive::SubscriptionBag cancellables;
};

}  // namespace kestrova
