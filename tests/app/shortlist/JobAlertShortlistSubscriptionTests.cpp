// The job-alert and shortlist step of the criteria flow against the local platform server: the
// shortlist switch for an incomplete and a complete profile, a school that forbids shortlists,
// the job-alert switch's failure, and a step whose session lost its profile.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/core/ScreenHosting.h"
#include "app/shortlist/JobAlertShortlistSubscriptionView.h"
#include "app/shortlist/JobAlertShortlistSubscriptionViewModel.h"
#include "tests/app/shortlist/OptinTestSupport.h"
#include "tests/support/HeldAnswer.h"
#include "tools/platform-server/PlatformServer.h"

namespace {

using kestrova::JobAlertShortlistSubscriptionViewModel;
using kestrova::localized;
using StepNavigation = JobAlertShortlistSubscriptionViewModel::Navigation;
using namespace optintest;

// Localization keys rather than displayed text: the driver is given these as they are to find the
// controls, while the banner checks below pass their keys through localized().
constexpr const char* kShortlistSwitch = "shortlist_subscription_switch_title";
constexpr const char* kJobalertSwitch = "job_alert_subscription_switch_title";
constexpr const char* kConfirm = "confirm_button_title";

// Shows the step on its own and records where it asks to go. Tests act through the driver, then
// compare the navigations list, which keeps growing over a test, with the whole sequence expected
// so far.
class JobAlertShortlistSubscriptionTest : public OptinTest {
protected:
    std::shared_ptr<JobAlertShortlistSubscriptionViewModel> showStep() {
        auto model = JobAlertShortlistSubscriptionViewModel::make(optinRequests.eraseToAnyPublisher());
        // Subscribed before the step is shown, so a navigation sent while it appears is recorded
        // too.
        model->navigation.sink([this](StepNavigation navigation) { navigations.push_back(navigation); }).store(bag);
        show(kestrova::screenContainer<kestrova::JobAlertShortlistSubscriptionContainer>(model));
        return model;
    }
    // Returns at once when nothing is loading, so call it after the action that starts a call.
    // Toggling sets isLoading before it returns, which leaves no gap in which this could pass too
    // early.
    bool waitForCalls(const std::shared_ptr<JobAlertShortlistSubscriptionViewModel>& model) {
        return waitUntil([&] { return !model->isLoading.get(); });
    }

    // Lets a test ask for the opt-in from outside the step, without touching the switch.
    reactive::PassthroughSubject<reactive::Unit> optinRequests;
    std::vector<StepNavigation> navigations;
    // Declared last and so destroyed first: the subscription, whose sink writes to navigations
    // through this, is gone before the list is.
    reactive::SubscriptionBag bag;
};

TEST_F(JobAlertShortlistSubscriptionTest, AnIncompleteProfileIsSentToTheOnboardingAndOptingOutAlwaysReachesTheServer) {
    signInAs(kOptinEmail);
    auto model = showStep();
    EXPECT_EQ(eventNames("screen_viewed", "screen_name"), std::vector<std::string>{"job_alert_and_shortlist"});

    // With an incomplete profile the switch turns on locally without a call, and Confirm then
    // leads to the onboarding instead of finishing.
    driver.toggle(driver.get(kShortlistSwitch));
    EXPECT_TRUE(model->isShortlistOptin.get());
    EXPECT_FALSE(model->isLoading.get());
    EXPECT_TRUE(bodies("SetTalentStatus").empty()) << "the opt-in is left to the onboarding";
    driver.tap(driver.get(kConfirm));
    EXPECT_EQ(navigations, std::vector{StepNavigation::shortlistOnboarding()});

    // Opting out needs no complete profile, so this time a request goes out, carrying false.
    driver.toggle(driver.get(kShortlistSwitch));
    ASSERT_TRUE(waitForCalls(model));
    const auto sent = bodies("SetTalentStatus");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["is_shortlist_optin"], false);
    // Both clicks are tracked, including the opt-in that was never sent to the server.
    EXPECT_EQ(eventNames("shortlist_optin_click", "click_type"), (std::vector<std::string>{"optin", "optout"}));
    driver.tap(driver.get(kConfirm));
    EXPECT_EQ(navigations, (std::vector{StepNavigation::shortlistOnboarding(), StepNavigation::finish()}));
}

