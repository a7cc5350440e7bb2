// The filter screens' models: ticks, the unchanged-selection test and Confirm, for the contract
// type, the one-level lists, the category groups and the places.
#include <gtest/gtest.h>

#include "app/search/filters/CategoryFilterViewModels.h"
#include "app/search/filters/ContractTypeFilterViewModel.h"
#include "app/search/filters/ListFilterViewModels.h"
#include "app/search/filters/LocationFilterViewModel.h"
#include "tests/app/search/SearchTestSupport.h"

using namespace kestrova;

namespace {

// Builds a contract type or sub-type. The second field stays empty and the count defaults to 1;
// the comparisons below hold whatever the name and count are.
ContractCategoryFilter contract(const char* key, const char* name, std::int64_t count = 1, std::vector<ContractCategoryFilter> subs = {}) {
    return {key, std::nullopt, name, std::move(subs), count};
}
// Turns a small number into a valid UUID by padding it to twelve digits: 11 ends in 000000000011.
// The text is 36 characters, so the buffer of 37 leaves room for the terminator.
PositionCategoryFilter position(int id, const char* name, std::vector<PositionCategoryFilter> subs = {}) {
    char text[37];
    std::snprintf(text, sizeof text, "00000000-0000-4000-8000-%012d", id);
    return {*foundation::UUID::fromString(text), name, std::move(subs), id};
}
// Takes the city first, as an address is read, and reorders the arguments to the field order of
// GooglePlaceLocation: id, state, country, city, sub-state.
GooglePlaceLocation place(const char* id, std::optional<std::string> city, std::optional<std::string> state, const char* country,
                          std::optional<std::string> subState = std::nullopt) {
    return {id, std::move(state), country, std::move(city), std::move(subState)};
}

// Each test gets a fresh store, since GoogleTest builds a new fixture object per test. Within one
// test the store is shared by the models, so what one confirms the next one starts from.
class FilterModelsTest : public searchtest::SearchTest {
protected:
    std::shared_ptr<SearchFiltersStore> store = std::make_shared<SearchFiltersStore>(foundation::UUID(), std::vector<std::string>{});
};

}  // namespace

TEST_F(FilterModelsTest, ContractTypesTickAndConfirmOrderAside) {
    const std::vector<ContractCategoryFilter> catalogue{
        contract("WORK_STUDY", "Work-study", 9, {contract("A", "Apprenticeship", 12), contract("B", "Professionalisation", 0)}),
        contract("EMPTY", "No sub-types", 4)};
    // B is stored under another name and GONE is missing from the catalogue, so matching by key
    // and keeping unknown entries can both be seen.
    store->update([](SearchCriterias& c) {
        c.searchText = "kept";
        c.contractTypes = {contract("B", "old name"), contract("GONE", "Not offered")};
    });
    auto model = ContractTypeFilterViewModel::make(catalogue, store);
    const auto& cells = model->contractTypesCells.get();
    ASSERT_EQ(cells.size(), 2u) << "sub-types only; a type without any contributes nothing";
    EXPECT_EQ(cells[0]->title, "Apprenticeship (12)");
    EXPECT_EQ(cells[1]->title, "Professionalisation (0)");
    EXPECT_FALSE(cells[0]->isSelected.get());
    EXPECT_TRUE(cells[1]->isSelected.get()) << "ticked by key";
    EXPECT_TRUE(model->isConfirmButtonDisabled());

    // Ticking A makes the selection B, GONE, A, which differs from the store. Unticking it
    // restores B, GONE, and Confirm is disabled again.
    cells[0]->toggleSelection();
    EXPECT_FALSE(model->isConfirmButtonDisabled());
    cells[0]->toggleSelection();
    EXPECT_TRUE(model->isConfirmButtonDisabled());
    // Unticking removes B and ticking appends it, so B, GONE becomes GONE, B. The set is the same,
    // only the order has changed.
    cells[1]->toggleSelection();
    cells[1]->toggleSelection();
    // The expected entries have empty names and still compare equal, so equality does not look at
    // the name.
    EXPECT_EQ(model->tmpSelectedContractTypes.get(), (std::vector<ContractCategoryFilter>{contract("GONE", ""), contract("B", "")}));
    EXPECT_TRUE(model->isConfirmButtonDisabled()) << "order does not count";

    // A is appended after GONE and B, which puts it at index 2 once confirmed.
    cells[0]->toggleSelection();
    model->confirm();
    const auto& c = store->searchCriterias.get();
    ASSERT_EQ(c.contractTypes.size(), 3u);
    EXPECT_EQ(c.contractTypes[0].key, "GONE") << "an entry the catalogue lacks is written back";
    EXPECT_EQ(c.contractTypes[2].name, "Apprenticeship");
    EXPECT_EQ(c.searchText, "kept");
    EXPECT_TRUE(ContractTypeFilterViewModel::make({}, store)->contractTypesCells->empty());
}

