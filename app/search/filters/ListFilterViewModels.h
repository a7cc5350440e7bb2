#pragma once
// The four one-level filters (study level, language, start date, business type): every entry of
// one catalogue list as a tickable row with its match count, a temporary selection, and Confirm
// that writes it into one field of the criteria. One design over four record types.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/search/filters/FilterSelectionViewModel.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/Published.h"

namespace kestrova {

template <class Record>
class ListFilterCellViewModel : public reactive::ObservableObject {
public:
    ListFilterCellViewModel(bool selected, std::string name, std::function<void(bool, const Record&)> handler, Record record)
        : isSelected(*this, selected), name(std::move(name)), selectionHandler(std::move(handler)), record(std::move(record)) {}
    reactive::Published<bool> isSelected;
    const std::string name;
    const std::function<void(bool, const Record&)> selectionHandler;
    const Record record;
    void toggleSelection() {
        isSelected.set(!isSelected.get());
        if (selectionHandler) selectionHandler(isSelected.get(), record);
    }
};

// What distinguishes one member: its record, the criteria field it writes, its title and row label.
template <class Record>
struct ListFilterMember {
    std::vector<Record> SearchCriterias::*field;
    const char* titleKey;
    std::function<std::string(const Record&)> rowText;
};

template <class Record>
class ListFilterViewModel : public FilterSelectionViewModel<Record>,
                            public std::enable_shared_from_this<ListFilterViewModel<Record>> {
public:
    using Cell = ListFilterCellViewModel<Record>;

    reactive::Published<std::vector<std::shared_ptr<Cell>>> cells{*this};
    const std::vector<Record> list;
    const ListFilterMember<Record> member;

protected:
    ListFilterViewModel(ListFilterMember<Record> member, std::vector<Record> list, std::shared_ptr<SearchFiltersStore> store);
    // Builds the rows; once, by make(), when the model is shared.
    void buildCells();
};

// The members, with their own names for the shared fields.
class StudyLevelFilterViewModel : public ListFilterViewModel<AvailableStudyLevelFilter> {
public:
    using StudyLevelCellViewModel = Cell;
    static std::shared_ptr<StudyLevelFilterViewModel> make(std::vector<AvailableStudyLevelFilter> studyLevels, std::shared_ptr<SearchFiltersStore> store);
    reactive::Published<std::vector<std::shared_ptr<Cell>>>& studyLevelCellViewModels = cells;
    reactive::Published<std::vector<AvailableStudyLevelFilter>>& tmpSelectedStudyLevels = tmpSelected;
    const std::vector<AvailableStudyLevelFilter>& studyLevels = list;

private:
    struct Token {};

public:
    StudyLevelFilterViewModel(Token, std::vector<AvailableStudyLevelFilter> list, std::shared_ptr<SearchFiltersStore> store);
};

class LanguageFilterViewModel : public ListFilterViewModel<AvailableLanguageFilter> {
public:
    using LanguageCellViewModel = Cell;
    static std::shared_ptr<LanguageFilterViewModel> make(std::vector<AvailableLanguageFilter> languages, std::shared_ptr<SearchFiltersStore> store);
    reactive::Published<std::vector<std::shared_ptr<Cell>>>& languageCellViewModels = cells;
    reactive::Published<std::vector<AvailableLanguageFilter>>& tmpSelectedLanguages = tmpSelected;
    const std::vector<AvailableLanguageFilter>& languages = list;

private:
    struct Token {};

public:
    LanguageFilterViewModel(Token, std::vector<AvailableLanguageFilter> list, std::shared_ptr<SearchFiltersStore> store);
};

class StartDateFilterViewModel : public ListFilterViewModel<StartDateFilter> {
public:
    using StartDateCellViewModel = Cell;
    static std::shared_ptr<StartDateFilterViewModel> make(std::vector<StartDateFilter> startDates, std::shared_ptr<SearchFiltersStore> store);
    reactive::Published<std::vector<std::shared_ptr<Cell>>>& startDateCellViewModels = cells;
    reactive::Published<std::vector<StartDateFilter>>& tmpSelectedStarteDates = tmpSelected;
    const std::vector<StartDateFilter>& startDates = list;

private:
    struct Token {};

public:
    StartDateFilterViewModel(Token, std::vector<StartDateFilter> list, std::shared_ptr<SearchFiltersStore> store);
};

class BusinessTypeFilterViewModel : public ListFilterViewModel<CompanyBusinessTypeFilter> {
public:
    using BusinessTypeCellViewModel = Cell;
    static std::shared_ptr<BusinessTypeFilterViewModel> make(std::vector<CompanyBusinessTypeFilter> businessTypes, std::shared_ptr<SearchFiltersStore> store);
    reactive::Published<std::vector<std::shared_ptr<Cell>>>& businessTypeCellViewModels = cells;
    reactive::Published<std::vector<CompanyBusinessTypeFilter>>& tmpSelectedBusinessTypes = tmpSelected;
    const std::vector<CompanyBusinessTypeFilter>& businessTypes = list;

private:
    struct Token {};

public:
    BusinessTypeFilterViewModel(Token, std::vector<CompanyBusinessTypeFilter> list, std::shared_ptr<SearchFiltersStore> store);
};

// "as soon as possible" without a date, else the month and year.
std::string startDateText(const StartDateFilter& startDate);

}  // namespace kestrova
