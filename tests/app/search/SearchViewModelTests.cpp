// The search model against the local server: the debounce, the sort correction, pages, failures
// and the retry; time is the main queue's virtual clock.
#include <gtest/gtest.h>

#include "app/jobs/JobAdSaveManager.h"
#include "app/search/SearchViewModel.h"
#include "tests/app/search/SearchTestSupport.h"
#include "tests/support/HeldAnswer.h"

using namespace kestrova;
using SearchKind = SearchViewModel::State::Kind;
using nlohmann::json;
using testsupport::HeldAnswer;

namespace {

class SearchViewModelTest : public searchtest::SearchTest {
protected:
    SearchViewModelTest() {
        signIn();
        platform.server().clearRequestLog();
    }
    std::shared_ptr<SearchViewModel> makeModel() {
        auto model = SearchViewModel::make(std::make_shared<JobAdSaveManager>());
        // The catalogue (and the saved criteria it applies) first, then the search of the pause.
        EXPECT_TRUE(waitUntil([&] { return model->store->searchCriterias->selectedFiltersNumber() > 0; }));
        pass(0.3);
        EXPECT_TRUE(settled(model));
        // The tests search the whole catalogue of ads, not the student's saved criteria.
        const auto n = searches();
        model->store->resetFilters();
        pass(0.3);
        EXPECT_TRUE(settled(model, n + 1));
        return model;
    }
    std::size_t searches() { return platform.server().requests(searchtest::v1("SearchJobAd")).size(); }
    // Until at least `count` searches were received and answered and their answers delivered.
    bool settled(const std::shared_ptr<SearchViewModel>& model, std::size_t count = 1) {
        const bool done = waitUntil([&] {
            return searches() >= count && answered(searchtest::v1("SearchJobAd")) == searches() && model->state->kind != SearchKind::loading;
        });
        if (!done) {
            ADD_FAILURE() << "searches " << searches() << " answered " << answered(searchtest::v1("SearchJobAd")) << " state "
                          << static_cast<int>(model->state->kind) << " wanted " << count;
        }
        return done;
    }
    void type(const std::shared_ptr<SearchViewModel>& model, const std::string& text) {
        model->store->update([&](SearchCriterias& c) { c.searchText = text; });
    }
    static std::size_t jobRows(const SearchViewModel::State& state) {
        return static_cast<std::size_t>(std::count_if(state.items.begin(), state.items.end(),
                                                      [](const auto& item) { return item.kind == SearchViewModel::ContentItem::Kind::jobAd; }));
    }
};

}  // namespace

TEST_F(SearchViewModelTest, OneSearchPerPauseWithTheSortCorrectedWithoutText) {
    auto model = SearchViewModel::make(std::make_shared<JobAdSaveManager>());
    EXPECT_EQ(model->state->kind, SearchKind::loading);
    EXPECT_EQ(model->state->items.size(), 6u) << "the count row and five sample cards";
    pass(0.29);
    EXPECT_EQ(searches(), 0u);
    pass(0.01);
    ASSERT_TRUE(settled(model));
    const auto first = bodies(searchtest::v1("SearchJobAd"));
    ASSERT_GE(first.size(), 1u);
    EXPECT_EQ(first.back()["student_school_id"], signIn().school.uuid.uuidString());
    EXPECT_FALSE(first.back().contains("page_token"));

    // Three keystrokes and a sort within the pause: one search with the last text and the sort.
    const auto before = searches();
    type(model, "m");
    pass(0.1);
    type(model, "ma");
    pass(0.1);
    model->store->update([](SearchCriterias& c) { c.sort = SearchSort::mostRecent; });
    type(model, "mar");
    pass(0.3);
    ASSERT_TRUE(settled(model, before + 1));
    auto sent = bodies(searchtest::v1("SearchJobAd"));
    ASSERT_EQ(sent.size(), before + 1);
    EXPECT_EQ(sent.back()["query"], "mar");
    EXPECT_EQ(sent.back()["sort"], json({{"first_activated_at", 1}}));

    // A character typed and deleted again within the pause: nothing.
    type(model, "mark");
    pass(0.1);
    type(model, "mar");
    pass(0.3);
    EXPECT_FALSE(mainQueue.runUntil([&] { return searches() > before + 1; }, 0.5));

    // Without a text the date order is not sent, though the store keeps it.
    type(model, "");
    pass(0.3);
    ASSERT_TRUE(settled(model, before + 2));
    sent = bodies(searchtest::v1("SearchJobAd"));
    EXPECT_FALSE(sent.back().contains("sort"));
    EXPECT_EQ(model->store->searchCriterias->sort, SearchSort::mostRecent);
}

