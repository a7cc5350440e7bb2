// The filters list model: its rows, toggles and career-centre section, the saved criteria applied
// to the first catalogue only, and the routing to the filter screens with catalogue answers the
// test sends itself.
#include <gtest/gtest.h>

#include "app/search/filters/FiltersListViewModel.h"
#include "tests/app/search/SearchTestSupport.h"

using namespace kestrova;
using ListKind = FiltersListViewModel::State::Kind;

namespace {

// Each test gets a store and a model of its own, over a catalogue service played by hand: every
// fetch adds a subject to `calls`, and nothing comes back until the test sends on it. A test makes
// the model fetch, answers through `answer()`, then reads the rows with `row()` or the opened
// screen with `pushed()`. The index given to `answer()` is the order of the fetches, which lets a
// test answer them late, twice or out of turn.
class FiltersListViewModelTest : public searchtest::SearchTest {
protected:
    FiltersListViewModelTest() : demo(signIn()), catalogue(serverCatalogue()) {
        // The catalogue is replaced before the model is made, so that its fetches land in `calls`.
        // Making the model fetches nothing, and a test's first fetch is therefore call 0.
        calls = playCatalogue();
        store = std::make_shared<SearchFiltersStore>(demo.school.uuid, std::vector<std::string>{demo.school.id});
        model = FiltersListViewModel::make(store);
    }
    // The subject stays open after a value, so the same call can be answered twice, as a stored
    // catalogue followed by a fresh one. Draining the queue lets the caller assert straight away.
    // The bounds check ends only this helper, not the test that called it.
    void answer(std::size_t call, const JobSearchFilters& filters) {
        ASSERT_LT(call, calls->size());
        (*calls)[call].send(filters);
        mainQueue.runUntilIdle();
    }
    // Read the result at once and do not hold it over a change, since the rows belong to the
    // model's current state. A missing kind throws, which fails the test instead of reading a
    // wrong row.
    const SelectableFilterItemViewModel& row(FilterType type) const {
        for (const auto& item : model->state->items)
            if (item.filterType == type) return item;
        throw std::runtime_error("no row");
    }
    // Gives null both when no screen is pushed and when the pushed one is of another kind, so a
    // non-null result proves the kind as well.
    template <class Model>
    std::shared_ptr<Model> pushed() const {
        if (!model->filterToPush.get()) return nullptr;
        const auto* held = std::get_if<std::shared_ptr<Model>>(&model->filterToPush.get()->model);
        return held ? *held : nullptr;
    }

    UserProfile demo;
    JobSearchFilters catalogue;
    std::shared_ptr<std::vector<CatalogueSubject>> calls;
    std::shared_ptr<SearchFiltersStore> store;
    std::shared_ptr<FiltersListViewModel> model;
};

}  // namespace

