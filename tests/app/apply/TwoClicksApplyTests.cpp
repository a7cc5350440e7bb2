#include <chrono>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/apply/ApplicationSending.h"
#include "app/apply/ApplyScreens.h"
#include "app/apply/TwoClicksApplyView.h"
#include "app/apply/TwoClicksApplyViewModel.h"
#include "app/jobs/JobAdSaveManager.h"
#include "platform/http/Request.h"
#include "platform/lumaform/HostingScreenController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/PresentationRule.h"
#include "platform/ui/UIAlertController.h"
#include "app/core/SessionIdentity.h"
#include "app/core/WritesOnTheirWay.h"
#include "tests/app/apply/ApplyTestSupport.h"
#include "tests/support/HeldAnswer.h"

using kestrova::TwoClicksApplyViewModel;
using testsupport::HeldAnswer;

namespace {

using applytest::kFastApplyPath;
using applytest::kMaybeNotSent;

class TwoClicksApplyTest : public applytest::ApplyTest {
protected:
    void open() {
        ad = seededAd(kestrova::JobAd::ApplyType::twoClicksApply);
        model = std::make_shared<TwoClicksApplyViewModel>(kestrova::ApplicationData::make(ad));
        recordApplicationSteps(*model, ad.id, steps, subscriptions);
        showScreen(kestrova::makeTwoClicksApplyScreen(model));
    }
    views::Element applyButton() { return driver.get("job_application_apply_button_title"); }
    std::vector<std::string> screenViewContexts() const {
        std::vector<std::string> contexts;
        for (const auto& event : tracking->named("screen_viewed")) contexts.push_back(dataText(event, "context"));
        return contexts;
    }

    kestrova::JobAdModel ad = kestrova::JobAdModel::Mock::build();
    std::shared_ptr<TwoClicksApplyViewModel> model;
    std::vector<std::string> steps;
    reactive::SubscriptionBag subscriptions;
};

}  // namespace

TEST_F(TwoClicksApplyTest, AnApplicationWithTheStoredResumeIsAnnouncedThenFinishes) {
    open();
    EXPECT_EQ(driver.topLayer().title, "Apply with my resume");
    EXPECT_EQ(screenViewContexts(), std::vector<std::string>{"cv_filled"});
    EXPECT_TRUE(applyButton().isEnabled());
    EXPECT_TRUE(driver.exists("resume_button"));

    driver.tap(applyButton());
    ASSERT_TRUE(mainQueue.runUntil([&] { return !model->isLoading.get(); }, 30));
    EXPECT_EQ(steps, (std::vector<std::string>{"notified while loading", "finished while loading"}));
    EXPECT_EQ(attribution, std::vector{kestrova::AttributionClient::Event::applyJobAd});
    const auto requests = platform.server().requests(kFastApplyPath);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(requests[0].body), (nlohmann::json{{"job_ad_id", ad.id.uuidString()}}))
        << "two clicks send the job ad alone";
    EXPECT_EQ(requests[0].status, 200);
    EXPECT_FALSE(model->alertBannerViewModel.get());
}

TEST_F(TwoClicksApplyTest, ASecondTapWhileApplyingSendsNothingMore) {
    open();
    model->apply();
    model->apply();
    ASSERT_TRUE(mainQueue.runUntil([&] { return !model->isLoading.get(); }, 30));
    mainQueue.runUntilIdle();
    EXPECT_EQ(platform.server().requests(kFastApplyPath).size(), 1u);
    EXPECT_EQ(steps, (std::vector<std::string>{"notified while loading", "finished while loading"}));
    EXPECT_EQ(attribution.size(), 1u);
}

