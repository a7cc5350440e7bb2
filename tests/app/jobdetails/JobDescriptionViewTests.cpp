// The description block on screen: placeholder, reload after a failure, then the description.
#include "app/jobdetails/JobDescriptionView.h"

#include <chrono>

#include <gtest/gtest.h>

#include "JobService/JobService.h"
#include "app/ui/HTMLRenderViewModel.h"
#include "platform/ui/UIWindow.h"
#include "platform/views/Driver.h"
#include "platform/views/HostingController.h"
#include "tests/app/jobdetails/JobCardTestSupport.h"
#include "tests/support/HeldAnswer.h"

using kestrova::JobDescriptionViewModel;
using Kind = JobDescriptionViewModel::State::Kind;
using testsupport::HeldAnswer;

namespace {

using shelltest::kGetJobAd;

class JobDescriptionViewTest : public jobcardtest::SignedInTest {
protected:
    // Puts the view in a window of its own. The test keeps the model it passes in, so it can wait
    // on the model's state and then look at the screen.
    void show(const std::shared_ptr<JobDescriptionViewModel>& model) {
        window->setRootViewController(views::UIHostingController::make(views::Node(kestrova::JobDescriptionView{model})));
        window->makeKeyAndVisible();
        driver.settle();
    }
    // Asks for both the filler text and the shimmer effect, so neither one alone is taken for the
    // placeholder.
    bool showsPlaceholder() const {
        const auto dump = driver.dump();
        return dump.find("Lorem ipsum") != std::string::npos && dump.find("Shimmer") != std::string::npos;
    }

    // Declared before the driver, which is initialised from it.
    std::shared_ptr<ui::UIWindow> window = ui::UIWindow::make();
    views::Driver driver{window};
};

TEST_F(JobDescriptionViewTest, AFailedLoadOffersAReloadThatShowsThePlaceholderAtOnce) {
    const auto feed = shelltest::awaitOnMainQueue(env().services->jobs.getFeed(std::nullopt), mainQueue);
    ASSERT_TRUE(feed && !feed->jobAds.empty());
    // A real ad of the feed, so that the reload finds its record on the server.
    const auto ad = feed->jobAds[0];

    // Has to be in place before the model is built, because that already sends the request.
    platform.server().injectFault({.path = kGetJobAd, .status = 500});
    auto model = std::make_shared<JobDescriptionViewModel>(JobDescriptionViewModel::JobType::jobAd(ad.id, std::nullopt),
                                                           kestrova::ContentContext{});
    show(model);
    ASSERT_TRUE(mainQueue.runUntil([&] { return model->state->kind == Kind::error; }, 60));
    // The wait above ends as soon as the model changes state; the view still has to redraw before
    // it is inspected.
    driver.settle();
    EXPECT_FALSE(showsPlaceholder());
    const auto reload = driver.get("Reload");
    EXPECT_NE(driver.dump().find("lumaform.112"), std::string::npos) << "the reload icon";

    // The next answer is held: the placeholder is on screen before it.
    HeldAnswer reloaded(platform.server(), {.path = kGetJobAd});
    // With the answer held, the model cannot get past loading, so the checks that follow do not
    // depend on how fast the server is.
    driver.tap(reload);
    EXPECT_TRUE(showsPlaceholder());
    EXPECT_FALSE(driver.exists("Reload"));
    ASSERT_TRUE(reloaded.release());
    ASSERT_TRUE(mainQueue.runUntil([&] { return model->state->kind == Kind::description; }, 60));
    driver.settle();
    EXPECT_FALSE(showsPlaceholder());
    // The description is drawn by the foldable view, which takes the place of both the placeholder
    // and the button.
    EXPECT_NE(driver.dump().find("FoldableHTMLRenderView"), std::string::npos) << driver.dump();
}

}  // namespace
