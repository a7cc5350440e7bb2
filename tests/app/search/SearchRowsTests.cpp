// The small models of the search tab: the filter button's badge, the count row's sentence, its
// coloured number and its sort menu, the filter rows, and the place search's suggestions.
#include <gtest/gtest.h>

#include "app/search/SearchBarFilterViewModel.h"
#include "app/search/SearchResultCountViewModel.h"
#include "app/search/filters/SearchLocationViewModel.h"
#include "app/search/filters/SelectableFilterItemView.h"
#include "clients/Localization/Localization.h"
#include "platform/foundation/Bundle.h"
#include "tests/app/search/SearchTestSupport.h"

using namespace kestrova;

namespace {

// The tests build the small models straight on this store, without a screen, change the criteria
// through `update()` and read what the models then publish. The store has no schools, so a count
// or a badge comes from what the test itself selected. Only the place search goes further: it asks
// the local server, and its pauses are let run with `pass()`.
class SearchRowsTest : public searchtest::SearchTest {
protected:
    std::shared_ptr<SearchFiltersStore> store = std::make_shared<SearchFiltersStore>(foundation::UUID(), std::vector<std::string>{});
};

// Joins the coloured and the plain runs, so a sentence can be compared whole whatever its division
// into runs.
std::string plain(const lumaform::AttributedText& text) {
    std::string joined;
    for (const auto& run : text.runs) joined += run.text;
    return joined;
}

}  // namespace

TEST_F(SearchRowsTest, TheBadgeFollowsEverySelection) {
    SearchBarFilterViewModel bar(store);
    // With nothing selected the badge is absent; it is not the text "0".
    EXPECT_FALSE(bar.selectedFilters.get());
    int published = 0;
    auto watch = bar.selectedFilters.publisher().sink([&](const std::optional<std::string>&) { ++published; });
    store->update([](SearchCriterias& c) { c.isPrivate = true; });
    EXPECT_EQ(bar.selectedFilters.get(), "1");
    store->update([](SearchCriterias& c) {
        // Eleven entries, equal ones included, count as 11. With the private switch from before
        // and one for the two partner schools that makes 13.
        c.languages = std::vector<AvailableLanguageFilter>(11, {"fr", "French", 1});
        c.partnerSchoolIds = {"a", "b"};
    });
    EXPECT_EQ(bar.selectedFilters.get(), "13") << "each entry, and one for any partner school";
    store->update([](SearchCriterias& c) { c.searchText = "no filter"; });
    // One value on subscribing, then one for each of the three updates. The last left the badge at
    // 13, as the search text is not a filter.
    EXPECT_EQ(published, 4) << "every change publishes, equal or not";
    store->resetFilters();
    EXPECT_FALSE(bar.selectedFilters.get());
}

TEST_F(SearchRowsTest, TheCountSentenceColoursItsFirstDigitsAndTheMenuMovesItsMark) {
    struct Case {
        std::int64_t count;
        const char* sentence;
        std::size_t colouredRun;
    };
    // One has the singular sentence, zero takes the plural. The number opens each of these
    // sentences, so its run is the first.
    for (const auto& c : {Case{1, "1 job offer matches your search", 0}, Case{12, "12 job offers match your search", 0},
                          Case{0, "0 job offers match your search", 0}}) {
        SearchResultCountViewModel row(store, c.count);
        EXPECT_EQ(row.id, c.sentence);
        EXPECT_EQ(plain(row.text), c.sentence);
        EXPECT_EQ(row.text.runs[c.colouredRun].text, std::to_string(c.count));
        EXPECT_EQ(row.text.runs[c.colouredRun].color, lumaform::LumaformColor(0));
    }
    // Two rows made apart from the same store and count are equal: the comparison goes by content,
    // not by identity.
    SearchResultCountViewModel same(store, 12), again(store, 12);
    EXPECT_TRUE(same == again);
    EXPECT_FALSE(same.sortButtonEnabled) << "no text, no order to choose";

    store->update([](SearchCriterias& c) { c.searchText = "data"; });
    SearchResultCountViewModel row(store, 3);
    EXPECT_TRUE(row.sortButtonEnabled);
    ASSERT_EQ(row.menuItems->size(), 2u);
    EXPECT_EQ(row.menuItems.get()[0], (SortMenuItemViewModel{"Most relevant", SearchSort::default_, true}));
    int changes = 0;
    auto watch = store->searchCriterias.publisher().sink([&](const SearchCriterias&) { ++changes; });
    // Drops the value delivered on subscribing, so that only the two choices below are counted.
    changes = 0;
    row.choose(SearchSort::mostRecent);
    // The row does not have to be made again: its menu follows the store's order, and the mark has
    // left the first item.
    EXPECT_EQ(row.menuItems.get()[1], (SortMenuItemViewModel{"Most recent", SearchSort::mostRecent, true}));
    EXPECT_FALSE(row.menuItems.get()[0].isSelected);
    row.choose(SearchSort::mostRecent);
    EXPECT_EQ(changes, 2) << "choosing the selected order still publishes once";
    // Choosing an order changes the order alone; the rest of the criteria stays.
    EXPECT_EQ(store->searchCriterias->searchText, "data");
}

