/*
 * Binds each of the four list filters to its criteria field, title key and row text, and builds
 * their rows. Each make() constructs a model from a catalogue list and the shared store, then
 * calls buildCells(), which compares the list with the temporary selection and gives every row a
 * handler that reports its ticks to the model. The two steps stay apart because that handler needs
 * a weak reference to the model, and none is available until a shared_ptr owns it.
 */
#include "app/search/filters/ListFilterViewModels.h"

#include <algorithm>

#include "app/core/Localized.h"
#include "app/search/SearchSupport.h"
#include "models/DateHelpers/DateFormatters.h"

namespace kestrova {

// Bases are initialised before members, so givenMember is still whole when its field and title key
// are read for the base; the move into member comes afterwards.
template <class Record>
ListFilterViewModel<Record>::ListFilterViewModel(ListFilterMember<Record> givenMember, std::vector<Record> givenList,
                                                 std::shared_ptr<SearchFiltersStore> givenStore)
    : FilterSelectionViewModel<Record>(givenMember.field, givenMember.titleKey, std::move(givenStore)),
      list(std::move(givenList)),
      member(std::move(givenMember)) {}

template <class Record>
void ListFilterViewModel<Record>::buildCells() {
    // The model owns the cells and the cells own this handler, so a strong reference here would
    // form a cycle that keeps them all alive.
    std::weak_ptr<ListFilterViewModel> weak = this->weak_from_this();
    auto handler = [weak](bool selected, const Record& record) {
        if (auto self = weak.lock()) self->setSelected(record, selected);
    };
    std::vector<std::shared_ptr<Cell>> rows;
    const auto& selection = this->tmpSelected.get();
    for (const auto& entry : list) {
        // Matches by the record's operator==: with a list of A, B, C and B selected, only the
        // second row starts ticked. A selected record that equals no entry of the list gets no
        // row.
        const bool selected = std::find(selection.begin(), selection.end(), entry) != selection.end();
        rows.push_back(std::make_shared<Cell>(selected, member.rowText(entry), handler, entry));
    }
    cells.set(std::move(rows));
}

// The constructor and buildCells() are defined in this .cpp, so other translation units can link
// only against the instantiations made here; a further record type needs its own line.
template class ListFilterViewModel<AvailableStudyLevelFilter>;
template class ListFilterViewModel<AvailableLanguageFilter>;
template class ListFilterViewModel<StartDateFilter>;
template class ListFilterViewModel<CompanyBusinessTypeFilter>;

namespace {

// Fits the three records with a name and a matchCount. A start date has its text derived from the
// date and its count in matchedCount, so that filter passes a lambda instead.
template <class Record>
std::string namedCount(const Record& record) {
    return search_detail::countedText(record.name, record.matchCount);
}

}  // namespace

std::string startDateText(const StartDateFilter& startDate) {
    if (!startDate.date) return localized("search_filter_start_date_asap_item_text");
    return parisMonthYearText(*startDate.date);
}

// Token is a private type, which leaves make() as the way in for outside code while the
// constructor stays public, as make_shared requires.
StudyLevelFilterViewModel::StudyLevelFilterViewModel(Token, std::vector<AvailableStudyLevelFilter> givenList, std::shared_ptr<SearchFiltersStore> givenStore)
    : ListFilterViewModel({&SearchCriterias::studyLevels, "search_filter_study_level_view_title", namedCount<AvailableStudyLevelFilter>}, std::move(givenList), std::move(givenStore)) {}

std::shared_ptr<StudyLevelFilterViewModel> StudyLevelFilterViewModel::make(std::vector<AvailableStudyLevelFilter> studyLevels, std::shared_ptr<SearchFiltersStore> store) {
    auto model = std::make_shared<StudyLevelFilterViewModel>(Token{}, std::move(studyLevels), std::move(store));
    model->buildCells();
    return model;
}

LanguageFilterViewModel::LanguageFilterViewModel(Token, std::vector<AvailableLanguageFilter> givenList, std::shared_ptr<SearchFiltersStore> givenStore)
    : ListFilterViewModel({&SearchCriterias::languages, "search_filter_language_view_title", namedCount<AvailableLanguageFilter>}, std::move(givenList), std::move(givenStore)) {}

std::shared_ptr<LanguageFilterViewModel> LanguageFilterViewModel::make(std::vector<AvailableLanguageFilter> languages, std::shared_ptr<SearchFiltersStore> store) {
    auto model = std::make_shared<LanguageFilterViewModel>(Token{}, std::move(languages), std::move(store));
    model->buildCells();
    return model;
}

StartDateFilterViewModel::StartDateFilterViewModel(Token, std::vector<StartDateFilter> givenList, std::shared_ptr<SearchFiltersStore> givenStore)
    : ListFilterViewModel({&SearchCriterias::startDates, "search_filter_start_date_view_title", [](const StartDateFilter& entry) { return search_detail::countedText(startDateText(entry), entry.matchedCount); }}, std::move(givenList), std::move(givenStore)) {}

std::shared_ptr<StartDateFilterViewModel> StartDateFilterViewModel::make(std::vector<StartDateFilter> startDates, std::shared_ptr<SearchFiltersStore> store) {
    auto model = std::make_shared<StartDateFilterViewModel>(Token{}, std::move(startDates), std::move(store));
    model->buildCells();
    return model;
}

BusinessTypeFilterViewModel::BusinessTypeFilterViewModel(Token, std::vector<CompanyBusinessTypeFilter> givenList, std::shared_ptr<SearchFiltersStore> givenStore)
    : ListFilterViewModel({&SearchCriterias::companyBusinessTypes, "search_filter_business_type_view_title", namedCount<CompanyBusinessTypeFilter>}, std::move(givenList), std::move(givenStore)) {}

std::shared_ptr<BusinessTypeFilterViewModel> BusinessTypeFilterViewModel::make(std::vector<CompanyBusinessTypeFilter> businessTypes, std::shared_ptr<SearchFiltersStore> store) {
    auto model = std::make_shared<BusinessTypeFilterViewModel>(Token{}, std::move(businessTypes), std::move(store));
    model->buildCells();
    return model;
}

}  // namespace kestrova
