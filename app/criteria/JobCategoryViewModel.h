#pragma once
// The job-category step: the catalogue's groups as rows counting their chosen sub-categories;
// a group's sheet ticks its sub-categories (select all / deselect all in its header). A category
// without sub-categories is ticked on its own row instead. Going on saves the chosen categories
// into the profile's criteria.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "NavigationRouter/NavigationAction.h"
#include "UserProfileService/SearchCriteria.h"
#include "app/criteria/AvailableSearchCriteriaStore.h"
#include "models/SharedModels/PositionCategory.h"
#include "platform/foundation/UUID.h"
#include "platform/lumaform/Components.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/Cancellable.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/PassthroughSubject.h"
#include "platform/reactive/Published.h"
#include "platform/reactive/Unit.h"

namespace kestrova {

class JobCategoryViewModel : public reactive::ObservableObject, public std::enable_shared_from_this<JobCategoryViewModel> {
public:
    using Handler = std::function<void(const PositionCategory& subCategory, bool isSelected)>;

    // One sub-category in a group's sheet.
    class SheetCellViewModel : public reactive::ObservableObject {
    public:
        SheetCellViewModel(std::string title, bool isSelected, PositionCategory category, Handler handler)
            : title(std::move(title)), isSelected(*this, isSelected), category(std::move(category)), handler(std::move(handler)) {}
        std::string title;
        reactive::Published<bool> isSelected;
        PositionCategory category;
        Handler handler;
        // Flips the tick, then tells the handler.
        void toggle();
    };

    // One group of the catalogue. A category without sub-categories is its own only choice: its
    // one cell is the category itself, and it has no sheet to open.
    class CategoryCellViewModel : public reactive::ObservableObject {
    public:
        CategoryCellViewModel(const PositionCategory& category, const std::vector<foundation::UUID>& selectedCategories,
                              Handler handler);
        std::string title;
        reactive::Published<std::string> buttonTitle;
        reactive::Published<std::vector<std::shared_ptr<SheetCellViewModel>>> cellViewModels;

        std::size_t selectedCount() const;
        bool choosesItself() const { return choosesItself_; }
        // Every sub-category chosen: all off; otherwise all on.
        void toggleAll();

    private:
        void updateButtonTitle();
        bool choosesItself_ = false;
    };

    static std::shared_ptr<JobCategoryViewModel> make(std::shared_ptr<criteria::AvailableSearchCriteriaStore> store,
                                                      SearchCriteria searchCriteria, SearchCriteriaCompletionSource source);

    reactive::Published<std::vector<std::shared_ptr<CategoryCellViewModel>>> cellViewModels;
    reactive::Published<std::shared_ptr<CategoryCellViewModel>> selectedCategoryViewModel;
    reactive::Published<std::optional<lumaform::AlertBannerViewModel>> alertBannerViewModel;
    reactive::Published<bool> isSavingCriteria;
    reactive::Published<std::vector<foundation::UUID>> selectedCategories;
    std::string title;
    std::string nextStepButtonTitle;
    std::string reloadButtonTitle;
    reactive::PassthroughSubject<reactive::Unit> didFinishSubject;
    reactive::AnyPublisher<reactive::Unit, reactive::Never> didFinish;
    std::vector<std::shared_ptr<CategoryCellViewModel>> cellViewModelsPlaceholder;
    // The criteria last known to be saved.
    SearchCriteria searchCriteria;
    std::shared_ptr<criteria::AvailableSearchCriteriaStore> store;
    SearchCriteriaCompletionSource source;

    bool isNextButtonEnabled() const { return !cellViewModels->empty() && !selectedCategories->empty(); }
    bool isSheetPresented() const { return selectedCategoryViewModel.get() != nullptr; }
    // Writing false closes the sheet; writing true does nothing.
    void setSheetPresented(bool presented);
    // A tap on a group's row: opens its sheet, or, for a category without sub-categories, chooses
    // it (or leaves it) at once.
    void tapCategory(const std::shared_ptr<CategoryCellViewModel>& group);

    void trackScreenViewed() const;
    void confirm();
    void loadAvailableSearchCriteria();
    // The reload button: back to `loading` for every step of the flow, then a new request.
    void reload();

private:
    struct Token {};

public:
    JobCategoryViewModel(Token, std::shared_ptr<criteria::AvailableSearchCriteriaStore> store, SearchCriteria searchCriteria,
                         SearchCriteriaCompletionSource source);

private:
    void apply(const criteria::AvailableSearchCriteriaStore::State& state);
    void showRows(const AvailableSearchCriteria& catalogue);
    void select(const PositionCategory& subCategory, bool isSelected);
    // The criteria as her saves leave them changed (a save of another screen queued, answered or
    // refused): the ticks follow while she has not changed them, no sheet of the step is open and
    // no save of this step is on its way.
    void follow(const SearchCriteria& latest);

    // Last, so that the subscriptions end before the members their closures read (reactive::SubscriptionBag).
    reactive::SubscriptionBag cancellables;
};

}  // namespace kestrova
