// The e-mail validation flow against the local platform: the confirmation e-mail and its limit of
// one a minute (on the platform's clock), the re-login when the app comes back to the
// foreground, the mail apps, and the wrong-address way back.
#include <chrono>

#include <gtest/gtest.h>
#include <httplib.h>

#include "NetworkKit/AuthenticationService.h"
#include "app/auth/EmailValidationView.h"
#include "app/auth/EmailValidationViewModel.h"
#include "app/core/SessionManager.h"
#include "clients/ApplicationClient/UIApplicationClient.h"
#include "clients/KeyValueStorage/KeyValueStorage.h"
#include "clients/KeychainClient/KeychainClient.h"
#include "clients/Localization/Localization.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/lumaform/HostingScreenController.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIWindow.h"
#include "platform/views/Driver.h"
#include "tests/app/auth/AuthTestSupport.h"
#include "tests/support/AppEnvironmentFixture.h"
#include "tests/support/HeldAnswer.h"
#include "tests/support/ToldOnce.h"

namespace {

using kestrova::EmailValidationViewModel;
using kestrova::KeyValueStorage;
using testsupport::HeldAnswer;

// An account the platform knows but whose address is unconfirmed until confirmPendingAccount is
// called. That helper spells the address out again in its JSON, so change both together.
constexpr const char* kPending = "pending@kestrova.test";
constexpr const char* kResendPath = "/kestrova.mobile.v1/MobileService/SendConfirmationEmail";
constexpr const char* kWebSessionPath = "/api/mobile/v3/token_to_session";
constexpr const char* kResend = "mail_validation_view_resend_email_bt";
constexpr const char* kOpenMail = "mail_validation_view_open_email_app_bt";

// Holds one screen on one window, with recorders for what the app reports. Tests store a token if
// they need one, call show, and then act through the driver or the model.
class EmailValidationTest : public testsupport::AppEnvironmentTest {
protected:
    EmailValidationTest() {
        // Installed before any model exists, so the first screen view is recorded too.
        recorders.install(env());
        // The screen shows the address it finds under this key, so it must be stored before show
        // runs.
        env().userDefaults->setValue(foundation::PropertyList(std::string(kPending)), KeyValueStorage::Key::currentUserEmail);
    }

    // May be called again within a test: it builds a fresh model and screen in the same window.
    // Earlier subscriptions stay in `outcomes`, and `successes` and `redirects` go on counting
    // across calls.
    void show() {
        model = EmailValidationViewModel::make(std::make_shared<kestrova::AuthenticationService>());
        // Stores the event the session subject holds at that moment rather than a plain flag. A
        // `login` in `successes` therefore proves that the session was published before the flow
        // reported success.
        outcomes.push_back(model->didSigninSucceed.sink([this](reactive::Unit) {
            // The whole app hears of the session before the flow reports its end.
            successes.push_back(env().sessionManager->sessionSubject.value().event);
        }));
        outcomes.push_back(model->redirectToSignup.sink([this](reactive::Unit) { ++redirects; }));
        nav->setViewControllers({lumaform::HostingScreenController::make(
                                    views::Node(kestrova::EmailValidationViewContainer{}).environmentObject(model))},
                                false);
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        // Lays the screen out once, so tests can look up elements straight after show.
        driver.settle();
    }
    // Runs the main queue and settles the views before each check, so conditions on the model and
    // on the screen both see current state. Returns false if the limit passes, so callers wrap it
    // in ASSERT_TRUE.
    bool settleUntil(const std::function<bool()>& condition) {
        return mainQueue.runUntil([&] {
            driver.settle();
            return condition();
        }, 60);
    }
    // Goes through the localisation client, so the tests name keys and do not depend on the
    // wording.
    bool showsText(const char* key) { return driver.findText(env().localization->localize(key)).has_value(); }
    // One entry for each request the platform recorded, oldest first. A try whose connection was
    // cut counts as well, with status 0.
    std::vector<int> resendStatuses() {
        std::vector<int> statuses;
        for (const auto& r : platform.server().requests(kResendPath)) statuses.push_back(r.status);
        return statuses;
    }
    // Posts the system's notification directly; the model is expected to react as it would to a
    // real return.
    void comeBackToTheForeground() {
        foundation::NotificationCenter::defaultCenter().post(ui::UIApplicationWillEnterForegroundNotification);
    }
    // Uses the platform's admin route, so the app learns nothing of the change until it next asks.
    // The asserts end only this helper, not the test that calls it.
    void confirmPendingAccount() {
        httplib::Client admin("127.0.0.1", platform.server().port());
        const auto confirmed = admin.Post("/_admin/accounts/confirm", R"({"email": "pending@kestrova.test"})", "application/json");
        ASSERT_TRUE(confirmed);
        ASSERT_EQ(confirmed->status, 200);
    }