TEST_F(FiltersListViewModelTest, RowsFollowTheCriteriaAndTheFirstCatalogueBringsTheSavedOnes) {
    EXPECT_EQ(model->state->kind, ListKind::content) << "the criteria give the rows at once";
    ASSERT_EQ(model->state->items.size(), 8u);
    // The saved contract type is not in the store yet: it needs a catalogue to be matched against.
    EXPECT_FALSE(row(FilterType::contractType).detail);

    model->fetchFilterSubject.send(reactive::Unit{});
    // The whole state is compared, so loading has to carry the placeholder rows too, not only its
    // kind.
    EXPECT_EQ(model->state.get(), FiltersListViewModel::State::loading(FiltersListViewModel::placeholderItems()));
    EXPECT_EQ(model->state->items[0].id, "fake loading data");
    answer(0, catalogue);
    ASSERT_EQ(model->state->kind, ListKind::content);
    EXPECT_EQ(row(FilterType::contractType).detail, "Internship");
    EXPECT_EQ(row(FilterType::jobCategory).detail, "Marketing");
    EXPECT_EQ(row(FilterType::companyCategory).detail, "Software");
    EXPECT_EQ(row(FilterType::localisation).detail, "Lyon, France");
    // Three languages are joined with a bar into one text, and the number beside them counts the
    // same three.
    EXPECT_EQ(row(FilterType::language).detail, "French | English | Spanish");
    EXPECT_EQ(row(FilterType::language).selectedItemNumber, "3");
    EXPECT_EQ(row(FilterType::language).title, "Language of the offer");

    // The student drops the contract type; the fresh catalogue after the stored one keeps it so.
    store->update([](SearchCriterias& c) { c.contractTypes.clear(); });
    // Call 0 again, not a new fetch: this is the second value on one subscription. Were the saved
    // criteria applied for each value, the internship would be back in the row.
    answer(0, catalogue);
    EXPECT_FALSE(row(FilterType::contractType).detail) << "a second catalogue does not bring the saved criteria back";
    EXPECT_TRUE(store->searchCriterias->contractTypes.empty());

    // A reload after a failure: the banner, then the rows, still without the saved contract.
    model->fetchFilterSubject.send(reactive::Unit{});
    (*calls)[1].send(reactive::Completion<JobServiceError>::failure(JobServiceError::unknown()));
    mainQueue.runUntilIdle();
    ASSERT_EQ(model->state->kind, ListKind::error);
    EXPECT_EQ(model->state->banner->message, "The filters could not be loaded.");
    model->fetchFilterSubject.send(reactive::Unit{});
    // The failure ended call 1, so the reload is a third fetch with index 2. It is the first
    // catalogue to arrive since the failure, yet it still does not count as the first one for the
    // saved criteria.
    answer(2, catalogue);
    EXPECT_FALSE(row(FilterType::contractType).detail);

    // Start dates and places read as the student sees them.
    store->update([](SearchCriterias& c) {
        // A start date filter with nothing set stands for the earliest start.
        c.startDates = {StartDateFilter{}};
        // Neither place has a city. The first falls back to its region and gives "Bavaria,
        // Germany"; the second has no region either and gives the country alone.
        c.locations = {{"x", std::string("Bavaria"), "Germany", std::nullopt, std::nullopt}, {"y", std::nullopt, "Germany", std::nullopt, std::nullopt}};
    });
    EXPECT_EQ(row(FilterType::startDate).detail, "As soon as possible");
    EXPECT_EQ(row(FilterType::localisation).detail, "Bavaria, Germany | Germany");
}