TEST_F(FilterModelsTest, ListFiltersCompareAfterAnInsertionSortThatLeavesTheUndatedDateInPlace) {
    // Languages: order aside, duplicates count, the criteria's copy kept until re-ticked.
    const std::vector<AvailableLanguageFilter> languages{{"fr", "French", 3}, {"en", "English", 0}};
    // French carries a name and count unlike the catalogue's, and English is stored twice, to show
    // which copy survives and whether duplicates matter.
    store->update([](SearchCriterias& c) { c.languages = {{"fr", "Français", 9}, {"en", "English", 1}, {"en", "English", 1}}; });
    auto model = LanguageFilterViewModel::make(languages, store);
    const auto& rows = model->languageCellViewModels.get();
    EXPECT_EQ(rows[0]->name, "French (3)");
    EXPECT_EQ(rows[1]->name, "English (0)");
    EXPECT_TRUE(rows[0]->isSelected.get());
    EXPECT_TRUE(model->isConfirmButtonDisabled());
    // Unticking takes fr, en, en down to fr. Ticking again adds a single English, so two entries
    // now stand against the three stored and Confirm is enabled.
    rows[1]->toggleSelection();
    EXPECT_EQ(model->tmpSelectedLanguages->size(), 1u) << "both copies go";
    rows[1]->toggleSelection();
    EXPECT_FALSE(model->isConfirmButtonDisabled()) << "duplicates count";
    // Unticking drops the stored copy named "Français". Ticking appends the catalogue's entry at
    // the end, giving en, fr.
    rows[0]->toggleSelection();
    rows[0]->toggleSelection();
    EXPECT_EQ(model->tmpSelectedLanguages->back().name, "French") << "the catalogue's copy";
    model->confirm();
    EXPECT_EQ(store->searchCriterias->languages.size(), 2u);
    EXPECT_TRUE(store->searchCriterias->studyLevels.empty());

    // Start dates: the undated entry moves nowhere and stops the dated ones, so its place counts.
    const auto month = [](int n) { return StartDateFilter::dated(foundation::Date(800'000'000.0 + n * 2'700'000.0), {}); };
    // The undated entry comes first in the catalogue, so cell 0 is "As soon as possible" and cells
    // 1 and 2 are the dated months, in rising order.
    const std::vector<StartDateFilter> dates{StartDateFilter::now({}), month(1), month(2)};
    store->update([&](SearchCriterias& c) { c.startDates = {dates[0], dates[1]}; });
    auto starts = StartDateFilterViewModel::make(dates, store);
    const auto& cells = starts->startDateCellViewModels.get();
    EXPECT_EQ(cells[0]->name, "As soon as possible (0)");
    EXPECT_TRUE(cells[0]->isSelected.get());
    EXPECT_TRUE(cells[1]->isSelected.get());
    EXPECT_FALSE(cells[2]->isSelected.get());
    // Unticking and ticking the undated entry turns now, month 1 into month 1, now. The sort does
    // not move the undated entry back to the front, so the two lists differ although they hold the
    // same dates.
    cells[0]->toggleSelection();
    cells[0]->toggleSelection();
    EXPECT_FALSE(starts->isConfirmButtonDisabled()) << "the month, then the undated entry";
    starts->confirm();
    EXPECT_EQ(store->searchCriterias->startDates, (std::vector<StartDateFilter>{dates[1], dates[0]}));
    // A new model starts from the order just confirmed, so it has nothing to confirm.
    EXPECT_TRUE(StartDateFilterViewModel::make(dates, store)->isConfirmButtonDisabled());

    // Two dated months unticked and ticked again: order aside.
    store->update([&](SearchCriterias& c) { c.startDates = {dates[1], dates[2]}; });
    auto months = StartDateFilterViewModel::make(dates, store);
    // Cell 1 is month 1, so the selection goes from month 1, month 2 to month 2, month 1. With
    // dated entries only, sorting brings both lists to the same order.
    months->startDateCellViewModels.get()[1]->toggleSelection();
    months->startDateCellViewModels.get()[1]->toggleSelection();
    EXPECT_TRUE(months->isConfirmButtonDisabled());

    // No catalogue and no stored business types: an empty selection equals an empty one.
    EXPECT_TRUE(BusinessTypeFilterViewModel::make({}, store)->isConfirmButtonDisabled());
    auto levels = StudyLevelFilterViewModel::make({{"BAC_5", "Master", 2}}, store);
    levels->studyLevelCellViewModels.get()[0]->toggleSelection();
    levels->confirm();
    EXPECT_EQ(store->searchCriterias->studyLevels.size(), 1u);
    // The two start dates are those put in the store for the months model, which was never
    // confirmed. Confirming the study levels leaves them alone.
    EXPECT_EQ(store->searchCriterias->startDates.size(), 2u) << "only the member's field";
}

