// The my-jobs tab through the driver: the header and its switch, the saved and applied lists
// in each of their states, as a student uses them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "JobService/JobService.h"
#include "app/jobs/JobAdCardViewModel.h"
#include "app/jobs/JobAdSaveManager.h"
#include "app/myjobs/AppliedJobsViewModel.h"
#include "app/myjobs/MyJobsContainerView.h"
#include "app/myjobs/SavedJobAdsViewModel.h"
#include "clients/Localization/Localization.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Locale.h"
#include "services/Services/Services.h"
#include "tests/app/myjobs/MyJobsTestSupport.h"
#include "tests/support/HeldAnswer.h"

using kestrova::JobDetailsData;
using kestrova::MyJobsContainerView;
using kestrova::MyJobsContainerViewModel;
using testsupport::HeldAnswer;

namespace {

// These paths serve both to hold or fail an answer and to count requests, so they must match what
// the client calls, including the differing v1 and v2.
constexpr const char* kSavedPath = "/kestrova.mobile.v1/MobileService/ListSavedJobAds";
constexpr const char* kAppliedPath = "/kestrova.mobile.v2/MobileService/ListAppliedPosts";

class MyJobsScreenTest : public myjobstest::SignedInTest {
protected:
    // The view gets the fixture's own model, which lets a test compare the screen with the state
    // behind it.
    void showTab() { show(views::Node(MyJobsContainerView{}).environmentObject(model)); }
    // Settles the driver before each check, so a condition may look at the screen as well as at
    // the model. The result is false when the condition is not met in time, so callers assert it.
    bool waitFor(const std::function<bool()>& condition) {
        return mainQueue.runUntil([&] {
            driver.settle();
            return condition();
        }, 30);
    }
    // Matches the whole identifier and keeps the driver's order. Without a match the vector is
    // empty, so check its size before indexing.
    std::vector<views::Element> cardsNamed(const std::string& identifier) {
        std::vector<views::Element> found;
        for (const auto& element : driver.elements()) {
            if (element.identifier() == identifier) found.push_back(element);
        }
        return found;
    }
    views::Element segmentSwitch() {
        auto pickers = driver.findKind("Picker");
        if (pickers.empty()) throw std::runtime_error("no segment switch on screen");
        return pickers[0];
    }

    std::shared_ptr<kestrova::JobAdSaveManager> manager = std::make_shared<kestrova::JobAdSaveManager>();
    // Has to stay below `manager`, since members are initialised in declaration order and this one
    // is built from it.
    std::shared_ptr<MyJobsContainerViewModel> model = std::make_shared<MyJobsContainerViewModel>(manager);
};

}  // namespace

TEST_F(MyJobsScreenTest, TheSavedListLoadsOnAppearanceAndOpensATappedJobAsSaved) {
    // The first page is held back, so the screen's first redraw shows the placeholders alone.
    HeldAnswer firstPage(platform.server(), {.path = kSavedPath});
    showTab();
    EXPECT_EQ(driver.get("title").text(), "My jobs");
    EXPECT_TRUE(driver.exists("navigation_bar"));
    EXPECT_TRUE(driver.exists("saved_job_ads_list_container"));
    auto placeholders = cardsNamed("jobad_card_view_cell");
    ASSERT_EQ(placeholders.size(), 7u) << driver.screenText();
    EXPECT_TRUE(placeholders[0].isRedacted());
    EXPECT_THROW(driver.tap(driver.get("jobad_card_view_action_button")), views::DriverError) << "placeholders cannot be tapped";
    ASSERT_TRUE(firstPage.release());

    ASSERT_TRUE(waitFor([&] { return model->savedJobsViewModel->state.get().list() != nullptr; }));
    // The wait looked at the model, not the screen, so one more settle draws the loaded rows
    // before they are read.
    driver.settle();
    const auto rows = cardsNamed("jobad_card_view_cell");
    ASSERT_FALSE(rows.empty());
    EXPECT_FALSE(rows[0].isRedacted());
    // A single event is expected although the placeholders were on screen first, so showing them
    // must not report a screen view.
    EXPECT_EQ(screenViews(), std::vector<std::string>{"not_empty_saved"});

    std::vector<JobDetailsData> opened;
    auto openings = model->presentJobDetails.sink([&](const JobDetailsData& data) { opened.push_back(data); });
    driver.tap(driver.get("jobad_card_view_action_button"));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].displayContext, kestrova::JobDetailsDisplayContext::saved);
    // The expected ad is read from the model's first row, which keeps the test independent of the
    // ad the demo data puts there.
    const auto& first = *(*model->savedJobsViewModel->state.get().list())->content.get()[0].job();
    EXPECT_EQ(opened[0].jobAd.id, first->jobAd.id);
}

