/*
 * Tests the list of saved jobs: its states, its paging, and how it follows saves, unsaves and
 * dismisses made on other screens. A load starts with reloadIfNeeded() or when the loader row
 * appears, and a first page's answer turns the state into content, the empty state or an error.
 * Two tests load from the local platform; the others replace the service call and answer requests
 * by hand. List and tests share one JobAdSaveManager: an announced save or unsave changes rows
 * only when the manager also holds that action, so tests reserve it first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "JobService/JobService.h"
#include "app/jobs/JobAdCardViewModel.h"
#include "app/jobs/JobAdSaveManager.h"
#include "app/myjobs/SavedJobAdsViewModel.h"
#include "platform/reactive/Just.h"
#include "services/Services/Services.h"
#include "tests/app/myjobs/MyJobsTestSupport.h"

using kestrova::JobAdSaveManager;
using kestrova::SavedJobAds;
using kestrova::SavedJobAdsViewModel;
using Kind = SavedJobAdsViewModel::State::Kind;
using Action = JobAdSaveManager::Action;
using Result = JobAdSaveManager::ActionResult;

namespace {

const auto kSavedContext = kestrova::TrackingEvent::JobScreenContext::of(kestrova::TrackingEvent::JobScreenContext::Case::saved);

// Numbers run on from first, so savedPage(10, 10, ...) holds jobs 10 to 19. Tests pick overlapping
// ranges to see repeats dropped.
SavedJobAds savedPage(int first, int count, std::optional<std::string> token) {
    return SavedJobAds{myjobstest::numberedAds(first, count, true), std::move(token)};
}

class SavedJobAdsTest : public myjobstest::SignedInTest {
protected:
    std::shared_ptr<JobAdSaveManager> manager = std::make_shared<JobAdSaveManager>();
    std::shared_ptr<SavedJobAdsViewModel> model = std::make_shared<SavedJobAdsViewModel>(manager);

    // Returns the shared pointer itself, so comparing two calls tells an edited list from a
    // replaced one. It throws when the state has no list, as ASSERT_* cannot be used in a function
    // that returns a value.
    std::shared_ptr<kestrova::SavedJobAdsListViewModel> list() {
        const auto* shown = model->state.get().list();
        if (!shown) throw std::runtime_error("the saved list shows no rows");
        return *shown;
    }
    std::vector<std::string> rowIds() {
        std::vector<std::string> ids;
        for (const auto& item : list()->content.get()) ids.push_back(item.id());
        return ids;
    }
    void loaderAppears() {
        const auto& rows = list()->content.get();
        ASSERT_FALSE(rows.empty());
        ASSERT_TRUE(rows.back().pageLoader());
        rows.back().pageLoader()->onAppear();
    }
    // What another screen's save, unsave or dismiss announces on the shared stream.
    void announce(const Result& result) { manager->actionResultSubject.send(result); }
    // Another screen's action as the manager has it while its screen still holds it (a card's
    // delay): on its way, and announced.
    void actOn(const Action& action, const kestrova::JobAdModel& ad) {
        // Reserving comes first: the list checks the manager when the result arrives, and would
        // ignore an unsave that the manager does not hold. The ticket is kept in held, since
        // dropping it ends the action.
        held.push_back(manager->reserve(action, ad));
        announce(Result::success(action, ad));
    }
    std::vector<JobAdSaveManager::Ticket> held;
};

// Against a stand-in of the service call, answered by the test.
class SavedJobAdsPagingTest : public SavedJobAdsTest {
protected:
    // The model is already built, as a member of the base class, so the replacement works only
    // because the model looks up listSavedJobs when it loads.
    SavedJobAdsPagingTest() { env().services->jobs.listSavedJobs = pages.closure(); }
    void answer(std::size_t call, const SavedJobAds& page) {
        // at() throws when the call was never made, so a missing request fails the test here. The
        // queue then runs until idle so that the answer has reached the model on return.
        pages.calls.at(call).succeed(page);
        mainQueue.runUntilIdle();
    }
    void showFirstPage(const SavedJobAds& page) {
        model->reloadIfNeeded();
        answer(pages.calls.size() - 1, page);
        ASSERT_EQ(model->state.get().kind(), Kind::content);
    }
    myjobstest::PagedCalls<SavedJobAds> pages;
};

}  // namespace

TEST_F(SavedJobAdsTest, TheDemoStudentsSavedJobsLoadPageByPageAndOpenAsSaved) {
    ASSERT_EQ(model->state.get().kind(), Kind::loading);
    EXPECT_EQ(model->state.get().placeholders()->size(), 7u);
    EXPECT_TRUE(platform.server().requests("/kestrova.mobile.v1/MobileService/ListSavedJobAds").empty());

    model->reloadIfNeeded();
    ASSERT_TRUE(mainQueue.runUntil([&] { return model->state.get().kind() == Kind::content; }, 30));
    auto ids = rowIds();
    ASSERT_EQ(ids.size(), 11u) << "ten saved jobs and the loader of the next page";
    EXPECT_EQ(ids.back(), "pageLoader");
    loaderAppears();
    ASSERT_TRUE(mainQueue.runUntil([&] { return rowIds().size() > 11; }, 30));
    EXPECT_EQ(rowIds()[0], ids[0]);

    std::vector<kestrova::JobDetailsData> opened;
    auto openings = model->presentJobDetails.sink([&](const kestrova::JobDetailsData& data) { opened.push_back(data); });
    const auto first = (*list()->content.get()[0].job())->jobAd;
    model->presentDetailsForTesting(first);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], (kestrova::JobDetailsData{first, kestrova::JobDetailsDisplayContext::saved}));
}

TEST_F(SavedJobAdsTest, AFailedFirstPageShowsTheErrorAndTheReloadStartsFromPlaceholders) {
    // The fault hits the first load only: the second one below succeeds without the test removing
    // it.
    platform.server().injectFault({.path = "/kestrova.mobile.v1/MobileService/ListSavedJobAds", .status = 503});
    model->reloadIfNeeded();
    ASSERT_TRUE(mainQueue.runUntil([&] { return model->state.get().kind() == Kind::error; }, 30));
    EXPECT_EQ(*model->state.get().banner(),
              lumaform::AlertBannerViewModel("The job offers could not be loaded.", lumaform::AlertBannerType::error));
    model->reloadIfNeeded();
    EXPECT_EQ(model->state.get().kind(), Kind::loading);
    ASSERT_TRUE(mainQueue.runUntil([&] { return model->state.get().kind() == Kind::content; }, 30));
}

TEST_F(SavedJobAdsPagingTest, OnlyAFullPageWithANextPageEndsWithALoader) {
    struct Row {
        int count;
        std::optional<std::string> token;
        Kind kind;
        bool loader;
    };
    // A page is full at exactly 10 ads. With a token that gives 10 rows and a loader, 11 ids; 9 or
    // 11 ads with the same token give no loader, and 0 ads give the empty state in spite of the
    // token.
    const std::vector<Row> rows = {
        {10, "o10", Kind::content, true},  {9, "o10", Kind::content, false}, {11, "o10", Kind::content, false},
        {10, std::nullopt, Kind::content, false}, {10, "", Kind::content, false}, {0, "o10", Kind::emptyJob, false},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& row = rows[i];
        // Content that nothing has marked would not load again. Forcing the mark gives one call
        // per row, so call i belongs to row i.
        model->setShouldReloadForTesting(true);
        model->reloadIfNeeded();
        answer(i, savedPage(100 * static_cast<int>(i), row.count, row.token));
        ASSERT_EQ(model->state.get().kind(), row.kind) << row.count;
        if (row.kind != Kind::content) continue;
        const auto ids = rowIds();
        EXPECT_EQ(ids.size(), static_cast<std::size_t>(row.count) + (row.loader ? 1 : 0)) << row.count << " " << row.token.value_or("-");
        EXPECT_EQ(ids.back() == "pageLoader", row.loader);
    }
}

TEST_F(SavedJobAdsPagingTest, TheLatestNextPageIsAppendedWithoutRepeatsAndAFailedOneOnlyEndsPaging) {
    showFirstPage(savedPage(1, 10, "o10"));
    const auto shownList = list();
    loaderAppears();
    loaderAppears();
    // One call for the first page and one for each appearance. The second appearance cancels the
    // call of the first, so only call 2 is answered.
    ASSERT_EQ(pages.calls.size(), 3u);
    EXPECT_EQ(pages.calls[2].token, "o10");
    EXPECT_TRUE(*pages.calls[1].cancelled);

    // Jobs 10 to 19 arrive and 10 is already listed, so 10 + 9 rows and the new loader make 20.
    answer(2, savedPage(10, 10, "o20"));  // job 10 again
    auto ids = rowIds();
    ASSERT_EQ(ids.size(), 20u);
    EXPECT_EQ(ids[9], myjobstest::numberedId(10).uuidString());
    EXPECT_EQ(ids[10], myjobstest::numberedId(11).uuidString());
    EXPECT_EQ(list(), shownList) << "the same list grows";

    loaderAppears();
    pages.calls[3].fail();
    mainQueue.runUntilIdle();
    ASSERT_EQ(model->state.get().kind(), Kind::content);
    ids = rowIds();
    EXPECT_EQ(ids.size(), 19u) << "the loader goes, the rows stay";
    EXPECT_NE(ids.back(), "pageLoader");
    EXPECT_EQ(pages.calls.size(), 4u);
}

// An offer unsaved elsewhere (its details opened from the search) while the list shows its first
// page: the next page, made before the server took the unsave, still holds it.
TEST_F(SavedJobAdsPagingTest, ANextPageLeavesOutWhatTheStudentUnsavedAsTheFirstPageDoes) {
    showFirstPage(savedPage(1, 10, "o10"));
    // Reserved but not announced: job 12 is not on screen yet, so the list has to ask the manager
    // when the page arrives. The local keeps the ticket, and with it the unsave, until the test
    // ends.
    const auto unsave = manager->reserve(Action::unsave(kSavedContext), myjobstest::numberedAd(12));
    loaderAppears();
    answer(1, savedPage(11, 10, "o20"));
    const auto ids = rowIds();
    EXPECT_EQ(std::count(ids.begin(), ids.end(), myjobstest::numberedId(12).uuidString()), 0) << "the unsaved offer is not listed";
    EXPECT_EQ(std::count(ids.begin(), ids.end(), myjobstest::numberedId(13).uuidString()), 1);
    // Job 12 is left out and 9 of the page's 10 jobs are shown, so fullness has to be judged on
    // what the server sent, before any row is dropped.
    EXPECT_EQ(ids.back(), "pageLoader") << "the page was full: paging goes on";
}

TEST_F(SavedJobAdsPagingTest, AnUnsaveOrDismissAnywhereTakesTheRowAwayAtOnce) {
    showFirstPage(savedPage(1, 3, std::nullopt));
    const auto shownList = list();
    actOn(Action::unsave(kSavedContext), myjobstest::numberedAd(2));
    EXPECT_EQ(rowIds(), (std::vector{myjobstest::numberedId(1).uuidString(), myjobstest::numberedId(3).uuidString()}));
    EXPECT_EQ(list(), shownList) << "edited in place";

    actOn(Action::dismiss(), myjobstest::numberedAd(99));
    EXPECT_EQ(rowIds().size(), 2u) << "a job that is not listed changes nothing";
    actOn(Action::save(kSavedContext), myjobstest::numberedAd(99));
    EXPECT_EQ(rowIds(), (std::vector{myjobstest::numberedId(99).uuidString(), myjobstest::numberedId(1).uuidString(),
                                     myjobstest::numberedId(3).uuidString()}))
        << "her save on its way is listed at once, above the server's rows";
    // The ticket of the save is still in held, so this also shows that the later action on an ad
    // wins.
    actOn(Action::unsave(kSavedContext), myjobstest::numberedAd(99));
    EXPECT_EQ(rowIds().size(), 2u) << "and leaves with her unsave";
    announce(Result::success(Action::unsave(kSavedContext), myjobstest::numberedAd(1)));
    EXPECT_EQ(rowIds().size(), 2u) << "a result the manager does not stand by takes nothing away";

    actOn(Action::dismiss(), myjobstest::numberedAd(1));
    actOn(Action::unsave(kSavedContext), myjobstest::numberedAd(3));
    ASSERT_EQ(model->state.get().kind(), Kind::emptyJob) << "the last row leaves for the empty state";
    EXPECT_EQ(pages.calls.size(), 1u);
}

// An unsave the server accepted keeps its row away, in this list and in a list the server read
// before it acted; a result the manager does not stand by takes nothing away.
TEST_F(SavedJobAdsPagingTest, AnUnsaveTheServerAcceptedKeepsItsRowAway) {
    // Unsaving goes through dismissJob, which here succeeds at once, so the action is over as soon
    // as the queue is idle.
    env().services->jobs.dismissJob = [](const foundation::UUID&) {
        return reactive::Just<reactive::Unit>(reactive::Unit{}).setFailureType<kestrova::JobServiceError>();
    };
    showFirstPage(savedPage(1, 3, std::nullopt));
    manager->perform(Action::unsave(kSavedContext), myjobstest::numberedAd(2));
    mainQueue.runUntilIdle();
    ASSERT_FALSE(manager->hasActionOnItsWay(myjobstest::numberedId(2)));
    EXPECT_EQ(rowIds(), (std::vector{myjobstest::numberedId(1).uuidString(), myjobstest::numberedId(3).uuidString()}));
    manager->answeredSubject.send(Result::failure(Action::unsave(kSavedContext), myjobstest::numberedAd(3)));
    EXPECT_EQ(rowIds().size(), 2u) << "a refusal takes nothing away";

    model->setShouldReloadForTesting(true);
    model->reloadIfNeeded();
    // The page still holds jobs 1 to 3. No action is on its way for job 2 any more, so it is the
    // accepted answer that keeps it out.
    answer(pages.calls.size() - 1, savedPage(1, 3, std::nullopt));
    EXPECT_EQ(rowIds(), (std::vector{myjobstest::numberedId(1).uuidString(), myjobstest::numberedId(3).uuidString()}))
        << "a page read before the server acted still leaves it out";
}

// The refused offer's row goes back at once where it was, which is where the server lists it,
// whatever a next page asked for meanwhile appended below; the server's list is read again.
TEST_F(SavedJobAdsPagingTest, AFailedUnsavePutsTheRowBackInItsPlaceAndMarksTheListForReload) {
    showFirstPage(savedPage(1, 3, std::nullopt));
    const auto ad = myjobstest::numberedAd(2);
    const auto shownList = list();
    actOn(Action::unsave(kSavedContext), ad);
    ASSERT_EQ(rowIds().size(), 2u);
    // Refused: the manager no longer has it on its way, and says so.
    held.clear();
    // The ticket is dropped before the refusal is announced; otherwise the manager would still
    // count the unsave as on its way when the list asks.
    announce(Result::failure(Action::unsave(kSavedContext), ad));
    EXPECT_EQ(rowIds(), (std::vector{myjobstest::numberedId(1).uuidString(), myjobstest::numberedId(2).uuidString(),
                                     myjobstest::numberedId(3).uuidString()}));
    EXPECT_EQ(list(), shownList) << "edited in place";

    ASSERT_EQ(pages.calls.size(), 2u) << "the server's list is asked for again";
    EXPECT_EQ(model->state.get().kind(), Kind::content) << "without placeholders";
    answer(1, savedPage(1, 3, std::nullopt));
    EXPECT_EQ(rowIds().size(), 3u) << "the job the server kept is back";
}

TEST_F(SavedJobAdsPagingTest, RemovingTheLastRowWhileTheServerHasMoreLoadsTheFirstPage) {
    showFirstPage(savedPage(1, 10, "o10"));
    // The unsaves are made, and still wait to be sent: the manager knows where they end.
    for (int i = 1; i <= 10; ++i) actOn(Action::unsave(kSavedContext), myjobstest::numberedAd(i));
    // The first page came with a token, so an emptied list does not mean that nothing is saved.
    // Without a token the same removal ends in emptyJob.
    ASSERT_EQ(model->state.get().kind(), Kind::loading) << "not the empty state";
    ASSERT_EQ(pages.calls.size(), 2u);
    EXPECT_EQ(pages.calls[1].token, std::nullopt);

    auto next = savedPage(10, 5, std::nullopt);  // the last unsave has not reached the server yet
    answer(1, next);
    // Jobs 10 to 14 arrive, but the unsave of 10 is still held, so 11 to 14 are shown. The tickets
    // may only be let go after this check.
    EXPECT_EQ(rowIds(), (std::vector{myjobstest::numberedId(11).uuidString(), myjobstest::numberedId(12).uuidString(),
                                     myjobstest::numberedId(13).uuidString(), myjobstest::numberedId(14).uuidString()}));
    held.clear();
}

TEST_F(SavedJobAdsPagingTest, AppearancesLoadByStateAndSavesMarkForReloadInEveryState) {
    model->reloadIfNeeded();
    const auto placeholders = model->state.get();
    model->reloadIfNeeded();  // shown again while the first page loads
    // Appearing again during a load starts it over: call 0 is cancelled and only call 1 is
    // answered.
    ASSERT_EQ(pages.calls.size(), 2u);
    EXPECT_TRUE(*pages.calls[0].cancelled);
    EXPECT_NE(model->state.get(), placeholders) << "new placeholders";

    // No ticket backs this save, so it only marks the list: job 5 is not added, and the page of 0
    // ads still gives the empty state.
    announce(Result::success(Action::save(kSavedContext), myjobstest::numberedAd(5)));
    answer(1, savedPage(1, 0, std::nullopt));
    ASSERT_EQ(model->state.get().kind(), Kind::emptyJob);
    model->reloadIfNeeded();
    EXPECT_EQ(pages.calls.size(), 3u) << "the empty state asks again on each appearance";
    EXPECT_EQ(model->state.get().kind(), Kind::emptyJob) << "and stays until the answer";
    EXPECT_FALSE(model->shouldReloadForTesting());

    answer(2, savedPage(1, 2, std::nullopt));
    model->reloadIfNeeded();
    EXPECT_EQ(pages.calls.size(), 3u) << "content with nothing saved since loads nothing";
    announce(Result::success(Action::save(kSavedContext), myjobstest::numberedAd(6)));
    // The save only sets the mark: job 6 gets no row, and the request waits for the next
    // appearance.
    EXPECT_EQ(rowIds().size(), 2u);
    model->reloadIfNeeded();
    ASSERT_EQ(pages.calls.size(), 4u);
    EXPECT_EQ(model->state.get().kind(), Kind::content) << "the rows stay while the first page reloads";
}