// The first catalogue can come after the student has begun: the saved criteria then leave what
// the student set (and the screen they are ticking in) as it is.
TEST_F(FiltersListViewModelTest, ALateFirstCatalogueAppliesTheSavedCriteriaOnlyOverUntouchedOnes) {
    // `before` runs between the fetch and its answer, the gap in which the student can act.
    // `applied` tells whether the saved criteria are expected in the store afterwards.
    struct Case {
        const char* name;
        std::function<void(FiltersListViewModel&, SearchFiltersStore&)> before;
        bool applied;
    };
    const std::vector<Case> cases = {
        {"nothing changed", [](FiltersListViewModel&, SearchFiltersStore&) {}, true},
        {"typed", [](FiltersListViewModel&, SearchFiltersStore& s) { s.update([](SearchCriterias& c) { c.searchText = "data"; }); }, false},
        {"a switch", [](FiltersListViewModel& m, SearchFiltersStore&) { m.setInternalApplyFilterSelected(true); }, false},
        {"a filter screen open", [this](FiltersListViewModel& m, SearchFiltersStore&) {
             // Opening the screen makes a fetch of its own, after the one still waiting, so the
             // last call is the one to answer here. The criteria stay untouched in this case: the
             // open screen alone has to hold the saved ones back.
             m.pushFilter(FilterType::language);
             answer(calls->size() - 1, catalogue);
         }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new store and model for each case, because a model applies the saved criteria once at
        // most and a used one would prove nothing.
        store = std::make_shared<SearchFiltersStore>(demo.school.uuid, std::vector<std::string>{demo.school.id});
        model = FiltersListViewModel::make(store);
        model->fetchFilterSubject.send(reactive::Unit{});
        // `calls` goes on growing from case to case, so the index is taken right after the fetch:
        // 0 in the first case, higher in the later ones.
        const auto first = calls->size() - 1;
        c.before(*model, *store);
        // A copy taken after the student's change and before the late answer, to compare the whole
        // criteria with.
        const auto set = store->searchCriterias.get();
        const bool open = model->isFilterPushed();
        answer(first, catalogue);
        ASSERT_EQ(model->state->kind, ListKind::content);
        if (c.applied) {
            EXPECT_EQ(row(FilterType::contractType).detail, "Internship");
        } else {
            EXPECT_EQ(store->searchCriterias.get(), set) << "what the student set stays";
            EXPECT_FALSE(row(FilterType::contractType).detail);
            // `open` is true only in the case with the filter screen; in the other two this shows
            // that the late catalogue opens nothing.
            EXPECT_EQ(model->isFilterPushed(), open) << "the screen being ticked stays";
        }
    }
}

TEST_F(FiltersListViewModelTest, TogglesAndTheCareerCentreSection) {
    ASSERT_TRUE(demo.inCareerCenter);
    EXPECT_TRUE(model->shouldDisplayCCFilters.get());
    ASSERT_TRUE(model->ccFilterHeaderViewModel.get());
    EXPECT_EQ(model->ccFilterHeaderViewModel.get()->title, "Offers of " + demo.school.name);
    EXPECT_EQ(model->generalFilterHeaderViewModel.get()->title, "All offers");
    // The order counts, as lists are compared: the student's own school first, then the main
    // career centre when the school has one.
    std::vector<std::string> partners{demo.school.id};
    if (demo.school.mainCareerCenter) partners.push_back(demo.school.mainCareerCenter->id);
    EXPECT_EQ(model->partnerSchoolIds, partners);

    model->setPartnerFilterSelected(true);
    EXPECT_EQ(store->searchCriterias->partnerSchoolIds, partners);
    EXPECT_TRUE(model->isPartnerFilterSelected());
    model->setInternalApplyFilterSelected(true);
    model->setExclusiveFilterSelected(true);
    // The partner schools count as one filter however many ids they hold; the internal and the
    // exclusive switch make it three.
    EXPECT_EQ(store->searchCriterias->selectedFiltersNumber(), 3);
    model->setPartnerFilterSelected(false);
    EXPECT_TRUE(store->searchCriterias->partnerSchoolIds.empty());

    // A profile without a career centre hides the section and keeps what it had.
    auto elsewhere = demo;
    // Name and flag change together, so the old title below shows that the header is not rebuilt
    // for a profile outside a career centre.
    elsewhere.inCareerCenter = false;
    elsewhere.school.name = "Another school";
    publish(elsewhere);
    EXPECT_FALSE(model->shouldDisplayCCFilters.get());
    EXPECT_EQ(model->ccFilterHeaderViewModel.get()->title, "Offers of " + demo.school.name);
    EXPECT_EQ(model->partnerSchoolIds, partners);
}

TEST_F(FiltersListViewModelTest, TheScreenOfTheLastTapWinsAndKeepsItsTicks) {
    // A tap, then another before the first answer: only the second row's screen is pushed.
    model->pushFilter(FilterType::contractType);
    model->pushFilter(FilterType::language);
    ASSERT_EQ(calls->size(), 2u);
    // The answers come in the order of the taps, and the first belongs to a row the student has
    // already left.
    answer(0, catalogue);
    EXPECT_FALSE(model->isFilterPushed()) << "the answer of an earlier tap pushes nothing";
    answer(1, catalogue);
    auto languages = pushed<LanguageFilterViewModel>();
    ASSERT_TRUE(languages);
    EXPECT_EQ(model->filterToPush.get()->id(), 4);

    // The student ticks; the fresh catalogue after the stored one keeps this screen and its ticks.
    languages->languageCellViewModels.get()[1]->toggleSelection();
    // The second catalogue on the same call must not build the screen anew: a new model would have
    // lost the tick. Comparing the pointers shows that it is the same one.
    answer(1, catalogue);
    EXPECT_EQ(pushed<LanguageFilterViewModel>(), languages);
    // The tick is held by the screen alone until it is confirmed. No saved language is counted,
    // since this test never asked for the list's own catalogue.
    EXPECT_EQ(languages->tmpSelectedLanguages->size(), 1u);

    // Confirm writes the criteria, which closes the screen.
    languages->confirm();
    EXPECT_FALSE(model->isFilterPushed());
    EXPECT_EQ(row(FilterType::language).selectedItemNumber, "1");

    // Opening the company sectors leaves the store as it is: no change, so no close and no search.
    store->update([&](SearchCriterias& c) {
        // The sectors are stored in the reverse of the catalogue's order, second group before
        // first, so a comparison that minds the order would enable the confirm button.
        c.companyCategories = {catalogue.companyCategories[1].subCategories[1], catalogue.companyCategories[0].subCategories[0]};
    });
    const auto before = store->searchCriterias.get();
    int changes = 0;
    auto watch = store->searchCriterias.publisher().sink([&](const SearchCriterias&) { ++changes; });
    // Subscribing delivers the current criteria at once, which already counted as one. The counter
    // restarts here so that it holds real changes only.
    changes = 0;
    model->pushFilter(FilterType::companyCategory);
    answer(calls->size() - 1, catalogue);
    auto sectors = pushed<CompanyCategoryFilterViewModel>();
    ASSERT_TRUE(sectors);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(store->searchCriterias.get(), before);
    EXPECT_TRUE(sectors->isConfirmButtonDisabled()) << "the same sectors in another order are unchanged";

    // A failed fetch pushes nothing; back navigation clears the pushed screen.
    model->setFilterPushed(true);
    EXPECT_TRUE(model->isFilterPushed());
    model->setFilterPushed(false);
    model->pushFilter(FilterType::studyLevel);
    // The failure is sent by hand, with its own draining of the queue, because `answer()` sends
    // catalogues only.
    calls->back().send(reactive::Completion<JobServiceError>::failure(JobServiceError::unknown()));
    mainQueue.runUntilIdle();
    EXPECT_FALSE(model->isFilterPushed());
}

TEST_F(FiltersListViewModelTest, MakeFilterBuildsEachKindFromItsList) {
    const std::vector<std::pair<FilterType, int>> kinds{
        {FilterType::contractType, 1}, {FilterType::jobCategory, 2}, {FilterType::localisation, 3}, {FilterType::language, 4},
        {FilterType::startDate, 5},    {FilterType::businessType, 6}, {FilterType::companyCategory, 7}, {FilterType::studyLevel, 8}};
    // The id tells the kinds apart without looking at the model inside. The 4 expected of the
    // language screen in the test above is this same number.
    for (const auto& [type, id] : kinds) EXPECT_EQ(model->makeFilter(type, catalogue).id(), id);
    auto contracts = std::get<std::shared_ptr<ContractTypeFilterViewModel>>(model->makeFilter(FilterType::contractType, catalogue).model);
    std::size_t subTypes = 0;
    // One cell for each second-level type; the groups themselves get none, so only the
    // sub-categories are added up.
    for (const auto& type : catalogue.contractTypes) subTypes += type.subCategories.size();
    EXPECT_EQ(contracts->contractTypesCells->size(), subTypes);
    auto dates = std::get<std::shared_ptr<StartDateFilterViewModel>>(model->makeFilter(FilterType::startDate, catalogue).model);
    ASSERT_EQ(dates->startDateCellViewModels->size(), 15u);
    // The number in brackets is the catalogue's count for that start date, so it is built from the
    // catalogue and not written out.
    EXPECT_EQ(dates->startDateCellViewModels.get()[0]->name, "As soon as possible (" +
                                                             std::to_string(catalogue.startDates[0].matchedCount) + ")");
}