TEST_F(SearchViewModelTest, PagesFollowTheQueryOfTheirFirstPage) {
    auto model = makeModel();
    auto n = searches();
    type(model, "a");
    pass(0.3);
    ASSERT_TRUE(settled(model, n + 1));
    auto state = model->state.get();
    ASSERT_EQ(state.kind, SearchKind::content);
    ASSERT_GE(state.items.size(), 3u);
    EXPECT_EQ(state.items.front().kind, SearchViewModel::ContentItem::Kind::resultCount);
    ASSERT_EQ(state.items.back().kind, SearchViewModel::ContentItem::Kind::loadMore);
    const auto firstPageRows = jobRows(state);

    // The sort changes while the first page is shown; the loader still asks for the next page of
    // the first query (the new order's own search is debounced and has not run yet).
    model->store->update([](SearchCriterias& c) { c.sort = SearchSort::mostRecent; });
    state.items.back().loadMore.onAppear();
    ASSERT_TRUE(waitUntil([&] { return jobRows(model->state.get()) > firstPageRows; }));
    auto sent = bodies(searchtest::v1("SearchJobAd"));
    EXPECT_EQ(sent.back()["page_token"].get<std::string>().rfind("search.", 0), 0u) << sent.back();
    EXPECT_FALSE(sent.back().contains("sort")) << "the token belongs to the relevance order";
    EXPECT_EQ(sent.back()["query"], "a");
    state = model->state.get();
    EXPECT_EQ(jobRows(state), 2 * firstPageRows) << "the next rows, none twice";
    EXPECT_EQ(state.items.front().kind, SearchViewModel::ContentItem::Kind::resultCount);

    // Then the new order runs as a first page.
    pass(0.3);
    ASSERT_TRUE(settled(model, n + 3));  // the order's search set the placeholders, then its page
    sent = bodies(searchtest::v1("SearchJobAd"));
    EXPECT_EQ(sent.back()["sort"], json({{"first_activated_at", 1}}));
    EXPECT_FALSE(sent.back().contains("page_token"));
    EXPECT_EQ(jobRows(model->state.get()), firstPageRows);
}

TEST_F(SearchViewModelTest, FailuresNoResultsAndRetry) {
    auto model = makeModel();
    ASSERT_EQ(model->state->kind, SearchKind::content);

    // A next page failing over results: the banner, the rows and their loader stay; the next
    // success clears it.
    const auto shown = model->state.get();
    ASSERT_EQ(shown.items.back().kind, SearchViewModel::ContentItem::Kind::loadMore);
    platform.server().injectFault({.path = searchtest::v1("SearchJobAd"), .status = 500});
    shown.items.back().loadMore.onAppear();
    ASSERT_TRUE(waitUntil([&] { return model->alertBanner->has_value(); }));
    ASSERT_EQ(model->state->items.size(), shown.items.size());
    EXPECT_EQ(model->state->items[1].card, shown.items[1].card) << "the same rows, not rebuilt";
    EXPECT_EQ(model->state->items.back().kind, SearchViewModel::ContentItem::Kind::loadMore);
    EXPECT_EQ(model->alertBanner->value().message, "Something went wrong. Please try again.");

    // Nothing found: the no-result state, whatever the total says.
    const auto n = searches();
    type(model, "zzzz-nothing");
    pass(0.3);
    ASSERT_TRUE(settled(model, n + 1));
    EXPECT_EQ(model->state->kind, SearchKind::emptyResult);
    EXPECT_FALSE(model->alertBanner->has_value());
    EXPECT_EQ(model->state->noResult, SearchNoResultViewModel());

    // A failure without results: the full-screen error; the retry searches the store's criteria.
    platform.server().injectFault({.path = searchtest::v1("SearchJobAd"), .status = 500});
    type(model, "data");
    pass(0.3);
    ASSERT_TRUE(waitUntil([&] { return model->state->kind == SearchKind::error; }));
    model->retry();
    EXPECT_EQ(model->state->kind, SearchKind::loading);
    ASSERT_TRUE(settled(model, n + 3));
    EXPECT_EQ(model->state->kind, SearchKind::content);
    EXPECT_FALSE(model->alertBanner->has_value());
    EXPECT_EQ(bodies(searchtest::v1("SearchJobAd")).back()["query"], "data");

    // A failed search without a text, the date order kept in the store: the retry sends exactly
    // the search that failed, in the relevance order.
    const auto m = searches();
    platform.server().injectFault({.path = searchtest::v1("SearchJobAd"), .status = 500});
    model->store->update([](SearchCriterias& c) {
        c.searchText = "";
        c.sort = SearchSort::mostRecent;
    });
    pass(0.3);
    ASSERT_TRUE(waitUntil([&] { return model->state->kind == SearchKind::error; }));
    const auto failed = bodies(searchtest::v1("SearchJobAd")).back();
    EXPECT_FALSE(failed.contains("sort"));
    model->retry();
    ASSERT_TRUE(settled(model, m + 2));
    EXPECT_EQ(bodies(searchtest::v1("SearchJobAd")).back(), failed);
}

