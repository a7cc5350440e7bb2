#pragma once
// The two filters whose values come in two levels, job categories and company sectors: one group
// row per catalogue entry, a bottom sheet per group with its sub-categories to tick one by one or
// all at once, a temporary selection of sub-categories, and Confirm that writes it into the
// criteria. One design over the two record types.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/search/filters/FilterSelectionViewModel.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/Published.h"

namespace kestrova {

template <class Record>
class CategorySheetCellViewModel : public reactive::ObservableObject {
public:
    CategorySheetCellViewModel(std::string title, bool selected, Record record, std::function<void(const Record&, bool)> handler)
        : title(std::move(title)), isSelected(*this, selected), record(std::move(record)), handler(std::move(handler)) {}
    const std::string title;
    reactive::Published<bool> isSelected;
    const Record record;
    const std::function<void(const Record&, bool)> handler;
    void toggleSelection() {
        isSelected.set(!isSelected.get());
        if (handler) handler(record, isSelected.get());
    }
};

template <class Record>
class CategoryGroupViewModel : public reactive::ObservableObject,
                               public std::enable_shared_from_this<CategoryGroupViewModel<Record>> {
public:
    using SheetCellViewModel = CategorySheetCellViewModel<Record>;

    // The group of a catalogue entry; its rows ticked from `selection`, each reporting to `handler`.
    static std::shared_ptr<CategoryGroupViewModel> make(const Record& entry, const std::vector<Record>& selection,
                                                        std::function<void(const Record&, bool)> handler);

private:
    struct Token {};

public:
    explicit CategoryGroupViewModel(Token) {}

    reactive::Published<std::vector<std::shared_ptr<SheetCellViewModel>>> cellViewModels{*this};
    reactive::Published<std::string> buttonTitle{*this, ""};
    std::string bottomSheetTitle;
    std::string title;

    int selectedCount() const;
    // Deselect-all once every row is ticked (or there is none), else select-all.
    void updateButtonTitle();
    void toggleAllSelection();
};

// What distinguishes one member: the criteria field it writes and its title.
template <class Record>
struct CategoryFilterMember {
    std::vector<Record> SearchCriterias::*field;
    const char* titleKey;
};

template <class Record>
class CategoryFilterViewModel : public FilterSelectionViewModel<Record>,
                                public std::enable_shared_from_this<CategoryFilterViewModel<Record>> {
public:
    using Group = CategoryGroupViewModel<Record>;
    using SheetCellViewModel = CategorySheetCellViewModel<Record>;

    reactive::Published<std::vector<std::shared_ptr<Group>>> groups{*this};
    reactive::Published<std::shared_ptr<Group>> openGroup{*this, nullptr};
    const std::vector<Record> catalogue;
    const CategoryFilterMember<Record> member;

    bool isBottomSheetPresented() const { return openGroup.get() != nullptr; }
    // Writing false closes the sheet; writing true does nothing.
    void setBottomSheetPresented(bool presented) {
        if (!presented) openGroup.set(nullptr);
    }
    void open(const std::shared_ptr<Group>& group) { openGroup.set(group); }

protected:
    CategoryFilterViewModel(CategoryFilterMember<Record> member, std::vector<Record> catalogue,
                            std::shared_ptr<SearchFiltersStore> store);
    // Builds the groups; once, by make(), when the model is shared.
    void buildGroups();
};

// The members, with their own names for the shared fields.
class JobCategoryFilterViewModel : public CategoryFilterViewModel<PositionCategoryFilter> {
public:
    using JobCategoryCellViewModel = Group;
    static std::shared_ptr<JobCategoryFilterViewModel> make(std::vector<PositionCategoryFilter> positionCategories,
                                                            std::shared_ptr<SearchFiltersStore> store);
    reactive::Published<std::vector<std::shared_ptr<Group>>>& jobCategoriesCells = groups;
    reactive::Published<std::shared_ptr<Group>>& selectedSubCategoriesViewModel = openGroup;
    reactive::Published<std::vector<PositionCategoryFilter>>& tmpSelectedJobCategories = tmpSelected;
    const std::vector<PositionCategoryFilter>& positionCategories = catalogue;

private:
    struct Token {};

public:
    JobCategoryFilterViewModel(Token, std::vector<PositionCategoryFilter> positionCategories, std::shared_ptr<SearchFiltersStore> store);
};

class CompanyCategoryFilterViewModel : public CategoryFilterViewModel<CompanyCategoryFilter> {
public:
    using CompanyCategoryCellViewModel = Group;
    static std::shared_ptr<CompanyCategoryFilterViewModel> make(std::vector<CompanyCategoryFilter> companyCategories,
                                                                std::shared_ptr<SearchFiltersStore> store);
    reactive::Published<std::vector<std::shared_ptr<Group>>>& cells = groups;
    reactive::Published<std::shared_ptr<Group>>& selectedCell = openGroup;
    reactive::Published<std::vector<CompanyCategoryFilter>>& selectedContractCategories = tmpSelected;

private:
    struct Token {};

public:
    CompanyCategoryFilterViewModel(Token, std::vector<CompanyCategoryFilter> companyCategories, std::shared_ptr<SearchFiltersStore> store);
};

}  // namespace kestrova
