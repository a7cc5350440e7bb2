// Where sign-up meets the rest of the app: the credentials step in the authentication flow, the
// e-mail validation flow started by the app coordinator and its two ways out, the sign-up terms
// with their links, and the consent banner.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <httplib.h>

#include "app/auth/AuthCoordinator.h"
#include "app/auth/TermsAndConditionsView.h"
#include "app/onboarding/SignupRoad.h"
#include "app/auth/EmailValidationCoordinator.h"
#include "app/auth/TermsAndConditionsViewModel.h"
#include "app/auth/ThirdPartyConsentBanner.h"
#include "app/auth/WebSiteLinks.h"
#include "app/shell/AppCoordinator.h"
#include "app/shell/MainCoordinator.h"
#include "clients/KeyValueStorage/KeyValueStorage.h"
#include "clients/Localization/Localization.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/SystemControllers.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIWindow.h"
#include "platform/views/Driver.h"
#include "platform/views/HostingController.h"
#include "platform/views/Primitives.h"
#include "tests/app/auth/AuthTestSupport.h"
#include "tests/support/AppEnvironmentFixture.h"
#include "tests/support/TempFolder.h"

namespace {

using kestrova::KeyValueStorage;

// Each test brings its own root controller, so the fixture only makes the window and the driver;
// there is no screen to drive until the test has set a root and made the window visible. The tests
// then look at the coordinators' children to see which flow is running and at the screen to see
// that it shows.
class SignupFlowTest : public testsupport::AppEnvironmentTest {
protected:
    SignupFlowTest() { recorders.install(env()); }
    // The keyboard is shared between tests, so what one left in it is cleared before the next.
    ~SignupFlowTest() override { ui::Keyboard::shared().reset(); }

    bool settleUntil(const std::function<bool()>& condition) {
        return mainQueue.runUntil([&] {
            driver.settle();
            return condition();
        }, 60);
    }
    // Run this before the flow starts. The token is what the later session check needs, and
    // without it the test of the wrong address would find no token from the very start.
    void storePendingStudent() {
        authtest::storeToken(platform, env(), "pending@kestrova.test");
        env().userDefaults->setValue(foundation::PropertyList(std::string("pending@kestrova.test")),
                                     KeyValueStorage::Key::currentUserEmail);
    }