TEST_F(JobAlertShortlistSubscriptionTest, AFirstOptinAsksForTheShortlistEnabledScreenAtOnce) {
    signInAs(kDemoEmail);
    auto model = showStep();
    driver.toggle(driver.get(kShortlistSwitch));
    // Checked before any waiting, while the call is still running; after waitForCalls the flag
    // would be false again.
    EXPECT_TRUE(model->isLoading.get());
    EXPECT_FALSE(driver.get(kShortlistSwitch).isEnabled()) << "the step is disabled while a call runs";
    ASSERT_TRUE(waitForCalls(model));
    // Sent when the call succeeds, before Confirm is tapped. Confirm afterwards adds finish, as
    // the profile needs no onboarding.
    EXPECT_EQ(navigations, std::vector{StepNavigation::shortlistEnabled()});
    EXPECT_EQ(attributions->size(), 1u);
    EXPECT_TRUE(sessionProfile().isShortlistOptin);
    driver.tap(driver.get(kConfirm));
    EXPECT_EQ(navigations, (std::vector{StepNavigation::shortlistEnabled(), StepNavigation::finish()}));

    // The job alerts, the same way.
    driver.toggle(driver.get(kJobalertSwitch));
    ASSERT_TRUE(waitForCalls(model));
    EXPECT_EQ(answered("SubscribeJobsNewsletter"), 1u);
    EXPECT_TRUE(sessionProfile().isSubscribedJobNewsletter);
    EXPECT_TRUE(model->isJobalertSubscribed.get());
}

TEST_F(JobAlertShortlistSubscriptionTest, RefusalsPutTheSwitchBackAndSayWhy) {
    signInAs(kClosedSchoolEmail);
    // The fault is tied to the newsletter path, so the shortlist refusal that comes first is the
    // school's own and not this 500.
    platform.server().injectFault({.path = rpcPath("SubscribeJobsNewsletter"), .status = 500});
    auto model = showStep();

    driver.toggle(driver.get(kShortlistSwitch));
    ASSERT_TRUE(waitForCalls(model));
    // The switch went on with the toggle and is put back by the refusal. A locked school is told
    // as a warning and logged as a screen view, and the step stays where it is.
    EXPECT_FALSE(model->isShortlistOptin.get());
    ASSERT_TRUE(model->errorBanner.get().has_value());
    EXPECT_EQ(model->errorBanner.get()->type, lumaform::AlertBannerType::warning);
    EXPECT_TRUE(driver.findText(localized("shortlist_locked_by_uni_error_description")).has_value());
    const auto views = screenViews();
    EXPECT_NE(std::find(views.begin(), views.end(), "shortlist_locked_by_uni"), views.end());
    EXPECT_TRUE(navigations.empty());

    // The second refusal is a plain server failure, so the general technical message takes the
    // place of the school's.
    driver.toggle(driver.get(kJobalertSwitch));
    ASSERT_TRUE(waitForCalls(model));
    EXPECT_FALSE(model->isJobalertSubscribed.get());
    EXPECT_TRUE(driver.findText(localized("technical_error_message")).has_value());
    EXPECT_FALSE(driver.findText(localized("shortlist_locked_by_uni_error_description")).has_value()) << "a new call clears the banner";
    EXPECT_FALSE(sessionProfile().isSubscribedJobNewsletter);
}

// A server that answers late: a switch's first try waits out the whole time-out, and from then on
// the step lets her go (back, or on with Confirm) while its last try is on its way; that try's
// outcome is told where she is, naming the switch and where she checks it.
TEST_F(JobAlertShortlistSubscriptionTest, ASwitchOnASlowServerHoldsTheStepForOneTimeOutAtMost) {
    // Looks for the back button in the top layer's bar; its absence is how the test sees that she
    // cannot leave yet.
    const auto hasBackButton = [this] {
        const auto bar = driver.topLayer().bar;
        return std::any_of(bar.begin(), bar.end(), [](const views::Element& e) { return e.source == views::Element::Source::backButton; });
    };
    struct Switch {
        const char* name;
        const char* rpc;
        const char* notice;  // her profile read back without the switch
    };
    // Both switches go through the same steps and differ in the call they make and in the notice
    // shown at the end.
    for (const auto& row : {Switch{kJobalertSwitch, "SubscribeJobsNewsletter", "job_alert_may_not_be_saved_after_read_message"},
                            Switch{kShortlistSwitch, "SetTalentStatus", "profile_changes_may_not_be_saved_after_read_message"}}) {
        SCOPED_TRACE(row.rpc);
        signInAs(kDemoEmail);
        // A plain screen underneath gives the back button somewhere to lead, and its text later
        // proves that she got there. showStep() is not used because it shows the step with nothing
        // below it.
        show(views::TextVerbatim("Criteria"));
        auto model = JobAlertShortlistSubscriptionViewModel::make(optinRequests.eraseToAnyPublisher());
        push(kestrova::screenContainer<kestrova::JobAlertShortlistSubscriptionContainer>(model));
        // Cleared for each row, so that the count of 2 at the end covers this switch's tries and
        // not the sign-in or the row before.
        platform.server().clearRequestLog();
        // Holds two tries, the first and the last. Each stays unanswered until release(), which
        // cuts its connection, so the app never learns the outcome.
        testsupport::HeldAnswer tries(platform.server(), {.path = rpcPath(row.rpc), .count = 2, .cutConnection = true});
        driver.toggle(driver.get(row.name));
        ASSERT_TRUE(tries.waitUntilHeld());
        mainQueue.advance(60);
        driver.settle();
        EXPECT_FALSE(hasBackButton());
        EXPECT_FALSE(driver.get(kConfirm).isEnabled()) << "held while its first try runs";
        ASSERT_TRUE(tries.release());
        // Runs on until the second try has reached the server and is held there in turn.
        ASSERT_TRUE(runThroughTries([&] { return tries.isHeld(); })) << "sent once more";
        driver.settle();
        EXPECT_TRUE(driver.get(kConfirm).isEnabled()) << "held past one time-out\n" << driver.screenText();
        // Confirm and the switch follow different conditions from here on: the step may be left,
        // but the switch cannot be changed while its own last try is open.
        EXPECT_FALSE(driver.get(row.name).isEnabled()) << "the switch waits for its last try";
        ASSERT_TRUE(hasBackButton());
        driver.back();
        ASSERT_TRUE(driver.exists("Criteria"));

        // The last try waits out its time as well, now with the step closed; the notice has to
        // appear over the screen she went back to.
        mainQueue.advance(60);
        ASSERT_TRUE(tries.release());
        ASSERT_TRUE(waitThroughTries([&] { return !driver.topLayer().message.empty(); })) << driver.screenText();
        EXPECT_EQ(driver.topLayer().message, localized(row.notice));
        EXPECT_EQ(platform.server().requests(rpcPath(row.rpc)).size(), 2u) << "a try that waited out the time-out leaves one more";
        // Closes the notice so that the next row does not start with this message still on top.
        driver.answerAlert("OK");
    }
}