TEST_F(SearchViewModelTest, ALaterSearchCancelsTheOneInFlight) {
    auto model = makeModel();
    HeldAnswer slow(platform.server(), {.path = searchtest::v1("SearchJobAd")});
    model->search(model->store->searchCriterias.get(), std::nullopt);  // slow, with many results
    ASSERT_TRUE(waitUntil([&] { return slow.isHeld(); }));
    auto nothing = model->store->searchCriterias.get();
    nothing.searchText = "zzzz-nothing";
    model->search(nothing, std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return model->state->kind == SearchKind::emptyResult; }));
    ASSERT_TRUE(slow.release());
    ASSERT_TRUE(waitUntil([&] { return answered(searchtest::v1("SearchJobAd")) == searches(); }));
    // Logged is not yet delivered: were the earlier answer delivered, it would land within this second.
    EXPECT_FALSE(mainQueue.runUntil([&] { return model->state->kind != SearchKind::emptyResult; }, 1.0))
        << "the earlier answer reached the state";
}

TEST_F(SearchViewModelTest, ACatalogueLaterThanThePauseAndAResetEachSearchOnce) {
    // The catalogue lands after the first pause: the empty criteria are searched, then the saved
    // ones. A reset then searches the empty criteria once more, and once only: the log holds the
    // same body twice without any request having been sent twice.
    const auto catalogue = serverCatalogue();
    auto calls = playCatalogue();
    auto model = SearchViewModel::make(std::make_shared<JobAdSaveManager>());
    pass(0.3);
    ASSERT_TRUE(settled(model, 1));
    ASSERT_EQ(calls->size(), 1u);
    (*calls)[0].send(catalogue);
    mainQueue.runUntilIdle();
    ASSERT_GT(model->store->searchCriterias->selectedFiltersNumber(), 0);
    pass(0.3);
    ASSERT_TRUE(settled(model, 2));

    model->store->resetFilters();
    pass(0.3);
    ASSERT_TRUE(settled(model, 3));
    pass(0.3);
    EXPECT_FALSE(mainQueue.runUntil([&] { return searches() > 3; }, 0.5));
    const auto sent = bodies(searchtest::v1("SearchJobAd"));
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_TRUE(sent[0]["contract_types"].empty());
    EXPECT_FALSE(sent[1]["contract_types"].empty()) << "the saved criteria";
    EXPECT_EQ(sent[2], sent[0]);
}

TEST_F(SearchViewModelTest, CardsAskForDetailsInTheSearchContext) {
    auto model = makeModel();
    std::vector<JobDetailsData> asked;
    auto subscription = model->presentJobDetails.sink([&](const JobDetailsData& data) { asked.push_back(data); });
    const auto& card = model->state->items[1].card;
    ASSERT_TRUE(card);
    model->presentDetailsSubject.send(card->jobAd);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].displayContext, JobDetailsDisplayContext::search);
    EXPECT_EQ(asked[0].jobAd.id, card->jobAd.id);
}

// Her school changes while the tab is open (a save of the profile's form): the next search carries
// the new school, with the partner filter she chose following it, or dropped where the new school
// has no career centre to offer it.
TEST_F(SearchViewModelTest, TheSearchFollowsTheProfilesSchool) {
    struct Case {
        const char* name;
        bool inCareerCenter;
        std::vector<std::string> partners;
    };
    for (const auto& row : {Case{"career centre", true, {"universite-de-bordeaux", "bordeaux-career-centre"}},
                            Case{"no career centre", false, {}}}) {
        SCOPED_TRACE(row.name);
        auto lyon = signIn();
        lyon.inCareerCenter = true;
        publish(lyon);
        auto model = makeModel();
        model->filtersModel->setPartnerFilterSelected(true);
        pass(0.3);
        ASSERT_TRUE(settled(model, searches()));
        ASSERT_FALSE(model->store->searchCriterias->partnerSchoolIds.empty());

        auto bordeaux = lyon;
        bordeaux.school.id = "universite-de-bordeaux";
        bordeaux.school.uuid = *foundation::UUID::fromString("12df6f89-3d4b-437d-b997-ed4f173318df");
        bordeaux.school.mainCareerCenter = SchoolAutoComplete::MainCareerCenter{foundation::UUID::random(), "bordeaux-career-centre"};
        bordeaux.inCareerCenter = row.inCareerCenter;
        const auto before = searches();
        publish(bordeaux);
        pass(0.3);
        ASSERT_TRUE(settled(model, before + 1));
        const auto sent = bodies(searchtest::v1("SearchJobAd")).back();
        EXPECT_EQ(sent["school_ids"], json({"universite-de-bordeaux", "bordeaux-career-centre"}));
        EXPECT_EQ(sent["student_school_id"], bordeaux.school.uuid.uuidString());
        EXPECT_EQ(sent["partner_school_ids"], json(row.partners));
        EXPECT_EQ(model->store->emptyCriterias().schooldIds, (std::vector<std::string>{"universite-de-bordeaux", "bordeaux-career-centre"}))
            << "a reset keeps the new school";
    }
}