    authtest::Recorders recorders;
    std::shared_ptr<ui::UIWindow> window = ui::UIWindow::make();
    views::Driver driver{window};
};

TEST_F(SignupFlowTest, TheCredentialsStepLeadsToTheProfileForm) {
    // The steps after the credentials are handed to the flow from outside; they have to be in
    // place before Next is tapped.
    kestrova::installSignupSteps(kestrova::onboardingSignupSteps());
    auto nav = ui::UINavigationController::make();
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    auto coordinator = std::make_shared<kestrova::AuthCoordinator>(nav, window, kestrova::AuthCoordinator::NavigationAction::landing());
    coordinator->start();
    coordinator->showSignupCredentials(kestrova::SignupType::selfTaught());
    driver.settle();
    // The landing screen is the first, the credentials the second; the profile form below makes it
    // 3.
    ASSERT_EQ(nav->viewControllers().size(), 2u) << "pushed over the landing screen";

    driver.type(driver.get("signup_email_textfield_placeholder"), "brand.new@example.test");
    // Typing here ends the e-mail's editing, so the look-up goes to the local server and Next has
    // to be waited for.
    driver.type(driver.get("signup_password_textfield_placeholder"), "Brand-New-Student-1");
    ASSERT_TRUE(settleUntil([&] { return driver.get("next_step_button_title").isEnabled(); })) << driver.screenText();
    driver.tap(driver.get("next_step_button_title"));
    driver.settle();
    EXPECT_EQ(nav->viewControllers().size(), 3u) << "the profile form follows";
    EXPECT_TRUE(driver.exists("signup_profil_button_title")) << driver.screenText();
    EXPECT_FALSE(driver.exists("signup_courses_placeholder")) << "a self-taught student has no courses";

    coordinator->presentInAppBrowser(*foundation::URL::fromString(kestrova::webSitePage("/about/terms-for-members")));
    // The cast yields null both when nothing is presented and when something else is, so one
    // assertion covers the two before the tints are read.
    auto browser = std::dynamic_pointer_cast<ui::SFSafariViewController>(nav->presentedViewController());
    ASSERT_TRUE(browser);
    EXPECT_EQ(browser->preferredBarTintColor, lumaform::uiColor(19));
    EXPECT_EQ(browser->preferredControlTintColor, lumaform::uiColor(0));
}

TEST_F(SignupFlowTest, ASignUpThatMustConfirmItsAddressIsRememberedAndOpensTheValidationScreen) {
    storePendingStudent();
    auto app = std::make_shared<kestrova::AppCoordinator>(window);
    window->setRootViewController(app->navigationController);
    window->makeKeyAndVisible();
    app->startAuthFlow(kestrova::AuthCoordinator::NavigationAction::landing());
    auto auth = app->firstChild<kestrova::AuthCoordinator>();
    ASSERT_TRUE(auth);
    // Called directly, in place of filling in the profile form, to start from the point where the
    // address has to be confirmed.
    auth->signupNeedsEmailValidation();
    mainQueue.runUntilIdle();
    driver.settle();
    EXPECT_TRUE(env().userDefaults->getBool(KeyValueStorage::Key::didSignedUpCcWithoutSso));
    EXPECT_FALSE(app->firstChild<kestrova::AuthCoordinator>());
    ASSERT_TRUE(app->firstChild<kestrova::EmailValidationCoordinator>());
    EXPECT_EQ(app->navigationController->viewControllers().size(), 1u) << "the only screen";
    EXPECT_TRUE(driver.exists("mail_validation_view_resend_email_bt")) << driver.screenText();

    // A confirmed address signs in on the next return; onboarding comes next.
    httplib::Client admin("127.0.0.1", platform.server().port());
    // This changes the account on the server only; the app learns of it when it next returns to
    // the foreground. The assertion checks that an answer came, and the wait below shows that the
    // confirmation took effect.
    ASSERT_TRUE(admin.Post("/_admin/accounts/confirm", R"({"email": "pending@kestrova.test"})", "application/json"));
    foundation::NotificationCenter::defaultCenter().post(ui::UIApplicationWillEnterForegroundNotification);
    // The return starts a session check over the network, so the end of the flow is awaited.
    ASSERT_TRUE(settleUntil([&] { return !app->firstChild<kestrova::EmailValidationCoordinator>(); }));
    // The flag set when the flow began is taken back with the sign-in, so it does not outlive the
    // confirmation.
    EXPECT_FALSE(env().userDefaults->getBool(KeyValueStorage::Key::didSignedUpCcWithoutSso));
    EXPECT_EQ(env().sessionManager->sessionSubject.value().event, kestrova::Session::Event::login);

    // The flow's screen goes with it: the signed-in student goes on to the goal choice, the only
    // screen, and a later return to the foreground signs nobody in again.
    ASSERT_TRUE(settleUntil([&] { return !driver.exists("mail_validation_view_resend_email_bt"); })) << driver.screenText();
    EXPECT_TRUE(app->firstChild<kestrova::OnBoardingCoordinator>());
    EXPECT_FALSE(app->firstChild<kestrova::MainCoordinator>());
    EXPECT_EQ(app->navigationController->viewControllers().size(), 1u);
    EXPECT_TRUE(driver.exists("universal_journey_know_yourself_title")) << driver.screenText();
    // Counted after the sign-in, which may have used this path itself; only a difference from here
    // on would show that the ended flow still listens for the return to the foreground.
    const auto sessions = platform.server().requests("/api/mobile/v3/token_to_session").size();
    foundation::NotificationCenter::defaultCenter().post(ui::UIApplicationWillEnterForegroundNotification);
    // Lets a request triggered by the notification go out before the count is compared.
    mainQueue.runUntilIdle();
    EXPECT_EQ(platform.server().requests("/api/mobile/v3/token_to_session").size(), sessions);
}

TEST_F(SignupFlowTest, TheWrongAddressClearsTheTokenAndReturnsToTheLanding) {
    storePendingStudent();
    auto app = std::make_shared<kestrova::AppCoordinator>(window);
    window->setRootViewController(app->navigationController);
    window->makeKeyAndVisible();
    // Started without the sign-up flow before it, so nothing in this test sets the flag that the
    // last check reads.
    app->startEmailValidationFlow();
    driver.settle();
    driver.tap(driver.get("mail_validation_view_wrong_mail_bt"));
    mainQueue.runUntilIdle();
    driver.settle();
    EXPECT_FALSE(app->firstChild<kestrova::EmailValidationCoordinator>());
    EXPECT_TRUE(app->firstChild<kestrova::AuthCoordinator>());
    EXPECT_TRUE(driver.exists("landing_create_account_button_title")) << driver.screenText();
    EXPECT_FALSE(env().tokenKeychainAccessor->getToken().awaitValue(30).hasValue());
    EXPECT_FALSE(env().userDefaults->getBool(KeyValueStorage::Key::didSignedUpCcWithoutSso))
        << "only the profile form's request sets the flag";
}

// A string table of its own, so a translation can lack a phrase.
class TermsTest : public SignupFlowTest {
protected:
    // Writes the whole table anew and swaps the localization, so a second call drops the phrases
    // of the first. Call it before building a view model whose links are to follow the new texts.
    void useTexts(const std::string& language, const std::string& table) {
        const auto lproj = folder / (language + ".lproj");
        std::filesystem::create_directories(lproj);
        // The stream is a temporary: it is closed at the end of this statement, so the table is
        // complete on disk before the localization reads it.
        std::ofstream(lproj / "Localizable.table") << table;
        env().localization = std::make_shared<kestrova::Localization>(std::vector<std::string>{language}, *foundation::Bundle::atPath(folder));
    }
    // Declared before folder, which is initialised from its path.
    testsupport::TempFolder own;
    std::filesystem::path folder = own.path();
    ~TermsTest() override { std::filesystem::remove_all(folder); }
};

TEST_F(TermsTest, BothPhrasesLinkInAnyLetterCaseUnderTheLanguagesPathsOrNeitherDoes) {
    // Letter case differs in both directions: the first phrase is in capitals in the message, the
    // second is in small letters in the table.
    useTexts("de", "signup_terms_and_condition_message = Ich akzeptiere die NUTZUNGSBEDINGUNGEN und den Datenschutz.\n"
                   "signup_terms_and_condition_link_matching_one = Nutzungsbedingungen\n"
                   "signup_terms_and_condition_link_matching_two = datenschutz\n");
    kestrova::TermsAndConditionsViewModel model;
    ASSERT_EQ(model.links.size(), 2u);
    EXPECT_EQ(model.links[0].first, kestrova::webSiteRootURL() + "de/about/terms-for-members");
    EXPECT_EQ(model.links[1].first, kestrova::webSiteRootURL() + "de/about/privacy-policy");
    // Counted from zero: "Ich akzeptiere die " is 3 + 1 + 10 + 1 + 3 + 1 = 19 characters long. The
    // phrase happens to have 19 letters as well, so the two equal numbers are not one value
    // checked twice.
    EXPECT_EQ(model.links[0].second.location, 19u);
    EXPECT_EQ(model.links[0].second.length, 19u);

    std::vector<std::string> linked;
    // The linked runs keep the message's own letter case, not that of the phrases searched for.
    for (const auto& run : kestrova::TermsAndConditionsView::makeAttributedText(model).runs) {
        if (run.link) linked.push_back(run.text);
    }
    EXPECT_EQ(linked, (std::vector<std::string>{"NUTZUNGSBEDINGUNGEN", "Datenschutz"}));

    // A tapped link is only published: the subscriber decides what opens.
    auto shared = std::make_shared<kestrova::TermsAndConditionsViewModel>();
    std::vector<std::string> published;
    auto subscription = shared->urlToOpen.sink([&](const foundation::URL& url) { published.push_back(url.absoluteString()); });
    double height = 0;
    // The binding refers to the local height, which therefore has to outlive the screen built with
    // it.
    views::Binding<double> desiredHeight([&] { return height; }, [&](double value) { height = value; });
    auto nav = ui::UINavigationController::make();
    nav->setViewControllers({views::UIHostingController::make(views::Node(kestrova::TermsAndConditionsView{shared, desiredHeight}))}, false);
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    driver.settle();
    // The link is found by its text as shown. Only the published list is looked at, as no
    // subscriber here opens anything.
    driver.tap(driver.get("Datenschutz"));
    EXPECT_EQ(published, (std::vector<std::string>{kestrova::webSiteRootURL() + "de/about/privacy-policy"}));

    // The second phrase is defined but does not occur in the message. The first one does, and
    // still gets no link.
    useTexts("de", "signup_terms_and_condition_message = Ich akzeptiere die Nutzungsbedingungen.\n"
                   "signup_terms_and_condition_link_matching_one = Nutzungsbedingungen\n"
                   "signup_terms_and_condition_link_matching_two = Datenschutz\n");
    EXPECT_TRUE(kestrova::TermsAndConditionsViewModel().links.empty()) << "one phrase alone links nothing";
}

namespace {
// The sign-up form's use of the terms: its toggle framed to the height the text reports.
struct TermsHost {
    std::shared_ptr<kestrova::TermsAndConditionsViewModel> model;
    // Starts at 30 and is written by the text through the binding; the new value then sets the
    // frame. The test below needs a text taller than this, as a smaller height would not be taken
    // over.
    views::State<double> height{30};
    views::Node body() const {
        return views::VStack({views::Node(kestrova::TermsAndConditionsView{model, height.binding()})
                                  .frame(std::nullopt, *height)
                                  .accessibilityIdentifier("terms")});
    }
};
}  // namespace

TEST_F(TermsTest, TheTermsGrowToTheHeightOfTheirTextAtTheirWidth) {
    const std::string sentence =
        "I accept the terms of use and the privacy policy of the platform, and I agree that my profile is shown "
        "to the recruiters of the companies I apply to.";
    useTexts("en", "signup_terms_and_condition_message = " + sentence + "\n"
                   "signup_terms_and_condition_link_matching_one = terms of use\n"
                   "signup_terms_and_condition_link_matching_two = privacy policy\n");
    TermsHost host{std::make_shared<kestrova::TermsAndConditionsViewModel>()};
    auto nav = ui::UINavigationController::make();
    nav->setViewControllers({views::UIHostingController::make(views::Node(host))}, false);
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    driver.settle();

    // Laid out as wide as the screen's rows: the phone's width less the margins; the text
    // view's insets are 8 points above and below, its lines 20 points.
    const double width = ui::kDefaultScreenSize.width - 32;
    // A line is 20 high and the insets add 16, so a text of 3 lines gives 20 * 3 + 16 = 76.
    const double expected = 20.0 * static_cast<double>(ui::wrappedLineCount(sentence, width)) + 16;
    ASSERT_GT(expected, 30) << "a text long enough to grow";
    EXPECT_EQ(host.height.get(), expected);
    EXPECT_NE(driver.screenText().find(sentence), std::string::npos) << driver.screenText();
    std::vector<std::string> published;
    auto subscription =
        host.model->urlToOpen.sink([&](const foundation::URL& url) { published.push_back(url.absoluteString()); });
    driver.tap(driver.get("privacy policy"));
    EXPECT_EQ(published, (std::vector<std::string>{kestrova::webSiteRootURL() + "en/about/privacy-policy"}));
    EXPECT_EQ(host.height.get(), expected) << "the height stays once reached";
}

TEST_F(TermsTest, TheReportedHeightOnlyGrows) {
    double height = 20;
    views::Binding<double> binding([&] { return height; }, [&](double value) { height = value; });
    // The value is handed to the main queue and rounded up: 40.2 becomes 41, where 40 would cut
    // the text short. The later 30 is below 41 and changes nothing.
    kestrova::TermsAndConditionsView::reportHeight(binding, 40.2);
    EXPECT_EQ(height, 20) << "set later, never within the update";
    mainQueue.runUntilIdle();
    EXPECT_EQ(height, 41);
    kestrova::TermsAndConditionsView::reportHeight(binding, 30);
    mainQueue.runUntilIdle();
    EXPECT_EQ(height, 41);
}

TEST_F(SignupFlowTest, TheBannerOpensAFreshConsentScreenModelAndEitherDecisionIsSaved) {
    kestrova::ThirdPartyConsentBannerViewModel banner;
    std::vector<std::shared_ptr<kestrova::ThirdPartyConsentViewModel>> presented;
    auto subscription = banner.presentThirdPartyConsent.sink(
        [&](const std::shared_ptr<kestrova::ThirdPartyConsentViewModel>& model) { presented.push_back(model); });
    int removals = 0;
    // The null object takes the notification from any sender.
    auto posted = foundation::NotificationCenter::defaultCenter()
                      .publisher(kestrova::thirdPartyConsentDidSaveNotification(), nullptr)
                      .sink([&](const foundation::Notification&) { ++removals; });

    for (bool decision : {true, false}) {
        const auto copy = banner;  // the tab container keeps its own copy of the record
        // The subscriber above is attached to the original, so the tap on the copy only arrives
        // because both share one publisher.
        copy.didTap();
        ASSERT_FALSE(presented.empty());
        auto consent = presented.back();
        consent->attributionIsEnabled.set(decision);
        consent->savePreferences();
        EXPECT_EQ(env().userDefaults->getBool(KeyValueStorage::Key::adjustTrackingConsent), decision);
        // A refusal is an answer too: in both rounds the question is not asked again.
        EXPECT_FALSE(kestrova::shouldAskThirdPartyConsent());
        // The last call is read because the recorder keeps those of the earlier round.
        EXPECT_EQ(recorders.attribution->all().back(), std::string("measurement:") + (decision ? "true" : "false"));
    }
    EXPECT_EQ(presented.size(), 2u);
    EXPECT_NE(presented[0], presented[1]) << "each tap builds its own model";
    EXPECT_EQ(removals, 2);
}

}  // namespace
