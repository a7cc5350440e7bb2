// The profile form while "Create my account" runs and after a creation whose later step failed,
// driven like a student from the credentials step against the local platform: no way back while
// the account is being created, and once it exists, what it was created with is shown locked and
// is what the retry sends. After a lost answer, a corrected form is sent as it is, and the form is
// locked to the first one only when the platform says the account holds it.
#include <algorithm>

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "app/auth/AuthCoordinator.h"
#include "app/core/Localized.h"
#include "app/onboarding/SignupRoad.h"
#include "clients/Localization/Localization.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIWindow.h"
#include "platform/views/Driver.h"
#include "services/Services/Services.h"
#include "tests/support/AppEnvironmentFixture.h"
#include "tests/support/HeldAnswer.h"

namespace {

constexpr const char* kRetrySignUp = "/kestrova.mobile.v1/MobileService/SignUp";
constexpr const char* kRetryWebSession = "/api/mobile/v3/token_to_session";
// Every field of the self-taught student's form.
constexpr const char* kFormFields[] = {"signup_firstname_placeholder", "signup_lastname_placeholder",
                                       "signup_country_placeholder", "signup_study_level_placeholder",
                                       "signup_graduation_year_picker_button_title", "signup_terms_and_condition_toggle"};

struct RetryDelegate : kestrova::AuthCoordinatorDelegate {
    std::vector<std::string> calls;
    void authCoordinatorDidSignIn(kestrova::AuthCoordinator&) override { calls.push_back("finished"); }
    void authCoordinatorNeedsEmailValidation(kestrova::AuthCoordinator&) override {
        calls.push_back("emailValidation");
    }
    void authCoordinatorNeedsOnboarding(kestrova::AuthCoordinator&) override { calls.push_back("onboarding"); }
};

class SignupRetryTest : public testsupport::AppEnvironmentTest {
protected:
    SignupRetryTest() {
        // A study country from the start, so the level can be chosen.
        env().services->config.getCountryIsoCode = [] { return std::optional<std::string>("FR"); };
        kestrova::installSignupSteps(kestrova::onboardingSignupSteps());
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        coordinator = std::make_shared<kestrova::AuthCoordinator>(
            nav, window, kestrova::AuthCoordinator::NavigationAction::landing());
        coordinator->delegate = delegate;
        coordinator->start();
        coordinator->showSignupCredentials(kestrova::SignupType::selfTaught());
        driver.settle();
    }
    ~SignupRetryTest() override { ui::Keyboard::shared().reset(); }

    bool settleUntil(const std::function<bool()>& condition) {
        return mainQueue.runUntil(
            [&] {
                driver.settle();
                return condition();
            },
            60);
    }
    bool hasBackButton() const {
        const auto bar = driver.topLayer().bar;
        return std::any_of(bar.begin(), bar.end(),
                           [](const views::Element& e) { return e.source == views::Element::Source::backButton; });
    }
    // The credentials step, then the whole profile form, ready for "Create my account".
    void fillUpToCreation(const std::string& email) {
        driver.type(driver.get("signup_email_textfield_placeholder"), email);
        driver.type(driver.get("signup_password_textfield_placeholder"), "Premier-Essai-2026");
        ASSERT_TRUE(settleUntil([&] { return driver.get("next_step_button_title").isEnabled(); }))
            << driver.screenText();
        driver.tap(driver.get("next_step_button_title"));
        ASSERT_TRUE(settleUntil([&] { return driver.exists("signup_profil_button_title"); })) << driver.screenText();
        driver.type(driver.get("signup_firstname_placeholder"), "Inès");
        driver.type(driver.get("signup_lastname_placeholder"), "Garnier");
        driver.tap(driver.get("signup_study_level_placeholder"));
        ASSERT_TRUE(settleUntil([&] { return driver.exists("Bac +5"); })) << driver.screenText();
        driver.tap(driver.get("Bac +5"));
        ASSERT_TRUE(settleUntil([&] { return driver.exists("signup_graduation_year_picker_button_title"); }))
            << driver.screenText();
        driver.tap(driver.get("signup_graduation_year_picker_button_title"));
        driver.pick(driver.get("graduation_year_picker"), "2027");
        driver.tap(driver.get("graduation_year_picker_done_button"));
        driver.toggle(driver.get("signup_terms_and_condition_toggle"));
        ASSERT_TRUE(settleUntil([&] { return driver.get("signup_profil_button_title").isEnabled(); }))
            << driver.screenText();
    }