TEST_F(TwoClicksApplyTest, AFailedApplicationShowsTheErrorAndLetsTheStudentTryAgain) {
    open();
    platformserver::Fault fault;
    fault.path = kFastApplyPath;
    fault.status = 503;
    fault.body = R"({"code":14,"message":"unavailable","details":[]})";
    platform.server().injectFault(fault);

    driver.tap(applyButton());
    ASSERT_TRUE(mainQueue.runUntil([&] { return !model->isLoading.get(); }, 30));
    driver.settle();
    EXPECT_TRUE(driver.exists("Something went wrong. Please try again."));
    EXPECT_TRUE(steps.empty()) << "no notification, no finish";
    EXPECT_TRUE(applyButton().isEnabled());
    EXPECT_EQ(attribution, std::vector{kestrova::AttributionClient::Event::applyJobAd}) << "reported at the tap";

    driver.tap(applyButton());
    EXPECT_FALSE(driver.exists("Something went wrong. Please try again.")) << "a new attempt clears the banner first";
    ASSERT_TRUE(mainQueue.runUntil([&] { return !model->isLoading.get(); }, 30));
    EXPECT_EQ(steps, (std::vector<std::string>{"notified while loading", "finished while loading"}));
}

// Refused while the expired session's question is over its screen: the screen's own banner would go
// unseen, under the question and then with the screen, so she is told once the question is answered,
// signed out, that her application could not be sent, never "something went wrong".
TEST_F(TwoClicksApplyTest, AnApplicationRefusedUnderTheExpiredSessionsQuestionIsToldAsAnApplication) {
    open();
    HeldAnswer refusal(platform.server(),
                       {.path = kFastApplyPath, .status = 503, .body = R"({"code":14,"message":"unavailable","details":[]})"});
    driver.tap(applyButton());
    ASSERT_TRUE(refusal.waitUntilHeld());
    const auto expired = ui::UIAlertController::make("", env().localization->localize("expired_session_message"));
    expired->outlivesScreens = true;
    expired->addAction(ui::UIAlertAction::make("OK", ui::UIAlertAction::Style::defaultStyle, nullptr));
    ASSERT_TRUE(ui::presentOverTopMost(*window->rootViewController(), expired, false));
    ASSERT_TRUE(refusal.release());
    ASSERT_TRUE(mainQueue.runUntil([&] { return !model->isLoading.get(); }, 30));
    driver.settle();
    EXPECT_EQ(driver.topController(), expired) << "nothing over the question";
    driver.answerAlert("OK");
    EXPECT_EQ(driver.topLayer().message, env().localization->localize("application_refused_after_logout_message"))
        << driver.screenText();
    EXPECT_NE(driver.topLayer().message, "Something went wrong. Please try again.");
}

// An application whose connection is lost on every try reads the ad back after each; she is told
// once, where she is, that it may not have been sent (and that a read was made: the read answered),
// and the screen tells no failure of its own.
// The server may still carry it out after that (played here by the student's own call): the next
// tap reads the ad back again and sends no further application to an ad the server shows applied to.
TEST_F(TwoClicksApplyTest, AfterALostApplicationTheNextTapReadsTheAdBackBeforeSendingAnother) {
    ad = seededAd(kestrova::JobAd::ApplyType::twoClicksApply);
    auto applications = std::make_shared<kestrova::JobAdSaveManager>();
    model = std::make_shared<TwoClicksApplyViewModel>(kestrova::ApplicationData::make(ad), applications);
    recordApplicationSteps(*model, ad.id, steps, subscriptions);
    showScreen(kestrova::makeTwoClicksApplyScreen(model));
    const std::string readBackPath = "/kestrova.mobile.v1/MobileService/GetJobAd";

    const std::size_t tries = 4;
    platform.server().injectFault({.path = kFastApplyPath, .count = static_cast<int>(tries), .cutConnection = true});
    driver.tap(applyButton());
    ASSERT_TRUE(runThroughTries([&] { return !model->isLoading.get(); }));
    ASSERT_TRUE(waitUntil([&] { return driver.topLayer().message == applytest::kMaybeNotSentAfterRead; }))
        << "told where she is that it may not have been saved: " << driver.topLayer().message;
    driver.answerAlert("OK");
    EXPECT_NE(driver.topLayer().message, applytest::kMaybeNotSentAfterRead) << "told twice";
    EXPECT_FALSE(driver.exists("Something went wrong. Please try again.")) << "the screen told a failure beside the notice";
    EXPECT_TRUE(applyButton().isEnabled()) << "the button is not back";
    EXPECT_TRUE(steps.empty()) << "announced as accepted";
    EXPECT_EQ(platform.server().requests(kFastApplyPath).size(), tries) << "the same application on every try";
    EXPECT_EQ(platform.server().requests(readBackPath).size(), tries) << "read back each time the answer was lost";

    ASSERT_TRUE(testsupport::awaitOnMainQueue(env().services->jobs.twoClicksApply(ad.id), mainQueue));
    const auto sent = platform.server().requests(kFastApplyPath).size();
    driver.tap(applyButton());
    ASSERT_TRUE(mainQueue.runUntil([&] { return !model->isLoading.get(); }, 30));
    driver.settle();
    EXPECT_EQ(platform.server().requests(kFastApplyPath).size(), sent) << "a second application was sent";
    EXPECT_EQ(platform.server().requests(readBackPath).size(), tries + 1);
    EXPECT_EQ(steps, (std::vector<std::string>{"notified while loading", "finished while loading"}));
    EXPECT_FALSE(driver.exists("Something went wrong. Please try again."));
}