    authtest::Recorders recorders;
    // Declared before `driver`, whose initialiser uses it; members are initialised in order of
    // declaration.
    std::shared_ptr<ui::UIWindow> window = ui::UIWindow::make();
    std::shared_ptr<ui::UINavigationController> nav = ui::UINavigationController::make();
    views::Driver driver{window};
    std::shared_ptr<EmailValidationViewModel> model;
    // Keeps the subscriptions of every show call, so none ends when the function returns.
    std::vector<reactive::AnyCancellable> outcomes;
    std::vector<kestrova::Session::Event> successes;
    int redirects = 0;
};

TEST_F(EmailValidationTest, TheConfirmationEmailIsSentAtMostOnceAMinute) {
    authtest::storeToken(platform, env(), kPending);
    show();
    EXPECT_EQ(driver.get("signin_email_textfield_placeholder").text().find(kPending) != std::string::npos, true)
        << driver.screenText();

    driver.tap(driver.get(kResend));
    ASSERT_TRUE(settleUntil([&] { return showsText("mail_validation_view_snackbar_title"); })) << driver.screenText();
    EXPECT_FALSE(model->isSendingEmail.get());
    // Moves only the main queue's clock, just past the snackbar's four seconds. The platform's
    // clock is separate, so the next tap still falls within the minute.
    mainQueue.advance(4.1);
    driver.settle();
    EXPECT_FALSE(showsText("mail_validation_view_snackbar_title")) << "the snackbar goes after four seconds";

    // Again within the minute: the platform refuses, and the screen says nothing of it.
    driver.tap(driver.get(kResend));
    // Both parts are needed: the count alone can reach 2 before the model has handled the answer,
    // and the checks for silence below would then prove nothing.
    ASSERT_TRUE(settleUntil([&] { return resendStatuses().size() == 2u && !model->isSendingEmail.get(); }));
    EXPECT_FALSE(model->snackbarViewModel.get().has_value());
    EXPECT_FALSE(model->bannerViewModel.get().has_value());

    // One second more than the limit, on the platform's clock, so the third resend is allowed
    // without a real wait.
    platform.server().advanceClock(std::chrono::seconds(61));
    driver.tap(driver.get(kResend));
    ASSERT_TRUE(settleUntil([&] { return showsText("mail_validation_view_snackbar_title"); })) << driver.screenText();
    // Three taps, three requests: sent, refused as too soon, sent again after the clock moved.
    EXPECT_EQ(resendStatuses(), (std::vector<int>{200, 429, 200}));
    const auto names = recorders.analytics->eventNames();
    // Counts taps that led to a request, whatever the answer: the refused one is tracked as well.
    EXPECT_EQ(std::count(names.begin(), names.end(), "resend_validation_link"), 3);
    EXPECT_EQ(std::count(names.begin(), names.end(), "screen_viewed"), 1);
}

TEST_F(EmailValidationTest, AResendWithoutATokenOnlyLogsAndARefusedTokenShowsTheBanner) {
    show();
    // Called on the model while the keychain holds no token, so the attempt must stop before any
    // request.
    model->resendEmail();
    ASSERT_TRUE(settleUntil([&] { return !model->isSendingEmail.get(); }));
    EXPECT_TRUE(authtest::logged(probe, "Try to resend email but no access token available"));
    EXPECT_TRUE(platform.server().requests(kResendPath).empty());
    const auto names = recorders.analytics->eventNames();
    EXPECT_EQ(std::count(names.begin(), names.end(), "resend_validation_link"), 0) << "nothing tracked without a token";
    EXPECT_FALSE(model->bannerViewModel.get().has_value());

    // Strings the platform never issued: a token is present this time, so the request goes out and
    // is refused.
    authtest::storeRawToken(env(), "not-a-token", "nor-this");
    model->resendEmail();
    ASSERT_TRUE(settleUntil([&] { return showsText("technical_error_message"); })) << driver.screenText();
    EXPECT_FALSE(model->isSendingEmail.get());
    EXPECT_FALSE(model->snackbarViewModel.get().has_value());
}

// A resend is kept to its end by the app rather than by the screen, one at a time, and its answer
// speaks only to the session that sent it: one still on its way when the re-login signs the
// student in tells nothing on the screen being left.
TEST_F(EmailValidationTest, AResendIsSentOnceAndItsAnswerAfterTheSignInShowsNothing) {
    authtest::storeToken(platform, env(), kPending);
    show();
    // Set up before the tap, so the very first request is the one held.
    HeldAnswer resend(platform.server(), {.path = kResendPath});
    driver.tap(driver.get(kResend));
    // Makes sure the first resend is under way; only then does the next call test that a second
    // one is ignored.
    ASSERT_TRUE(resend.waitUntilHeld());
    model->resendEmail();

    confirmPendingAccount();
    comeBackToTheForeground();
    // The sign-in completes while the resend's answer is still held, which is the order under
    // test.
    ASSERT_TRUE(settleUntil([&] { return !successes.empty(); })) << driver.screenText();
    ASSERT_TRUE(resend.release());
    // Waiting for this message shows that the late answer did arrive and was discarded. Without
    // it, the empty snackbar and banner below could just mean that nothing had come back yet.
    ASSERT_TRUE(settleUntil([&] { return authtest::logged(probe, "Answer dropped: the session changed hands since its request was sent"); }));
    mainQueue.runUntilIdle();
    EXPECT_FALSE(model->snackbarViewModel.get().has_value());
    EXPECT_FALSE(model->bannerViewModel.get().has_value());
    // A single entry: the second call to resendEmail, made while the first was held, sent nothing.
    EXPECT_EQ(resendStatuses(), (std::vector<int>{200}));
}

// A resend with no try answered: she is told once, by the notice where she is, that it may not
// have gone; a screen still up says nothing of a failure and gives the button back. Her tap is
// tracked once, however often it was sent.
TEST_F(EmailValidationTest, AResendWhoseEveryTryWasLostIsToldOnceByTheNotice) {
    authtest::storeToken(platform, env(), kPending);
    const auto maybeNotSaved = env().localization->localize("changes_may_not_be_saved_message");
    // Running total over the rows, because the platform's record of requests is not cleared
    // between passes.
    std::size_t sent = 0;
    for (const auto& row : testsupport::kStillUpOrLeft) {
        SCOPED_TRACE(row.name);
        // Cleared for each row, so the count of 1 below belongs to this pass alone.
        recorders.analytics->clear();
        show();
        // Cuts four tries, which is the number one tap makes here, so no try of this pass gets an
        // answer.
        platform.server().injectFault({.path = kResendPath, .count = 4, .cutConnection = true});
        driver.tap(driver.get(kResend));
        if (row.leaveDuringTheTries) {
            // Waits for the first arrival of this pass, so that the screen is left during the
            // tries and not before them. With `sent` at 4, that is the fifth request.
            ASSERT_TRUE(platform.server().waitForArrivals(kResendPath, sent + 1, std::chrono::seconds(30)));
            nav->setViewControllers({lumaform::HostingScreenController::make(views::Text("elsewhere"))}, false);
            driver.settle();
            // Drops the test's own reference as well, so the resend has to finish without the
            // screen or the test keeping the model alive.
            model.reset();
        }
        ASSERT_TRUE(testsupport::toldOnceThroughTheTries([&](const auto& shown) { return runThroughTries(shown); },
                                                         driver, mainQueue, maybeNotSaved));
        EXPECT_FALSE(showsText("technical_error_message")) << driver.screenText();
        // Each pass adds its four tries: 4 requests after the first, 8 after the second.
        sent += 4;
        EXPECT_EQ(resendStatuses().size(), sent);
        const auto names = recorders.analytics->eventNames();
        EXPECT_EQ(std::count(names.begin(), names.end(), "resend_validation_link"), 1);
        // A row that left the screen has no model or button to inspect; the checks below are for
        // the screen still up.
        if (!model) continue;
        EXPECT_FALSE(model->bannerViewModel.get().has_value());
        EXPECT_FALSE(model->snackbarViewModel.get().has_value());
        EXPECT_FALSE(model->isSendingEmail.get());
        EXPECT_TRUE(driver.get(kResend).isEnabled());
    }
}

// The first try's answer is lost after the platform sent the e-mail: the try sent after it meets
// the one-a-minute limit, which says that the e-mail went, and she is told it is on its way.
TEST_F(EmailValidationTest, AResendRefusedAsTooSoonAfterALostTryIsToldAsSent) {
    authtest::storeToken(platform, env(), kPending);
    show();
    // Unlike a plain cut, the platform carries out the request before the connection is lost, so
    // its one-a-minute limit is already running when the next try arrives.
    platform.server().injectFault({.path = kResendPath, .actsAfterCut = true});
    driver.tap(driver.get(kResend));
    // The second try comes only after a pause between tries, so this goes through runThroughTries
    // instead of settleUntil.
    ASSERT_TRUE(runThroughTries([&] {
        driver.settle();
        return showsText("mail_validation_view_snackbar_title");
    })) << driver.screenText();
    // The same 429 stays silent when it answers a fresh tap; here it follows a lost try of the
    // same tap and so counts as success.
    EXPECT_EQ(resendStatuses(), (std::vector<int>{0, 429})) << "the first acted on, the second refused as too soon";
    EXPECT_FALSE(model->bannerViewModel.get().has_value());
    EXPECT_FALSE(model->isSendingEmail.get());
    // The general notice about unsaved changes must stay away too, since the outcome is known.
    EXPECT_TRUE(driver.topLayer().message.empty()) << driver.topLayer().message;
}

TEST_F(EmailValidationTest, ReturningToTheForegroundSignsInOnceTheAddressIsConfirmed) {
    authtest::storeToken(platform, env(), kPending);
    // Set beforehand so that the check near the end can see the sign-in clear it.
    env().userDefaults->setBool(true, KeyValueStorage::Key::didSignedUpCcWithoutSso);
    show();
    EXPECT_TRUE(platform.server().requests(kWebSessionPath).empty()) << "no re-login before the first return";

    // The first answer is held back so that the screen is seen while it waits, however fast the
    // server answers and the main queue runs.
    HeldAnswer firstAnswer(platform.server(), {.path = kWebSessionPath});
    comeBackToTheForeground();
    driver.settle();
    // The answer is still held, so this state cannot pass before it is checked.
    EXPECT_TRUE(model->isConnecting.get());
    EXPECT_FALSE(driver.exists(kOpenMail)) << "the spinner stands in for the buttons";
    EXPECT_FALSE(driver.exists(kResend));
    EXPECT_TRUE(driver.exists("mail_validation_view_wrong_mail_bt")) << "the wrong-address button stays usable";
    ASSERT_TRUE(firstAnswer.release());
    // The released answer is for an address not yet confirmed: the spinner goes and no sign-in
    // follows.
    ASSERT_TRUE(settleUntil([&] { return !model->isConnecting.get(); }));
    EXPECT_TRUE(driver.exists(kOpenMail)) << "still unconfirmed: the screen is as before";
    EXPECT_TRUE(successes.empty());

    confirmPendingAccount();
    // The attempt above has already left requests here, so only the difference is compared later.
    const auto before = platform.server().requests(kWebSessionPath).size();
    // The system may tell of the return more than once; one re-login runs.
    comeBackToTheForeground();
    comeBackToTheForeground();
    // Waits for the spinner to end as well as for the success, so the re-login is completely
    // finished before the counts are taken.
    ASSERT_TRUE(settleUntil([&] { return !successes.empty() && !model->isConnecting.get(); })) << driver.screenText();
    // Gives a wrongly started second re-login the chance to show itself before the counts below.
    mainQueue.runUntilIdle();
    EXPECT_EQ(platform.server().requests(kWebSessionPath).size() - before, 1u);
    EXPECT_EQ(successes, (std::vector<kestrova::Session::Event>{kestrova::Session::Event::login}));
    // The messaging client was told of the user once, although the notification came twice.
    EXPECT_EQ(recorders.signIns(), 1u);
    EXPECT_FALSE(env().userDefaults->getBool(KeyValueStorage::Key::didSignedUpCcWithoutSso));
    EXPECT_TRUE(recorders.attribution->all().empty()) << "no sign-in attribution event here";
}

TEST_F(EmailValidationTest, AReloginWithoutATokenLogsAndLeavesTheScreen) {
    show();
    comeBackToTheForeground();
    // The log line is awaited first: `isConnecting` may still be false from before the return, and
    // would then prove nothing alone.
    ASSERT_TRUE(settleUntil([&] { return authtest::logged(probe, "Try to re-log user but no access token available"); }));
    ASSERT_TRUE(settleUntil([&] { return !model->isConnecting.get(); }));
    EXPECT_TRUE(successes.empty());
}

TEST_F(EmailValidationTest, TheFirstInstalledMailAppInOrderOfPreferenceOpens) {
    std::vector<std::string> opened;
    env().application->openURL = [&](const foundation::URL& url) { opened.push_back(url.absoluteString()); };
    // Two of the mail apps count as installed. It is set before show, so the model built there
    // finds them.
    env().application->canOpenURL = [](const foundation::URL& url) {
        return url.scheme() == "ms-outlook" || url.scheme() == "message";
    };
    show();
    EXPECT_EQ(model->mailClientsAvailable,
              (std::vector<EmailValidationViewModel::EmailClient>{EmailValidationViewModel::EmailClient::outlook,
                                                                  EmailValidationViewModel::EmailClient::apple}));
    driver.tap(driver.get(kOpenMail));
    // Outlook comes before Apple's mail app in the order of preference, so one tap opens it and
    // nothing else.
    EXPECT_EQ(opened, (std::vector<std::string>{"ms-outlook://"}));
    auto names = recorders.analytics->eventNames();
    EXPECT_EQ(std::count(names.begin(), names.end(), "open_email_app"), 1);

    // Followed by a new show, so a fresh model meets a device without any mail app.
    env().application->canOpenURL = [](const foundation::URL&) { return false; };
    show();
    driver.tap(driver.get(kOpenMail));
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_TRUE(authtest::logged(probe, "No mail client available on this device"));
    names = recorders.analytics->eventNames();
    // The recorder was not cleared, so the 1 is still the first tap's event.
    EXPECT_EQ(std::count(names.begin(), names.end(), "open_email_app"), 1) << "nothing tracked without a mail app";
}

TEST_F(EmailValidationTest, TheWrongAddressLeadsBackToSignUpEvenWhenTheTokenCannotBeCleared) {
    authtest::storeToken(platform, env(), kPending);
    show();
    driver.tap(driver.get("mail_validation_view_wrong_mail_bt"));
    EXPECT_EQ(redirects, 1);
    // Read back from the keychain itself: the way back to sign-up must not leave the old account's
    // token behind.
    EXPECT_FALSE(env().tokenKeychainAccessor->getToken().awaitValue(30).hasValue()) << "the token is gone";

    auto failing = std::make_shared<kestrova::KeychainClient>(*env().tokenKeychainAccessor);
    // A copy of the working client in which only clearToken fails, so every other keychain call
    // behaves as before.
    failing->clearToken = [] {
        return reactive::Result<reactive::Unit, kestrova::KeychainAccessorError>::failure(
            kestrova::KeychainAccessorError::unhandledError("locked"));
    };
    env().tokenKeychainAccessor = failing;
    // The same screen is tapped again, with the failing client in place. The redirect count going
    // from 1 to 2 shows that a failed clear is logged but does not keep the student on this
    // screen.
    driver.tap(driver.get("mail_validation_view_wrong_mail_bt"));
    EXPECT_EQ(redirects, 2);
    EXPECT_TRUE(authtest::logged(probe, "Clear token failed"));
}

}  // namespace