    // "Create my account" whose every try loses its answer (cut before the platform acts, or acted
    // on after the cut), then the first name corrected and "Create my account" again.
    void correctAfterALostAnswer(const std::string& email, bool actsAfterCut) {
        ASSERT_NO_FATAL_FAILURE(fillUpToCreation(email));
        const auto handled = platform.server().answers(kRetrySignUp);
        platform.server().injectFault(
            {.path = kRetrySignUp, .count = 4, .cutConnection = !actsAfterCut, .actsAfterCut = actsAfterCut});
        driver.tap(driver.get("signup_profil_button_title"));
        const auto maybeNotSaved = env().localization->localize("signup_account_may_be_created_message");
        ASSERT_TRUE(runThroughTries([&] {
            driver.settle();
            return driver.topLayer().message == maybeNotSaved;
        })) << driver.screenText();
        driver.answerAlert(env().localization->localize("ok_button_title"));
        ASSERT_TRUE(settleUntil([&] { return driver.get("signup_profil_button_title").isEnabled(); })) << driver.screenText();
        EXPECT_NE(driver.topLayer().message, maybeNotSaved) << "told once";
        EXPECT_FALSE(driver.findText(env().localization->localize("technical_error_message")).has_value())
            << "no failure of the form's own over the notice\n" << driver.screenText();
        EXPECT_TRUE(delegate->calls.empty());
        // A call acted on after its cut is logged once the platform is done with it.
        if (actsAfterCut) {
            ASSERT_TRUE(platform.server().waitForAnswers(kRetrySignUp, handled + 4, std::chrono::seconds(10)));
        }
        ASSERT_EQ(platform.server().requests(kRetrySignUp).size(), 4u) << "every try was sent";
        EXPECT_FALSE(driver.findText(kestrova::localized("signup_profil_account_created_message", {{"email", email}})).has_value())
            << "a lost answer locks nothing\n" << driver.screenText();
        driver.type(driver.get("signup_firstname_placeholder"), " Marie");
        ASSERT_EQ(driver.get("signup_firstname_placeholder").value(), "Inès Marie");
        driver.tap(driver.get("signup_profil_button_title"));
    }
    // The keys each sign-up was sent with, and the keys it said it replaces.
    std::vector<std::string> keysSent(const char* header = "Idempotency-Key") {
        std::vector<std::string> keys;
        for (const auto& request : platform.server().requests(kRetrySignUp))
            keys.push_back(request.header(header).value_or(""));
        return keys;
    }
    // The first name the platform's account for the address holds, read as its own sign-in reads it.
    std::string accountFirstName(const std::string& email) {
        httplib::Client client("127.0.0.1", platform.server().port());
        const auto info = client.Get("/oauth2/v1/userinfo",
                                     {{"Authorization", "Bearer " + platform.server().issueTokens(email).accessToken}});
        if (!info || info->status != 200) return "<no account>";
        return nlohmann::json::parse(info->body).value("given_name", "");
    }
    void signInWhileTheCreationIsLate(const std::string& email, bool refusedOnThePage);
    std::vector<std::string> firstNamesSent() {
        std::vector<std::string> names;
        for (const auto& request : platform.server().requests(kRetrySignUp))
            names.push_back(nlohmann::json::parse(request.body).value("first_name", ""));
        return names;
    }