TEST_F(TwoClicksApplyTest, AnAttemptsRequestIsNeverTheScreensToCancel) {
    open();
    const auto held = model->subscriptionCountForTesting();
    platformserver::Fault fault;
    fault.path = kFastApplyPath;
    fault.status = 503;
    fault.body = R"({"code":14,"message":"unavailable","details":[]})";
    HeldAnswer refusal(platform.server(), fault);  // still on its way when the test looks

    driver.tap(applyButton());
    EXPECT_EQ(model->subscriptionCountForTesting(), held) << "the request on its way is kept outside the screen";
    ASSERT_TRUE(refusal.release());
    ASSERT_TRUE(mainQueue.runUntil([&] { return !model->isLoading.get(); }, 30));
    EXPECT_EQ(model->subscriptionCountForTesting(), held) << "a failed attempt leaves nothing behind";

    driver.tap(applyButton());
    ASSERT_TRUE(mainQueue.runUntil([&] { return !model->isLoading.get(); }, 30));
    EXPECT_EQ(model->subscriptionCountForTesting(), held) << "nor does a successful one";
}

TEST_F(TwoClicksApplyTest, WithoutAResumeTheButtonWaitsForAnUploadHere) {
    withoutResume();
    open();
    EXPECT_EQ(screenViewContexts(), std::vector<std::string>{"cv_empty"});
    EXPECT_FALSE(applyButton().isEnabled());
    EXPECT_EQ(model->contentContext.schoolId, profile.school.uuid);

    driver.tap(driver.get("resume_button"));
    pick({pdfFile("my-resume.pdf", 2048)});
    // The file is read off the main queue: the confirmation comes up once it has been read.
    ASSERT_TRUE(mainQueue.runUntil([&] { driver.settle(); return driver.exists("resume_preview_confirm_button_title"); }, 60))
        << driver.dump();
    driver.tap(driver.get("resume_preview_confirm_button_title"));
    ASSERT_TRUE(mainQueue.runUntil([&] { return !model->resumeViewModel.get()->isLoading.get(); }, 30));
    driver.settle();

    EXPECT_TRUE(applyButton().isEnabled()) << "the new resume reached the screen through the session";
    EXPECT_EQ(model->screenContext, TwoClicksApplyViewModel::ScreenContext::cvFilled);
    EXPECT_EQ(screenViewContexts(), std::vector<std::string>{"cv_empty"}) << "the screen view is not sent again";
    EXPECT_FALSE(driver.topLayer().heading == "sheet");
}

TEST_F(TwoClicksApplyTest, TheContentContextNamesTheCompanyAndTheSchoolWhenKnown) {
    const auto company = foundation::UUID::random();
    const TwoClicksApplyViewModel withCompany(kestrova::ApplicationData{foundation::UUID::random(), company, false});
    EXPECT_EQ(withCompany.contentContext.owner, kestrova::ContentContext::Owner::company(company));
    EXPECT_EQ(withCompany.contentContext.isPublic, false);
    EXPECT_EQ(withCompany.contentContext.schoolId, profile.school.uuid);

    signOut();
    const TwoClicksApplyViewModel anonymous(kestrova::ApplicationData{foundation::UUID::random(), std::nullopt, true});
    EXPECT_EQ(anonymous.contentContext.owner, kestrova::ContentContext::Owner::company(std::nullopt));
    EXPECT_EQ(anonymous.contentContext.schoolId, std::nullopt);
    EXPECT_FALSE(anonymous.applyButtonEnabled.get());
}