TEST_F(FilterModelsTest, CategoryGroupsSelectAllAndKeepTheirTicks) {
    const std::vector<PositionCategoryFilter> catalogue{
        position(1, "Business", {position(11, "Marketing"), position(12, "Sales"), position(13, "Account management")}),
        position(2, "Empty")};
    // Sales belongs to the first group, while 99 is in no group and must survive everything done
    // to the groups.
    store->update([&](SearchCriterias& c) { c.positionCategories = {position(12, "Sales"), position(99, "Not offered")}; });
    auto model = JobCategoryFilterViewModel::make(catalogue, store);
    const auto group = model->jobCategoriesCells.get()[0];
    EXPECT_EQ(group->title, "Business (1)");
    EXPECT_EQ(group->selectedCount(), 1);
    EXPECT_EQ(group->buttonTitle.get(), "Select all");
    EXPECT_TRUE(model->isConfirmButtonDisabled());

    model->open(group);
    EXPECT_TRUE(model->isBottomSheetPresented());
    // Selecting all adds only what is not ticked yet: Sales, 99 becomes Sales, 99, Marketing,
    // Account management. Sales is not added a second time.
    group->toggleAllSelection();
    EXPECT_EQ(group->selectedCount(), 3);
    EXPECT_EQ(group->buttonTitle.get(), "Deselect all");
    ASSERT_EQ(model->tmpSelectedJobCategories->size(), 4u) << "the two others appended once";
    EXPECT_EQ(model->tmpSelectedJobCategories.get()[2].name, "Marketing");
    EXPECT_FALSE(model->isConfirmButtonDisabled());
    model->setBottomSheetPresented(false);
    EXPECT_FALSE(model->isBottomSheetPresented());
    EXPECT_EQ(group->selectedCount(), 3) << "closing the sheet keeps the ticks";

    // With all three ticked the same call unticks them. Only the group's own entries go, so 99
    // stays.
    group->toggleAllSelection();
    EXPECT_EQ(model->tmpSelectedJobCategories->size(), 1u);
    EXPECT_EQ(model->tmpSelectedJobCategories.get()[0].name, "Not offered");

    // A group without sub-categories: nothing to tick, the deselect text.
    const auto empty = model->jobCategoriesCells.get()[1];
    // None of zero sub-categories is unticked, so the group reads as fully selected, and toggling
    // it changes nothing.
    EXPECT_EQ(empty->buttonTitle.get(), "Deselect all");
    empty->toggleAllSelection();
    EXPECT_EQ(model->tmpSelectedJobCategories->size(), 1u);

    // One of three ticked brings back "Select all". The selection is now 99 and Marketing, the two
    // entries that Confirm writes.
    group->cellViewModels.get()[0]->toggleSelection();
    EXPECT_EQ(group->buttonTitle.get(), "Select all");
    model->confirm();
    EXPECT_EQ(store->searchCriterias->positionCategories.size(), 2u);
}