    std::shared_ptr<ui::UIWindow> window = ui::UIWindow::make();
    std::shared_ptr<ui::UINavigationController> nav = ui::UINavigationController::make();
    views::Driver driver{window};
    std::shared_ptr<RetryDelegate> delegate = std::make_shared<RetryDelegate>();
    std::shared_ptr<kestrova::AuthCoordinator> coordinator;
};

TEST_F(SignupRetryTest, ThereIsNoWayBackAndNoFieldToChangeWhileTheAccountIsBeingCreated) {
    ASSERT_NO_FATAL_FAILURE(fillUpToCreation("sans.retour@example.test"));
    ASSERT_TRUE(hasBackButton()) << "the form can be left before the creation starts";
    const auto depth = nav->viewControllers().size();

    testsupport::HeldAnswer signUp(platform.server(), {.path = kRetrySignUp});
    driver.tap(driver.get("signup_profil_button_title"));
    ASSERT_TRUE(mainQueue.runUntil([&] { return signUp.isHeld(); }, 30));
    driver.settle();
    EXPECT_FALSE(hasBackButton()) << driver.screenText();
    EXPECT_THROW(driver.back(), views::DriverError);
    EXPECT_THROW(driver.swipeBack(), views::DriverError) << "nor the edge swipe";
    EXPECT_EQ(nav->viewControllers().size(), depth);
    // What the account gets is what was sent: the year wheel, a platform field, is locked too.
    for (const char* field : kFormFields) {
        SCOPED_TRACE(field);
        EXPECT_FALSE(driver.get(field).isEnabled()) << driver.screenText();
    }

    ASSERT_TRUE(signUp.release());
    ASSERT_TRUE(settleUntil([&] { return !delegate->calls.empty(); })) << driver.screenText();
    EXPECT_EQ(delegate->calls, std::vector<std::string>{"emailValidation"}) << "the created account is seen through";
}

// A server that answers late: once the creation's first try waited out a whole time-out, the form
// says her account may still be on its way, naming its address, and lets her go on to the sign-in
// with it, never back to the credentials. The last try, acted on by the platform though its answer
// is lost, made the account that signing in with what she typed finds; she is told so where she is.
TEST_F(SignupRetryTest, OnASlowServerTheFormSaysTheAccountMayExistAndLetsHerGoOnToSignIn) {
    const std::string email = "lente.creation@example.test";
    ASSERT_NO_FATAL_FAILURE(fillUpToCreation(email));
    const auto mayExist = kestrova::localized("signup_account_may_exist_message", {{"email", email}});
    const auto logIn = env().localization->localize("landing_log_in_button_title");
    testsupport::HeldAnswer first(platform.server(), {.path = kRetrySignUp, .cutConnection = true});
    driver.tap(driver.get("signup_profil_button_title"));
    ASSERT_TRUE(first.waitUntilHeld());
    mainQueue.advance(60);
    driver.settle();
    EXPECT_FALSE(driver.findText(mayExist).has_value()) << "said only once a try waited out the time-out";
    EXPECT_FALSE(driver.exists(logIn));
    // The last try: the platform acts on it, its answer lost with the connection.
    platform.server().injectFault({.path = kRetrySignUp, .actsAfterCut = true});
    ASSERT_TRUE(first.release());
    ASSERT_TRUE(settleUntil([&] { return driver.findText(mayExist).has_value(); })) << driver.screenText();
    EXPECT_FALSE(hasBackButton()) << "nothing to change of an account that may exist";
    EXPECT_EQ(platform.server().requests(kRetrySignUp).size(), 1u) << "the last try has not left yet";
    const auto handled = platform.server().answers(kRetrySignUp);
    const auto depth = nav->viewControllers().size();
    driver.tap(driver.get(logIn));
    ASSERT_EQ(nav->viewControllers().size(), depth + 1) << driver.screenText();
    EXPECT_EQ(driver.get("signin_email_textfield_placeholder").value(), email) << "the address she typed";

    const auto mayBeCreated = env().localization->localize("signup_account_may_be_created_message");
    ASSERT_TRUE(runThroughTries([&] {
        driver.settle();
        return driver.topLayer().message == mayBeCreated;
    })) << driver.screenText();
    // A call acted on after its cut is logged once the platform is done with it, which may come after
    // the screen heard its end.
    ASSERT_TRUE(platform.server().waitForAnswers(kRetrySignUp, handled + 1, std::chrono::seconds(30)));
    EXPECT_EQ(platform.server().requests(kRetrySignUp).size(), 2u) << "a try that waited out the time-out leaves one more";
    EXPECT_EQ(accountFirstName(email), "Inès") << "the account her sign-in finds";
    EXPECT_TRUE(delegate->calls.empty());
}

// A server that answers the creation late: its first try waits out the time-out, and the platform
// makes the account only with its last try, held meanwhile. Gone on to the sign-in, she is refused
// (no account for the address yet, or the account service's page refuses her password): while the
// creation has no answer, the sign-in says the account may not exist yet, and the creation's own
// late answer then takes her on.
void SignupRetryTest::signInWhileTheCreationIsLate(const std::string& email, bool refusedOnThePage) {
    ASSERT_NO_FATAL_FAILURE(fillUpToCreation(email));
    const auto onItsWay = kestrova::localized("signup_account_may_exist_message", {{"email", email}});
    const auto mayNotExistYet = env().localization->localize("sign_in_account_may_not_exist_yet_error");
    testsupport::HeldAnswer first(platform.server(), {.path = kRetrySignUp, .cutConnection = true});
    driver.tap(driver.get("signup_profil_button_title"));
    ASSERT_TRUE(first.waitUntilHeld());
    mainQueue.advance(60);
    testsupport::HeldAnswer last(platform.server(), {.path = kRetrySignUp});
    ASSERT_TRUE(first.release());
    ASSERT_TRUE(settleUntil([&] { return driver.findText(onItsWay).has_value(); })) << driver.screenText();
    driver.tap(driver.get(env().localization->localize("landing_log_in_button_title")));
    ASSERT_EQ(driver.get("signin_email_textfield_placeholder").value(), email) << driver.screenText();
    ASSERT_TRUE(runThroughTries([&] { return last.isHeld(); })) << "the last try is on its way";

    driver.tap(driver.get("next_step_button_title"));
    if (refusedOnThePage) {
        ASSERT_TRUE(settleUntil([&] { return driver.exists("password"); })) << driver.screenText();
        driver.type(driver.get("password"), "Premier-Essai-2026");
        driver.tap(driver.get("submit"));
        ASSERT_TRUE(settleUntil([&] { return driver.exists("error"); })) << driver.screenText();
        driver.tap(driver.get("Cancel"));
    }
    ASSERT_TRUE(settleUntil([&] { return driver.findText(mayNotExistYet).has_value(); })) << driver.screenText();
    EXPECT_FALSE(driver.findText(env().localization->localize("sign_in_invalid_email_error")).has_value())
        << driver.screenText();
    EXPECT_TRUE(delegate->calls.empty());

    ASSERT_TRUE(last.release());
    ASSERT_TRUE(settleUntil([&] { return !delegate->calls.empty(); })) << driver.screenText();
    EXPECT_EQ(delegate->calls, std::vector<std::string>{"emailValidation"}) << "the late answer takes her on";
    EXPECT_EQ(accountFirstName(email), "Inès");
}

TEST_F(SignupRetryTest, AnAddressNotFoundWhileTheCreationIsLateMayNotExistYetAndTheLateAnswerTakesHerOn) {
    signInWhileTheCreationIsLate("lente.patiente@example.test", false);
}

TEST_F(SignupRetryTest, APasswordRefusedByThePageWhileTheCreationIsLateMayNotExistYetAndTheLateAnswerTakesHerOn) {
    signInWhileTheCreationIsLate("lente.patiente@ec-nantes.test", true);
}

// The same slow creation whose last try the platform refuses: no account was made, so the form no
// longer says one may exist, and she may go back to her credentials.
TEST_F(SignupRetryTest, ASlowCreationRefusedAtLastNoLongerSaysTheAccountMayExist) {
    const std::string email = "lente.refusee@example.test";
    ASSERT_NO_FATAL_FAILURE(fillUpToCreation(email));
    const auto mayExist = kestrova::localized("signup_account_may_exist_message", {{"email", email}});
    testsupport::HeldAnswer first(platform.server(), {.path = kRetrySignUp, .cutConnection = true});
    driver.tap(driver.get("signup_profil_button_title"));
    ASSERT_TRUE(first.waitUntilHeld());
    mainQueue.advance(60);
    platform.server().injectFault({.path = kRetrySignUp, .status = 400, .body = "{}"});
    ASSERT_TRUE(first.release());
    ASSERT_TRUE(settleUntil([&] { return driver.findText(mayExist).has_value(); })) << driver.screenText();
    ASSERT_TRUE(runThroughTries([&] {
        driver.settle();
        return !driver.findText(mayExist).has_value();
    })) << driver.screenText();
    ASSERT_TRUE(settleUntil([&] { return driver.get("signup_profil_button_title").isEnabled(); })) << driver.screenText();
    EXPECT_TRUE(hasBackButton()) << driver.screenText();
    EXPECT_THROW(platform.server().issueTokens(email), std::invalid_argument) << "the platform made no account";
}

TEST_F(SignupRetryTest, OnceTheAccountExistsItsDetailsAreShownLockedAndTheRetrySendsNothingElse) {
    const std::string email = "reprise.verrouillee@example.test";
    ASSERT_NO_FATAL_FAILURE(fillUpToCreation(email));
    platform.server().injectFault({.path = kRetryWebSession, .status = 500, .body = "{}"});
    driver.tap(driver.get("signup_profil_button_title"));
    const auto failed = env().localization->localize("technical_error_message");
    ASSERT_TRUE(settleUntil([&] { return driver.findText(failed).has_value(); })) << driver.screenText();

    const auto explanation = kestrova::localized("signup_profil_account_created_message", {{"email", email}});
    EXPECT_NE(explanation.find(email), std::string::npos);
    EXPECT_TRUE(driver.findText(explanation).has_value()) << "the form says why nothing can change\n"
                                                          << driver.screenText();
    EXPECT_FALSE(hasBackButton()) << "no way back to another password or address";
    EXPECT_THROW(driver.swipeBack(), views::DriverError);
    for (const char* field : kFormFields) {
        SCOPED_TRACE(field);
        EXPECT_FALSE(driver.get(field).isEnabled());
    }
    EXPECT_THROW(driver.type(driver.get("signup_firstname_placeholder"), "Ines"), views::DriverError);
    EXPECT_EQ(driver.get("signup_firstname_placeholder").value(), "Inès") << "shown as it was sent";
    ASSERT_TRUE(driver.get("signup_profil_button_title").isEnabled());

    driver.tap(driver.get("signup_profil_button_title"));
    ASSERT_TRUE(settleUntil([&] { return !delegate->calls.empty(); })) << driver.screenText();
    EXPECT_EQ(delegate->calls, std::vector<std::string>{"emailValidation"});
    const auto signUps = platform.server().requests(kRetrySignUp);
    ASSERT_EQ(signUps.size(), 1u) << "the account is created once";
    EXPECT_EQ(nlohmann::json::parse(signUps[0].body)["first_name"], "Inès");
    EXPECT_EQ(platform.server().requests(kRetryWebSession).size(), 2u) << "the retry resumed the web session";
}

// No send of the first form reached the platform: the corrected form is the account, made at once.
TEST_F(SignupRetryTest, AFormCorrectedAfterALostAnswerThatNeverLandedIsTheAccount) {
    ASSERT_NO_FATAL_FAILURE(correctAfterALostAnswer("corrigee.ecran@example.test", false));
    ASSERT_TRUE(settleUntil([&] { return !delegate->calls.empty(); })) << driver.screenText();
    EXPECT_EQ(delegate->calls, std::vector<std::string>{"emailValidation"});
    EXPECT_EQ(firstNamesSent(), (std::vector<std::string>{"Inès", "Inès", "Inès", "Inès", "Inès Marie"}))
        << "the first form is not sent again";
    const auto keys = keysSent();
    ASSERT_EQ(keys.size(), 5u);
    EXPECT_FALSE(keys[0].empty());
    EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.begin() + 4), std::vector<std::string>(4, keys[0]))
        << "the tries are one sign-up";
    EXPECT_NE(keys[4], keys[0]) << "the corrected form is another";
    EXPECT_EQ(keysSent("Replaces-Idempotency-Key")[4], keys[0]);
    EXPECT_EQ(accountFirstName("corrigee.ecran@example.test"), "Inès Marie") << "what the platform holds";
}