TEST(TwoClicksScreenContextTest, RawValues) {
    using Context = TwoClicksApplyViewModel::ScreenContext;
    const auto& cases = TwoClicksApplyViewModel::kScreenContextCases;
    EXPECT_EQ(coding::caseForRawValue(cases, std::string_view("cv_empty")), Context::cvEmpty);
    EXPECT_EQ(coding::caseForRawValue(cases, std::string_view("cv_filled")), Context::cvFilled);
    EXPECT_EQ(coding::caseForRawValue(cases, std::string_view("CV_FILLED")), std::nullopt);
}

// Every try lost and every read of the ad after them answered 503, though the server acted on the
// first: the application's end reads the ad once more, and finding it applied to ends as an answer
// would have ended it. Nothing says it may not have been sent, and the details, told it was, agree
// with Applied.
TEST_F(TwoClicksApplyTest, AnApplicationWhoseReadsAllFailedIsReadAtItsEndAndEndsAsTheServerHoldsIt) {
    open();
    const std::string readBackPath = "/kestrova.mobile.v1/MobileService/GetJobAd";
    auto& server = platform.server();
    server.injectFault({.path = kFastApplyPath, .actsAfterCut = true});
    server.injectFault({.path = kFastApplyPath, .count = 3, .cutConnection = true});
    server.injectFault({.path = readBackPath, .count = 4, .status = 503, .body = R"({"code":14,"message":"unavailable","details":[]})"});
    const auto handled = server.answers(kFastApplyPath);
    // The read at its end waits until the server has acted on the first try, however loaded the machine.
    testsupport::HeldAnswer read(server, {.path = readBackPath});
    driver.tap(applyButton());
    ASSERT_TRUE(runThroughTries([&] { return read.isHeld(); }, 60));
    ASSERT_TRUE(server.waitForAnswers(kFastApplyPath, handled + 1, std::chrono::seconds(30)));
    ASSERT_TRUE(read.release());
    ASSERT_TRUE(runThroughTries([&] { return !model->isLoading.get(); }, 60));
    mainQueue.runUntilIdle();
    driver.settle();
    EXPECT_EQ(server.requests(kFastApplyPath).size(), 4u);
    EXPECT_EQ(server.requests(readBackPath).size(), 5u) << "read after each try, then at its end";
    EXPECT_EQ(steps, (std::vector<std::string>{"notified while loading", "finished while loading"}));
    EXPECT_NE(driver.topLayer().message, kMaybeNotSent) << driver.screenText();
    EXPECT_NE(driver.topLayer().message, applytest::kMaybeNotSentAfterRead) << driver.screenText();
    EXPECT_FALSE(driver.exists("Something went wrong. Please try again.")) << driver.dump();
    EXPECT_TRUE(kestrova::WritesOnTheirWay::shared().unanswered(kestrova::currentSession()).empty());
}

// The server acts on the first try and its answer is lost; the resends and every read of the ad
// then find no server (cut, 503): she is told it may not have been sent. The application is a write
// on a thing of its own, so once no try can land any more the ad is read again, the server now
// answering: it holds the application, and every screen of the ad hears it applied to.
TEST_F(TwoClicksApplyTest, AnApplicationWhoseResendsFoundNoServerIsReadAgainOnceItsWindowEnds) {
    open();
    const std::string readBackPath = "/kestrova.mobile.v1/MobileService/GetJobAd";
    auto& server = platform.server();
    server.injectFault({.path = kFastApplyPath, .actsAfterCut = true});
    server.injectFault({.path = kFastApplyPath, .count = 3, .cutConnection = true});
    server.injectFault({.path = readBackPath, .count = 50, .status = 503, .body = R"({"code":14,"message":"unavailable","details":[]})"});
    const double leftAt = mainQueue.now();
    driver.tap(applyButton());
    ASSERT_TRUE(runThroughTries([&] { return !model->isLoading.get(); }, 60));
    ASSERT_TRUE(waitUntil([&] { return driver.topLayer().message == kMaybeNotSent; })) << driver.dump();
    driver.answerAlert("OK");
    EXPECT_TRUE(steps.empty()) << "nothing said it was applied to";
    const auto readsBefore = server.requests(readBackPath).size();

    server.clearFaults();
    mainQueue.advance(leftAt + 2 * http::kDefaultTimeoutInterval + 10 - mainQueue.now());
    ASSERT_TRUE(runThroughTries([&] { return !steps.empty(); }, 60)) << "read again at the end of its window";
    EXPECT_EQ(steps, std::vector<std::string>{"notified"});
    EXPECT_GT(server.requests(readBackPath).size(), readsBefore);
    EXPECT_EQ(server.requests(kFastApplyPath).size(), 4u) << "never sent again for her";
    EXPECT_FALSE(kestrova::WritesOnTheirWay::shared().view(kestrova::applicationThing(ad.id)).unsettled);
    EXPECT_TRUE(kestrova::WritesOnTheirWay::shared().unanswered(kestrova::currentSession()).empty());
}

