/*
 * Drives the applied jobs list through its view model: a load goes from placeholders to content or
 * to an error, and rows, requests and routes are read off at each step. The first two tests sign
 * in to the demo server; the paging tests put a recorder in place of the list call and answer each
 * request by hand. Requests are numbered from 0 in the order they were made, so adding a load to a
 * test shifts the numbers after it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "JobService/JobService.h"
#include "NavigationRouter/NavigationRouter.h"
#include "app/myjobs/AppliedJobsViewModel.h"
#include "platform/foundation/NotificationCenter.h"
#include "services/Services/Services.h"
#include "tests/app/myjobs/MyJobsTestSupport.h"
#include "tests/support/SignedInScreenFixture.h"

using kestrova::AppliedJobsList;
using kestrova::AppliedJobsViewModel;
using Case = kestrova::LoadingState<AppliedJobsViewModel::Content>::Case;
using Wrapper = AppliedJobsList::JobWrapper;

namespace {

// The ads are numbered upwards from `first`: page(10, 10, "o20") holds jobs 10 to 19. Pages whose
// numbers overlap share ids, which the test of a repeated job relies on.
AppliedJobsList page(int first, int count, std::optional<std::string> token) {
    AppliedJobsList list;
    for (const auto& ad : myjobstest::numberedAds(first, count)) list.jobs.push_back(Wrapper::jobAd(ad));
    list.nextPageToken = std::move(token);
    return list;
}

class AppliedJobsTest : public testsupport::SignedInScreenTest {
protected:
    std::shared_ptr<AppliedJobsViewModel> model = std::make_shared<AppliedJobsViewModel>();

    // Throws because an ASSERT cannot be used in a function that returns a value. Call it again
    // after an answer, as the reference is to the content of that moment.
    const AppliedJobsViewModel::Content& content() {
        const auto* value = model->state.get().contentValue();
        if (!value) throw std::runtime_error("the list shows no content");
        return *value;
    }
    std::vector<std::string> rowIds() {
        std::vector<std::string> ids;
        for (const auto& item : content()) ids.push_back(item.id());
        return ids;
    }
    // Plays the end of the list coming on screen. It needs at least one row, and a failed ASSERT
    // leaves only this helper: the test goes on.
    void loaderAppears() {
        ASSERT_TRUE(content().back().pageLoader());
        content().back().pageLoader()->onAppear();
    }
};

// Against a stand-in of the service call, answered by the test.
class AppliedJobsPagingTest : public AppliedJobsTest {
protected:
    // The model belongs to the base fixture and exists before this runs, so it must look the call
    // up when it loads, not keep a copy from its construction.
    AppliedJobsPagingTest() { env().services->jobs.listAppliedJobs = pages.closure(); }
    // at() throws for a request never made. Without the queue run, the state checked next could
    // still be the one before the answer.
    void answer(std::size_t call, const AppliedJobsList& list) {
        pages.calls.at(call).succeed(list);
        mainQueue.runUntilIdle();
    }
    myjobstest::PagedCalls<AppliedJobsList> pages;
};

}  // namespace

TEST_F(AppliedJobsTest, TheDemoStudentsAppliedJobsAndShortlistOpenWhereTheyBelong) {
    signInAs(testsupport::kDemoEmail);
    EXPECT_EQ(model->state.get().kind(), Case::loading);
    EXPECT_EQ(model->state.get().loadingValue()->size(), 5u);
    EXPECT_TRUE(platform.server().requests("/kestrova.mobile.v2/MobileService/ListAppliedPosts").empty())
        << "creating the list sends nothing";

    model->loadIfNeeded();
    ASSERT_TRUE(mainQueue.runUntil([&] { return model->state.get().kind() == Case::content; }, 30));
    const auto& rows = content();
    ASSERT_GE(rows.size(), 2u);
    const auto shortlistRow = std::find_if(rows.begin(), rows.end(), [](const auto& item) {
        return item.job() && (*item.job())->wrapper.shortlist().has_value();
    });
    ASSERT_NE(shortlistRow, rows.end()) << "the accepted shortlist is listed after the job ads";
    ASSERT_TRUE((*rows[0].job())->wrapper.jobAd());

    // The vectors are declared before the subscriptions that write to them, so they are destroyed
    // after them.
    std::vector<Wrapper> opened;
    auto openings = model->presentJobWrapper.sink([&](const Wrapper& wrapper) { opened.push_back(wrapper); });
    std::vector<kestrova::NavigationAction> routed;
    auto routes = env().router->action().sink([&](const kestrova::NavigationAction& action) { routed.push_back(action); });

    (*rows[0].job())->didSelect();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].id(), (*rows[0].job())->id);
    EXPECT_TRUE(routed.empty());

    (*shortlistRow->job())->didSelect();
    EXPECT_EQ(opened.size(), 1u) << "a shortlist is not opened as job details";
    ASSERT_EQ(routed.size(), 1u);
    EXPECT_EQ(routed[0].kind(), kestrova::NavigationAction::Kind::shortlist);
    ASSERT_TRUE(routed[0].shortlistData()->shortlist());
    EXPECT_EQ(routed[0].shortlistData()->shortlist()->id, (*shortlistRow->job())->id);
    EXPECT_FALSE(routed[0].shortlistAction());
}

TEST_F(AppliedJobsTest, AFailedLoadShowsTheErrorAndTheRetryStartsAgainFromPlaceholders) {
    signInAs(testsupport::kDemoEmail);
    // The fault meets one request: nothing clears it, yet the second load succeeds, which makes
    // the two requests counted at the end.
    platform.server().injectFault({.path = "/kestrova.mobile.v2/MobileService/ListAppliedPosts", .status = 500});
    model->loadIfNeeded();
    ASSERT_TRUE(mainQueue.runUntil([&] { return model->state.get().kind() == Case::error; }, 30));
    EXPECT_EQ(model->state.get().errorValue()->message, "The job offers could not be loaded.");
    EXPECT_EQ(model->state.get().errorValue()->type, lumaform::AlertBannerType::error);

    model->loadIfNeeded();
    ASSERT_EQ(model->state.get().kind(), Case::loading) << "the retry shows the placeholders at once";
    ASSERT_TRUE(mainQueue.runUntil([&] { return model->state.get().kind() == Case::content; }, 30));
    EXPECT_EQ(platform.server().requests("/kestrova.mobile.v2/MobileService/ListAppliedPosts").size(), 2u);
}

// A loader needs both a page of at least 10 ads and a token that is neither absent nor empty. 11
// ads with "o10" give 12 rows, 9 ads with the same token give 9, and no ads give content with no
// rows, not an error.
TEST_F(AppliedJobsPagingTest, APageLoaderEndsAFullPageThatHasANextPage) {
    struct Row {
        int count;
        std::optional<std::string> token;
        bool loader;
    };
    const std::vector<Row> rows = {
        {10, "o10", true},
        {11, "o10", true},
        {9, "o10", false},
        {10, std::nullopt, false},
        {10, "", false},  // an empty token names no page: the server would send the first one again
        {0, std::nullopt, false},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& row = rows[i];
        // Content with nothing new would not load again. Forcing it makes one request per pass, so
        // the row's index is also its request's number.
        model->setShouldReloadForTesting(true);
        model->loadIfNeeded();
        answer(i, page(1, row.count, row.token));
        ASSERT_EQ(model->state.get().kind(), Case::content) << row.count;
        const auto& list = content();
        EXPECT_EQ(list.size(), static_cast<std::size_t>(row.count) + (row.loader ? 1 : 0)) << row.count << " " << row.token.value_or("-");
        if (row.loader) {
            EXPECT_EQ(list.back().id(), "pageLoader");
        }
    }
}

TEST_F(AppliedJobsPagingTest, TheLoaderAsksForTheNextPageAndOnlyTheLatestAskCounts) {
    model->loadIfNeeded();
    answer(0, page(1, 10, "o10"));
    loaderAppears();
    loaderAppears();  // back on screen before the answer
    ASSERT_EQ(pages.calls.size(), 3u);
    EXPECT_EQ(pages.calls[1].token, "o10");
    EXPECT_TRUE(*pages.calls[1].cancelled) << "the newer request replaces the older";
    EXPECT_FALSE(*pages.calls[2].cancelled);

    auto next = page(10, 10, "o20");  // job 10 again, then 11 to 19
    answer(2, next);
    const auto ids = rowIds();
    // 10 rows and 10 more, less the repeated one, make 19, and the loader is the 20th. It is there
    // although only nine ads were new, so a repeated job does not make a page count as short.
    ASSERT_EQ(ids.size(), 19u + 1u);
    EXPECT_EQ(ids[9], myjobstest::numberedId(10).uuidString()) << "the repeated job keeps its first place";
    EXPECT_EQ(ids[10], myjobstest::numberedId(11).uuidString());
    EXPECT_EQ(ids.back(), "pageLoader");

    loaderAppears();
    pages.calls[3].fail();
    mainQueue.runUntilIdle();
    EXPECT_EQ(model->state.get().kind(), Case::error) << "a failed next page replaces the whole list";
}

TEST_F(AppliedJobsPagingTest, AnApplicationTheServerTookReloadsAListAlreadyAskedForAtOnceWithTheOldRowsShown) {
    auto& center = foundation::NotificationCenter::defaultCenter();
    center.post(std::string("kestrova.notifications.did.apply.job"));
    EXPECT_TRUE(pages.calls.empty()) << "a list never asked for waits for its first appearance";

    model->loadIfNeeded();
    answer(0, page(1, 3, std::nullopt));
    model->loadIfNeeded();
    EXPECT_EQ(pages.calls.size(), 1u) << "content with nothing new loads nothing";

    // The list is on screen when the application's answer lands: it takes it in there and then.
    center.post(std::string("kestrova.notifications.did.apply.job"));
    // Checked without running the queue: the request must go out before post() returns.
    ASSERT_EQ(pages.calls.size(), 2u);
    EXPECT_EQ(pages.calls[1].token, std::nullopt);
    EXPECT_EQ(rowIds().size(), 3u) << "the old rows stay while the first page reloads";
    answer(1, page(7, 2, std::nullopt));
    // The new first page replaces the old rows; adding to them would give five.
    EXPECT_EQ(rowIds(), (std::vector{myjobstest::numberedId(7).uuidString(), myjobstest::numberedId(8).uuidString()}));
    model->loadIfNeeded();
    EXPECT_EQ(pages.calls.size(), 2u) << "the next appearance has nothing new to load";

    center.post(std::string("kestrova.notifications.did.accept.shortlist"));
    EXPECT_EQ(pages.calls.size(), 3u) << "an accepted shortlist reloads too";
}

TEST_F(AppliedJobsPagingTest, ALoaderComingOnScreenDoesNotCancelAFirstPageReload) {
    model->loadIfNeeded();
    answer(0, page(1, 10, "o10"));
    // The first page again, the old rows (and their loader) still shown.
    foundation::NotificationCenter::defaultCenter().post(std::string("kestrova.notifications.did.apply.job"));
    // The loader's request may replace an earlier one of its own kind, but not the reload: if both
    // shared one slot, the reload would be cancelled and the old rows would stay.
    loaderAppears();
    ASSERT_EQ(pages.calls.size(), 3u);
    EXPECT_FALSE(*pages.calls[1].cancelled) << "the reload still runs";

    answer(1, page(50, 2, std::nullopt));
    EXPECT_EQ(rowIds(), (std::vector{myjobstest::numberedId(50).uuidString(), myjobstest::numberedId(51).uuidString()}));
    // Were request 2 left running, its answer could add the old list's second page below jobs 50
    // and 51.
    EXPECT_TRUE(*pages.calls[2].cancelled) << "the old list's next page is dropped with it";
}

TEST_F(AppliedJobsPagingTest, AnAppearanceWhileLoadingRestartsFromNewPlaceholders) {
    model->loadIfNeeded();
    // Copied by value before the next load puts new placeholders in place. Their new ids are how
    // the test tells a restart from a load left alone.
    const auto firstPlaceholder = model->state.get().loadingValue()->elements()[0].id();
    model->loadIfNeeded();
    ASSERT_EQ(pages.calls.size(), 2u);
    EXPECT_TRUE(*pages.calls[0].cancelled);
    EXPECT_NE(model->state.get().loadingValue()->elements()[0].id(), firstPlaceholder);
}