// The count of matches is written as the texts' language writes numbers, with its own grouping
// separator (Polish puts a no-break space, as ICU writes it, and leaves four digits together); the
// coloured run is that same text.
TEST_F(SearchRowsTest, TheCountSentenceGroupsItsDigitsAsTheLanguageWritesNumbers) {
    struct Case {
        const char* language;
        std::int64_t count;
        const char* digits;
        const char* sentence;
    };
    const Case cases[] = {
        {"pl", 16670, "16\u00a0670", "16\u00a0670 ofert pasuje do twojego wyszukiwania"},
        {"pl", 1670, "1670", "1670 ofert pasuje do twojego wyszukiwania"},
        {"de", 16670, "16.670", "16.670 Jobangebote passen zu deiner Suche"},
        {"en", 16670, "16,670", "16,670 job offers match your search"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + std::to_string(c.count));
        // The localisation is replaced before the row is made, so the sentence and the number
        // format both come from the case's language.
        env().localization =
            std::make_shared<Localization>(std::vector<std::string>{c.language}, foundation::Bundle::main());
        const SearchResultCountViewModel row(store, c.count);
        EXPECT_EQ(plain(row.text), c.sentence);
        // The run has to take in the separator. Stopping at the first character that is no digit
        // would colour only the 16 of "16,670".
        EXPECT_EQ(row.text.runs[0].text, c.digits);
        EXPECT_EQ(row.text.runs[0].color, lumaform::LumaformColor(0));
    }
}

TEST_F(SearchRowsTest, FilterRowsJoinAndCountTheirNames) {
    const SelectableFilterItemViewModel none("Contract type", {}, FilterType::contractType);
    // No names give no detail and no number at all, not an empty text and a zero.
    EXPECT_FALSE(none.detail);
    EXPECT_FALSE(none.selectedItemNumber);
    EXPECT_EQ(none.id, "Contract type");
    const SelectableFilterItemViewModel three("Language", {"French", "English", "Spanish"}, FilterType::language);
    EXPECT_EQ(three.detail, "French | English | Spanish");
    EXPECT_EQ(three.selectedItemNumber, "3");
    EXPECT_EQ(SelectableFilterItemViewModel::placeholder().id, "fake loading data");
}

TEST_F(SearchRowsTest, SuggestionsForTheLastTextOnlyAndOneLookupPerSubscriber) {
    auto model = SearchLocationViewModel::make();
    const auto path = "/kestrova.mobile.v2/MobileService/LocationAutocomplete";
    model->searchText.set("Ly");
    // The next text comes before the pause after "Ly" has run out, so "Ly" is never sent. The one
    // request in the log, with "Lyon" as its input, shows it.
    pass(0.1);
    model->searchText.set("Lyon");
    pass(0.3);
    ASSERT_TRUE(waitUntil([&] { return !model->searchResult->empty(); }));
    ASSERT_EQ(platform.server().requests(path).size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(platform.server().requests(path)[0].body)["input"], "Lyon");
    EXPECT_EQ(model->searchResult.get()[0]->value, "Lyon, Auvergne-Rhône-Alpes, France");

    // Erased: no rows, no request. A failing lookup: no rows, no message.
    model->searchText.set("");
    pass(0.3);
    EXPECT_TRUE(waitUntil([&] { return model->searchResult->empty(); })) << model->searchResult->size();
    EXPECT_EQ(platform.server().requests(path).size(), 1u);
    // The fault takes one request only: "Par" fails, and "Paris" further down is answered without
    // anything being undone.
    platform.server().injectFault({.path = path, .status = 500});
    model->searchText.set("Par");
    pass(0.3);
    // A request is in the log before it is answered, so its status is waited for as well. Without
    // that, the empty list could be checked before the failure had arrived.
    ASSERT_TRUE(waitUntil([&] { return platform.server().requests(path).size() == 2 && platform.server().requests(path)[1].status != 0; }));
    mainQueue.runUntilIdle();
    EXPECT_TRUE(model->searchResult->empty());
    // A failed lookup must not end the subscription to the text: the next text still brings
    // suggestions.
    model->searchText.set("Paris");
    pass(0.3);
    ASSERT_TRUE(waitUntil([&] { return !model->searchResult->empty(); }));

    // A tap: the row's spinner, the screen disabled; each subscriber looks the place up.
    std::vector<GooglePlaceLocation> first, second;
    // Both subscribe before the tap, so both receive the choice. The first callback takes the
    // completion, the second the place.
    auto a = model->didChooseLocation.sink([](const auto&) {}, [&](const GooglePlaceLocation& p) { first.push_back(p); });
    auto b = model->didChooseLocation.sink([](const auto&) {}, [&](const GooglePlaceLocation& p) { second.push_back(p); });
    const auto row = model->searchResult.get()[0];
    row->select();
    // Checked right after the tap, before the server's answer is waited for: the spinner and the
    // disabled screen cover that wait.
    EXPECT_TRUE(row->isLoading.get());
    EXPECT_TRUE(model->isViewDisabled.get());
    ASSERT_TRUE(waitUntil([&] { return first.size() == 1 && second.size() == 1; }));
    EXPECT_EQ(first[0].city, "Paris");
    // One tap, two subscribers, two requests: the lookup is run for each of them and its result is
    // not shared.
    EXPECT_EQ(platform.server().requests("/kestrova.mobile.v2/MobileService/LocationDetail").size(), 2u);
}