namespace {

// What the server says of the tries after the first, which it acted on and whose answer was lost.
enum class Later { unavailable, cut, notConnected };

class TwoClicksAfterALostAnswerTest : public TwoClicksApplyTest, public ::testing::WithParamInterface<Later> {};

}  // namespace

// The first try is carried out and its connection cut, and its read-back is answered 503: the
// outcome is open. A later try the server says nothing about (503, cut, no connection) is no
// refusal: she never reads "Something went wrong"; the screen ends as a read shows the ad, applied,
// or, when nothing can be read, with the notice that it may not have been sent.
TEST_P(TwoClicksAfterALostAnswerTest, NoFailureIsToldAndTheScreenEndsAsTheServerHoldsIt) {
    const auto later = GetParam();
    open();
    const std::string readBackPath = "/kestrova.mobile.v1/MobileService/GetJobAd";
    const std::string unavailable = R"({"code":14,"message":"unavailable","details":[]})";
    auto& server = platform.server();
    server.injectFault({.path = kFastApplyPath, .actsAfterCut = true});
    server.injectFault({.path = readBackPath, .status = 503, .body = unavailable});
    if (later == Later::unavailable) server.injectFault({.path = kFastApplyPath, .count = 3, .status = 503, .body = unavailable});
    if (later == Later::cut) server.injectFault({.path = kFastApplyPath, .count = 3, .cutConnection = true});

    driver.tap(applyButton());
    const auto sentAgain = [&] {
        for (const auto& entry : probe.logs->entries(logging::Level::notice))
            if (entry.message == "Write's answer lost: sending it again") return true;
        return false;
    };
    ASSERT_TRUE(mainQueue.runUntil(sentAgain, 30));
    ASSERT_TRUE(server.waitForAnswers(kFastApplyPath, 1, std::chrono::seconds(30))) << "the first try was not acted on";
    if (later == Later::notConnected) server.stop();

    ASSERT_TRUE(runThroughTries([&] { return !model->isLoading.get(); }, 60));
    driver.settle();
    if (later == Later::notConnected) {
        ASSERT_TRUE(waitUntil([&] { return driver.topLayer().message == kMaybeNotSent; })) << driver.dump();
        driver.answerAlert("OK");
        EXPECT_TRUE(steps.empty()) << "announced as accepted";
        EXPECT_TRUE(applyButton().isEnabled());
    } else {
        mainQueue.runUntilIdle();
        EXPECT_EQ(steps, (std::vector<std::string>{"notified while loading", "finished while loading"}));
        EXPECT_NE(driver.topLayer().message, kMaybeNotSent);
        const auto read = testsupport::awaitOnMainQueue(env().services->jobs.jobDetails(ad.id), mainQueue);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->status, kestrova::Status::applied) << "what the server holds";
    }
    EXPECT_FALSE(driver.exists("Something went wrong. Please try again.")) << driver.dump();
    EXPECT_FALSE(model->alertBannerViewModel.get());
}

INSTANTIATE_TEST_SUITE_P(AfterALostAnswer, TwoClicksAfterALostAnswerTest,
                         ::testing::Values(Later::unavailable, Later::cut, Later::notConnected),
                         [](const ::testing::TestParamInfo<Later>& info) {
                             return std::string(info.param == Later::unavailable ? "then_503"
                                                : info.param == Later::cut       ? "then_cut"
                                                                                 : "then_not_connected");
                         });