// The placeholders' loading row counts them in the student's language, in the form the count takes.
TEST_F(MyJobsScreenTest, ThePlaceholdersLoadingRowCountsThemInTheStudentsLanguage) {
    HeldAnswer firstPage(platform.server(), {.path = kSavedPath});
    env().localization = std::make_shared<kestrova::Localization>(std::vector<std::string>{"pl"}, foundation::Bundle::main());
    foundation::Locale::setPreferredLanguagesOverride(std::vector<std::string>{"pl-PL"});
    showTab();
    const std::string text = driver.screenText();
    // The override is static and would outlast this test. It is reset before the first assertion,
    // because a failed `ASSERT` returns from the test at once.
    foundation::Locale::setPreferredLanguagesOverride(std::nullopt);
    ASSERT_EQ(cardsNamed("jobad_card_view_cell").size(), 7u) << text;
    // Polish picks the noun form by number: 7 takes "ofert", while 2 would take "oferty", so a
    // plain singular and plural pair would not pass.
    EXPECT_NE(text.find("(wczytywanie: 7 ofert pracy…)\n"), std::string::npos) << text;
    ASSERT_TRUE(firstPage.release());
}

TEST_F(MyJobsScreenTest, TheSwitchShowsEachListAndKeepsItsState) {
    showTab();
    // Waiting for the saved list before switching fixes the event order checked below, with
    // "not_empty_saved" ahead of "applied_jobs".
    ASSERT_TRUE(waitFor([&] { return model->savedJobsViewModel->state.get().list() != nullptr; }));
    driver.pick(segmentSwitch(), "my_jobs_container_applied_segment_title");
    EXPECT_EQ(model->currentSegment.get(), MyJobsContainerViewModel::Segment::applied);
    // The tree is taken straight after the switch, before the applied list has to be loaded, so
    // the container itself must already have been exchanged.
    const auto tree = driver.dump();
    EXPECT_NE(tree.find("#applied_job_ads_list_container"), std::string::npos) << tree;
    EXPECT_EQ(tree.find("#saved_job_ads_list_container"), std::string::npos) << tree;
    ASSERT_TRUE(waitFor([&] { return model->appliedJobsViewModel->state.get().contentValue() != nullptr; }));
    EXPECT_EQ(screenViews(), (std::vector<std::string>{"not_empty_saved", "applied_jobs"}));

    driver.pick(segmentSwitch(), "my_jobs_container_saved_segment_title");
    driver.pick(segmentSwitch(), "my_jobs_container_applied_segment_title");
    driver.settle();
    EXPECT_EQ(platform.server().requests(kSavedPath).size(), 1u) << "each list keeps what it loaded";
    EXPECT_EQ(platform.server().requests(kAppliedPath).size(), 1u);
    EXPECT_EQ(screenViews().back(), "applied_jobs") << "the applied screen view goes out at every appearance";
    // Two events came from the first visits, one from going back to the saved list and one from
    // the second visit to the applied list, which makes four with no new request.
    EXPECT_EQ(screenViews().size(), 4u);
}

TEST_F(MyJobsScreenTest, AFailedLoadOffersAReloadAndAnEmptyListSaysSo) {
    // Nothing clears this fault later, and the reload below still has to succeed, so the test
    // relies on it hitting the first request only.
    platform.server().injectFault({.path = kSavedPath, .status = 500});
    showTab();
    ASSERT_TRUE(waitFor([&] { return driver.findText("The job offers could not be loaded.").has_value(); }));
    // The reload's answer is held back, so the tap's own redraw cannot take it in before the look.
    HeldAnswer reloaded(platform.server(), {.path = kSavedPath});
    driver.tap(driver.get("Reload"));
    EXPECT_EQ(cardsNamed("jobad_card_view_cell").size(), 7u) << "placeholders again";
    ASSERT_TRUE(reloaded.release());
    ASSERT_TRUE(waitFor([&] { return model->savedJobsViewModel->state.get().list() != nullptr; }));

    // Replaced before the applied segment is first picked, so that its first load already gets the
    // empty list. `Just` cannot fail, so `setFailureType` gives it the error type the service call
    // declares.
    env().services->jobs.listAppliedJobs = [](const std::optional<std::string>&) {
        return reactive::Just<kestrova::AppliedJobsList>(kestrova::AppliedJobsList{})
            .setFailureType<kestrova::JobServiceError>();
    };
    driver.pick(segmentSwitch(), "my_jobs_container_applied_segment_title");
    // This condition looks at the screen, so the text check after it needs no further settle.
    ASSERT_TRUE(waitFor([&] { return driver.exists("applied_job_ads_empty_container"); }));
    EXPECT_TRUE(driver.findText("No applications yet"));
}