// The platform had made the account from the first send: it refuses the corrected form, the screen
// says the account kept what she sent first and shows that, locked, and the next tap goes on with it.
TEST_F(SignupRetryTest, AFormCorrectedAfterTheFirstLandedIsLockedToTheFirstThePlatformHolds) {
    const std::string email = "gardee.ecran@example.test";
    ASSERT_NO_FATAL_FAILURE(correctAfterALostAnswer(email, true));
    const auto kept = env().localization->localize("signup_kept_as_first_sent_message");
    ASSERT_TRUE(settleUntil([&] { return driver.findText(kept).has_value(); })) << driver.screenText();
    EXPECT_TRUE(delegate->calls.empty());
    EXPECT_TRUE(driver.findText(kestrova::localized("signup_profil_account_created_message", {{"email", email}})).has_value())
        << driver.screenText();
    EXPECT_EQ(driver.get("signup_firstname_placeholder").value(), "Inès") << "what the account holds";
    EXPECT_FALSE(driver.get("signup_firstname_placeholder").isEnabled());

    driver.tap(driver.get("signup_profil_button_title"));
    ASSERT_TRUE(settleUntil([&] { return !delegate->calls.empty(); })) << driver.screenText();
    EXPECT_EQ(delegate->calls, std::vector<std::string>{"emailValidation"});
    EXPECT_EQ(firstNamesSent(), (std::vector<std::string>{"Inès", "Inès", "Inès", "Inès", "Inès Marie", "Inès"}));
    const auto keys = keysSent();
    ASSERT_EQ(keys.size(), 6u);
    EXPECT_EQ(keys[5], keys[0]) << "the account's own sign-up, gone on with";
    EXPECT_EQ(accountFirstName(email), "Inès") << "what the platform holds";
}

}  // namespace