TEST_F(JobAlertShortlistSubscriptionTest, WithoutAProfileTheStepReadsAsOptedOutAndIncomplete) {
    // Signing in and then out leaves the step to open in a session without a profile.
    signInAs(kDemoEmail);
    signOut();
    auto model = showStep();
    EXPECT_FALSE(model->isShortlistOptin.get());
    EXPECT_FALSE(model->isJobalertSubscribed.get());
    // The outside request acts like the switch: it turns on, nothing is sent, and the absent
    // profile counts as incomplete, so Confirm leads to the onboarding.
    optinRequests.send();
    EXPECT_TRUE(model->isShortlistOptin.get());
    EXPECT_TRUE(bodies("SetTalentStatus").empty());
    driver.tap(driver.get(kConfirm));
    EXPECT_EQ(navigations, std::vector{StepNavigation::shortlistOnboarding()});

    // Switching it off again: nothing to wait for, the step stays usable and leaves.
    driver.toggle(driver.get(kShortlistSwitch));
    // Unlike the opt-out of an incomplete profile, this one sends nothing, so isLoading must not
    // be left on or the step would stay disabled.
    EXPECT_FALSE(model->isShortlistOptin.get());
    EXPECT_FALSE(model->isLoading.get());
    EXPECT_TRUE(driver.get(kShortlistSwitch).isEnabled());
    EXPECT_TRUE(bodies("SetTalentStatus").empty());
    driver.tap(driver.get(kConfirm));
    EXPECT_EQ(navigations, (std::vector{StepNavigation::shortlistOnboarding(), StepNavigation::finish()}));
}

}  // namespace

// The job alerts are stored and the answer is lost; every send again meets a 503 (a server
// restarting), which says nothing of them: no refusal is told, the switch keeps what she asked, and
// the server holds it.
TEST_F(JobAlertShortlistSubscriptionTest, AJobAlertChangeTheServerSaysNothingAboutAfterALostAnswerIsNoRefusal) {
    signInAs(kDemoEmail);
    const auto path = rpcPath("SubscribeJobsNewsletter");
    // The first try is cut off without an answer, yet the server still carries it out: the change
    // is stored and the app cannot know.
    platform.server().injectFault({.path = path, .actsAfterCut = true});
    // Answers the next three tries, which makes four requests in all (1 cut + 3 refused). Code 14
    // is gRPC's "unavailable", a statement about the server and not about the job alerts.
    platform.server().injectFault({.path = path, .count = 3, .status = 503, .body = R"({"code":14,"message":"unavailable"})"});
    auto model = showStep();
    driver.toggle(driver.get(kJobalertSwitch));
    // Loading lasts across the whole series of tries, so its end means that the step has given up
    // sending.
    ASSERT_TRUE(waitThroughTries([&] { return !model->isLoading.get(); }));
    // The try acted on after its cut is logged once the server is done with it.
    EXPECT_TRUE(waitUntil([&] { return bodies("SubscribeJobsNewsletter").size() == 4u; })) << "sent again until the tries ran out";
    // Putting the switch back, as after the 500 above, would show the opposite of what the server
    // stored on the first try.
    EXPECT_TRUE(model->isJobalertSubscribed.get()) << "the switch went back";
    EXPECT_FALSE(driver.findText(localized("technical_error_message")).has_value()) << driver.screenText();
    EXPECT_TRUE(serverProfile().isSubscribedJobNewsletter) << "what the server holds";
}
