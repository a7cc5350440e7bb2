// The walkthrough over job details, as a student meets it: it rises over a public ad applied to on
// the employer's site, its two pages move by the button or by swiping, each page's screen view is
// tracked, and its last button stores the flag, which closes it, reports the job details screen
// view it held back, and keeps it away from every later job ad.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "JobService/JobService.h"
#include "app/jobdetails/JobDetailsCoordinator.h"
#include "app/jobs/JobAdSaveManager.h"
#include "clients/KeyValueStorage/KeyValueStorage.h"
#include "platform/lumaform/Design.h"
#include "platform/lumaform/HostingScreenController.h"
#include "platform/ui/UIPageControl.h"
#include "platform/views/Primitives.h"
#include "services/Services/Services.h"
#include "tests/app/jobdetails/JobDetailsEnvironmentTest.h"

namespace {

using WalkthroughKey = kestrova::KeyValueStorage::Key;

class WalkthroughTest : public jobdetailstest::JobDetailsEnvironmentTest {
protected:
    WalkthroughTest() {
        shelltest::signInDemoStudent(env(), platform, mainQueue);
        const auto feed = shelltest::awaitOnMainQueue(env().services->jobs.getFeed(std::nullopt), mainQueue);
        if (!feed || feed->jobAds.size() < 2) throw std::runtime_error("the demo feed did not load");
        for (auto ad : feed->jobAds) {
            ad.privateOffer = false;
            ad.applyType = kestrova::JobAd::ApplyType::external;
            externalAds.push_back(ad);
        }
        nav->setViewControllers({lumaform::HostingScreenController::make(views::Text("tabs"))}, false);
        showWindow();
    }

    void open(const kestrova::JobAdModel& ad) {
        flow = kestrova::JobDetailsCoordinator::make(nav, kestrova::JobDetailsData{ad, kestrova::JobDetailsDisplayContext::feed},
                                                     saveManager);
        flow->start();
        driver.settle();
    }
    std::vector<std::string> screens() const {
        std::vector<std::string> names;
        for (const auto& e : tracking->named("screen_viewed")) names.push_back(std::get<std::string>(e.data.at("screen_name")));
        return names;
    }
    std::string buttonText() const { return driver.get("next_step_button_title").text(); }
    bool stored() const { return env_().userDefaults->getBool(WalkthroughKey::jobDetailsWalkthroughDisplayed); }

    std::vector<kestrova::JobAdModel> externalAds;
    std::shared_ptr<kestrova::JobAdSaveManager> saveManager = std::make_shared<kestrova::JobAdSaveManager>();
    std::shared_ptr<kestrova::JobDetailsCoordinator> flow;

private:
    const kestrova::AppEnvironment& env_() const { return const_cast<WalkthroughTest*>(this)->env(); }
};

TEST_F(WalkthroughTest, TwoPagesByButtonOrSwipeThenTheLastButtonClosesItForGood) {
    ASSERT_FALSE(stored());
    open(externalAds[0]);
    EXPECT_FALSE(driver.exists("walkthrough_title")) << "it waits a moment";
    driver.advance(0.3);
    ASSERT_TRUE(driver.exists("walkthrough_title")) << driver.screenText();
    EXPECT_TRUE(driver.findText("Save the jobs you like").has_value());
    EXPECT_EQ(buttonText(), "Next");
    EXPECT_EQ(screens(), (std::vector<std::string>{"walkthrough_screen1"})) << "job details waits for the walkthrough's end";
    EXPECT_EQ(ui::UIPageControl::appearance().currentPageIndicatorTintColor, lumaform::uiColor(0));
    EXPECT_EQ(ui::UIPageControl::appearance().pageIndicatorTintColor, lumaform::uiColor(10));

    // By the button: the second page, its title and its screen view; nothing stored yet.
    driver.tap(driver.get("next_step_button_title"));
    EXPECT_TRUE(driver.findText("Share a job").has_value()) << driver.screenText();
    EXPECT_EQ(buttonText(), "Got it");
    EXPECT_EQ(screens(), (std::vector<std::string>{"walkthrough_screen1", "walkthrough_screen2"}));
    EXPECT_FALSE(stored());

    // By swiping, back and forth: the button follows and each page is tracked again.
    const auto pager = driver.findKind("TabView");
    ASSERT_EQ(pager.size(), 1u);
    driver.swipe(pager[0], "right");
    EXPECT_EQ(buttonText(), "Next");
    driver.swipe(driver.findKind("TabView").at(0), "left");
    EXPECT_EQ(buttonText(), "Got it");
    EXPECT_EQ(screens(), (std::vector<std::string>{"walkthrough_screen1", "walkthrough_screen2", "walkthrough_screen1",
                                                   "walkthrough_screen2"}));
    EXPECT_FALSE(stored()) << "swiping stores nothing";

    // The last button stores the flag: the panel goes and the held-back screen view comes, once.
    driver.tap(driver.get("next_step_button_title"));
    EXPECT_TRUE(stored());
    driver.settle();
    EXPECT_FALSE(driver.exists("walkthrough_title")) << driver.screenText();
    const auto afterEnd = screens();
    EXPECT_EQ(afterEnd.back(), "job_detail");
    EXPECT_EQ(std::count(afterEnd.begin(), afterEnd.end(), std::string("job_detail")), 1);

    // Never again, on any job ad: its screen view comes at once.
    driver.back();
    tracking->clear();
    open(externalAds[1]);
    driver.advance(1);
    EXPECT_FALSE(driver.exists("walkthrough_title"));
    EXPECT_EQ(screens(), (std::vector<std::string>{"job_detail"}));
}

}  // namespace