TEST_F(FilterModelsTest, PlacesAreAddedOnceChangedAndRemovedWithTheirCounts) {
    const auto lyon = place("lyon", "Lyon", "Auvergne-Rhône-Alpes", "France", "Rhône");
    const auto bavaria = place("bav", std::nullopt, "Bavaria", "Germany");
    const auto germany = place("de", std::nullopt, std::nullopt, "Germany");
    store->update([&](SearchCriterias& c) { c.locations = {lyon, bavaria, germany}; });
    // Counts are looked up by the place's string value, which for a place with only a country is
    // just "Germany". Bavaria has no entry in the map and shows 0.
    LocationFilterViewModel model({{lyon.stringValue(), 12}, {"Germany", 40}}, store);
    const auto& rows = model.locationItemViewModels.get();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].value, "Lyon, France (12)");
    EXPECT_EQ(rows[1].value, "Bavaria, Germany (0)");
    EXPECT_EQ(rows[2].value, "Germany (40)");
    EXPECT_EQ(rows[2].title, "Location 3");
    EXPECT_TRUE(model.isSelectionUnchanged());

    // The same place in other letters or with another id is not added again.
    model.appendLocation(place("other-id", "LYON", "auvergne-rhône-alpes", "france", "rhône"));
    // The place differs from the listed Lyon in its id and in letter case only, so the list stays
    // at three.
    EXPECT_EQ(model.tmpSelectedLocations->size(), 3u);

    // Removing the second renumbers; the next place is numbered 3.
    model.handleEditResult({EditLocationFilterItemViewModel::Result::Delete{bavaria}});
    // With Bavaria gone, Germany moves up from third to second and its title follows its position.
    EXPECT_EQ(model.locationItemViewModels.get()[1].title, "Location 2");
    EXPECT_FALSE(model.isSelectionUnchanged());
    const auto paris = place("paris", "Paris", "Île-de-France", "France", "Paris");
    model.appendLocation(paris);
    EXPECT_EQ(model.locationItemViewModels.get()[2].title, "Location 3");

    // Changing the first moves the new place to the end; to a listed place, no duplicate.
    model.handleEditResult({EditLocationFilterItemViewModel::Result::Update{lyon, bavaria}});
    // Lyon is removed and Bavaria appended: Germany, Paris becomes Germany, Paris, Bavaria.
    // Bavaria can return because it was deleted before.
    EXPECT_EQ(model.tmpSelectedLocations.get(), (std::vector<GooglePlaceLocation>{germany, paris, bavaria}));
    // Paris is already listed, so Germany is removed and nothing is appended; the list shrinks by
    // one.
    model.handleEditResult({EditLocationFilterItemViewModel::Result::Update{germany, paris}});
    EXPECT_EQ(model.tmpSelectedLocations.get(), (std::vector<GooglePlaceLocation>{paris, bavaria}));
    // Changing a place to itself must neither lose it nor list it twice.
    model.handleEditResult({EditLocationFilterItemViewModel::Result::Update{paris, paris}});
    EXPECT_EQ(model.tmpSelectedLocations->size(), 2u);
    EXPECT_FALSE(model.refreshLocation->has_value());

    model.confirm();
    EXPECT_EQ(store->searchCriterias->locations, (std::vector<GooglePlaceLocation>{paris, bavaria}));
    // The same model reads as unchanged after Confirm, so the comparison is with what was last
    // confirmed, not with the selection it was built from.
    EXPECT_TRUE(model.isSelectionUnchanged());
}
