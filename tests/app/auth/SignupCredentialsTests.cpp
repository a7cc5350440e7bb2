// The first sign-up step driven through its screen against the local platform: the address's
// local checks and the server's look-up once the field is left, the password rules, and Next.
#include <map>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "AccountService/AccountService.h"
#include "app/auth/SignupCredentialsView.h"
#include "app/auth/SignupCredentialsViewModel.h"
#include "clients/Localization/Localization.h"
#include "platform/lumaform/HostingScreenController.h"
#include "platform/reactive/PassthroughSubject.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIWindow.h"
#include "platform/views/Driver.h"
#include "services/Services/Services.h"
#include "tests/app/auth/AuthTestSupport.h"
#include "tests/support/AppEnvironmentFixture.h"
#include "app/ui/SupportAddress.h"
#include "platform/ui/SystemControllers.h"

namespace {

using kestrova::SignupCredentialsViewModel;
using kestrova::SignupType;

// Requests are counted, read and made to fail by this path. With a path the app does not call, the
// counts would stay at zero and the checks that expect no look-up would hold for nothing.
constexpr const char* kLookupPath = "/kestrova.mobile.v1/MobileService/EmailLookup";
constexpr const char* kEmailField = "signup_email_textfield_placeholder";
constexpr const char* kPasswordField = "signup_password_textfield_placeholder";
constexpr const char* kNext = "next_step_button_title";
constexpr const char* kGoodPassword = "Good-Password-2024";

kestrova::SchoolAutoComplete lyon(std::vector<std::string> domains) {
    kestrova::SchoolAutoComplete school;
    school.id = "universite-de-lyon";
    school.name = "Université de Lyon";
    school.validEmailDomains = std::move(domains);
    return school;
}

// Shows the real screen in a window and drives it by its fields, while the test keeps the same
// view model to set the password directly and to record what Next publishes. show() has to run
// before the model or the driver is used, since the model is null until then; after that the tests
// wait with settleUntil() for what the server answers.
class SignupCredentialsTest : public testsupport::AppEnvironmentTest {
protected:
    SignupCredentialsTest() { recorders.install(env()); }
    ~SignupCredentialsTest() override { ui::Keyboard::shared().reset(); }

    // May be called twice in a test: model, subscription and screen are replaced, but nextSteps
    // and the server's request log run on, so a later count includes the earlier screen's
    // look-ups.
    void show(SignupType type) {
        model = SignupCredentialsViewModel::make(std::move(type));
        subscription = model->presentSignupSecondStep.sink(
            [this](const SignupCredentialsViewModel::NextStep& step) { nextSteps.push_back(step); });
        nav->setViewControllers(
            {lumaform::HostingScreenController::make(views::Node(kestrova::SignupCredentialsViewContainer{}).environmentObject(model))},
            false);
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        driver.settle();
    }
    // Types into the e-mail field, then moves on to the password field, which ends the e-mail's editing.
    void enterAddress(const std::string& email) {
        // Typing appends to what the field holds, so without the clearing a second address would
        // be glued to the first.
        driver.clear(driver.get(kEmailField));
        driver.type(driver.get(kEmailField), email);
        // The empty text moves the focus and adds nothing, so a password already set on the model
        // stays.
        driver.type(driver.get(kPasswordField), "");
    }
    // The screen is settled before each look because the conditions read the screen, which may lag
    // behind the model. False means that the limit was reached, so callers assert on the result.
    bool settleUntil(const std::function<bool()>& condition) {
        return mainQueue.runUntil([&] {
            driver.settle();
            return condition();
        }, 60);
    }
    // Counts what reached the server, whatever the answer: a look-up answered with status 500
    // still counts as one.
    std::size_t lookups() { return platform.server().requests(kLookupPath).size(); }
    std::string text(const char* key) { return env().localization->localize(key); }
    bool showsText(const char* key) { return driver.findText(text(key)).has_value(); }
    bool nextEnabled() { return driver.get(kNext).isEnabled(); }

    authtest::Recorders recorders;
    std::shared_ptr<ui::UIWindow> window = ui::UIWindow::make();
    std::shared_ptr<ui::UINavigationController> nav = ui::UINavigationController::make();
    views::Driver driver{window};
    std::shared_ptr<SignupCredentialsViewModel> model;
    reactive::AnyCancellable subscription;
    std::vector<SignupCredentialsViewModel::NextStep> nextSteps;
};

TEST_F(SignupCredentialsTest, ASelfTaughtStudentIsLookedUpOnLeavingTheFieldAndGoesOnWithBothChecksPassed) {
    show(SignupType::selfTaught());
    EXPECT_FALSE(nextEnabled());
    EXPECT_FALSE(driver.exists("signup_email_domain_limitation_message"));
    EXPECT_EQ(recorders.analytics->eventNames(), (std::vector<std::string>{"screen_viewed"}));

    driver.type(driver.get(kEmailField), "new.student@example.test");
    // Gives a look-up sent too early the chance to go out; without this, a count of zero could
    // simply mean not yet.
    mainQueue.runUntilIdle();
    EXPECT_EQ(lookups(), 0u) << "no look-up while the field has focus";

    // Moving to the password ends the e-mail's editing and so starts the look-up. Next then needs
    // both the good password and the server's answer, which is why the test waits for it instead
    // of checking at once.
    driver.type(driver.get(kPasswordField), kGoodPassword);
    ASSERT_TRUE(settleUntil([&] { return nextEnabled(); })) << driver.screenText();
    ASSERT_EQ(lookups(), 1u);
    const auto body = nlohmann::json::parse(platform.server().requests(kLookupPath).front().body);
    EXPECT_EQ(body["email"], "new.student@example.test");
    EXPECT_EQ(body["school"], kestrova::kSelfTaughtSchoolId);
    EXPECT_FALSE(showsText("technical_error_message")) << "the platform knows the self-taught identifier";

    // Back into the field and out again without a change: no second look-up.
    driver.type(driver.get(kEmailField), "");
    driver.type(driver.get(kPasswordField), "");
    mainQueue.runUntilIdle();
    EXPECT_EQ(lookups(), 1u);

    driver.submit(driver.get(kPasswordField));
    ASSERT_EQ(nextSteps.size(), 1u) << "the password's return key goes on like Next";
    driver.tap(driver.get(kNext));
    ASSERT_EQ(nextSteps.size(), 2u);
    EXPECT_EQ(nextSteps.back().first, (kestrova::Credentials{"new.student@example.test", kGoodPassword}));
    EXPECT_EQ(nextSteps.back().second, SignupType::selfTaught());
}

TEST_F(SignupCredentialsTest, TheHelpButtonOfTheBarWritesToSupportNamingThisStep) {
    show(SignupType::selfTaught());
    driver.tap(driver.get(text("support_mail_subject")));
    const auto mail = driver.screenText();
    EXPECT_NE(mail.find("To: " + kestrova::supportEmailAddress()), std::string::npos) << mail;
    EXPECT_NE(mail.find("Screen: sign_up_step_1"), std::string::npos) << mail;
    driver.finishMail(ui::MFMailComposeResult::sent);
    EXPECT_FALSE(nav->presentedViewController());
    EXPECT_EQ(recorders.analytics->named("help").size(), 1u);
}

TEST_F(SignupCredentialsTest, NextFollowsThePasswordRulesOnceTheAddressIsAccepted) {
    show(SignupType::selfTaught());
    // With the password good beforehand, the address's verdict is the only thing Next still waits
    // for.
    model->password.set(kGoodPassword);
    enterAddress("another.student@example.test");
    ASSERT_TRUE(settleUntil([&] { return nextEnabled(); })) << driver.screenText();
    struct Row {
        const char* password;
        bool enabled;
    };
    // One rule per row: 11 characters are too few and 12 are enough, then 12 without a capital, 12
    // without a small letter and 12 without a digit are refused.
    for (const Row& row : {Row{"Abcdefghij1", false}, Row{"Abcdefghijk1", true}, Row{"abcdefghijk1", false},
                           Row{"ABCDEFGHIJK1", false}, Row{"Abcdefghijkl", false}}) {
        model->password.set(row.password);
        ASSERT_TRUE(settleUntil([&] { return nextEnabled() == row.enabled; })) << row.password;
        // The return key is tried on refused rows as well: it must not publish a step that the
        // disabled button would hold back.
        driver.submit(driver.get(kPasswordField));
        EXPECT_EQ(nextSteps.size(), row.enabled ? 1u : 0u) << row.password;
        nextSteps.clear();
    }
}

TEST_F(SignupCredentialsTest, AnAddressInUseShowsTheBannerUntilAFreeOneIsLookedUp) {
    show(SignupType::selfTaught());
    model->password.set(kGoodPassword);
    enterAddress(testsupport::kDemoEmail);
    // Next is also disabled while the answer is on its way, so the banner is awaited first; only
    // then does the next check speak about the refusal.
    ASSERT_TRUE(settleUntil([&] { return showsText("signup_email_already_used_message"); })) << driver.screenText();
    EXPECT_FALSE(nextEnabled());

    // An invalid text when leaving the field looks nothing up; the banner stays.
    enterAddress("not an address");
    mainQueue.runUntilIdle();
    EXPECT_EQ(lookups(), 1u);
    EXPECT_TRUE(showsText("signup_email_already_used_message"));
    EXPECT_TRUE(driver.findText(text("signup_email_format_error_message")).has_value()) << driver.screenText();

    enterAddress("free.address@example.test");
    ASSERT_TRUE(settleUntil([&] { return nextEnabled(); })) << driver.screenText();
    EXPECT_FALSE(showsText("signup_email_already_used_message"));
}

TEST_F(SignupCredentialsTest, ASchoolsDomainsAreTheOnlyOnesAcceptedAndItsIdentifierIsSent) {
    show(SignupType::school(lyon({"etu.univ-lyon.test"})));
    const auto notice = driver.get("signup_email_domain_limitation_message");
    EXPECT_NE(notice.text().find("etu.univ-lyon.test"), std::string::npos) << notice.text();
    ASSERT_TRUE(model->emailsDomainRestriction.has_value());
    bool heavier = false;
    // The comparison includes the leading space and wants a font set on that very run, so a
    // heavier font on the whole sentence or on the domain alone would not pass.
    for (const auto& run : model->emailsDomainRestriction->runs) heavier = heavier || (run.text == " etu.univ-lyon.test" && run.font);
    EXPECT_TRUE(heavier) << "the domain, with the space before it, is set heavier";

    model->password.set(kGoodPassword);
    // The parent domain, the same domain in capitals and a subdomain: the comparison with the
    // listed domain is exact, letter case included.
    for (const char* refused : {"lea@univ-lyon.test", "lea@ETU.UNIV-LYON.TEST", "lea@sub.etu.univ-lyon.test"}) {
        enterAddress(refused);
        EXPECT_TRUE(showsText("signup_email_wrong_domain_error_message")) << refused << driver.screenText();
    }
    mainQueue.runUntilIdle();
    EXPECT_EQ(lookups(), 0u);

    enterAddress("lea@etu.univ-lyon.test");
    ASSERT_TRUE(settleUntil([&] { return nextEnabled(); })) << driver.screenText();
    EXPECT_EQ(nlohmann::json::parse(platform.server().requests(kLookupPath).front().body)["school"], "universite-de-lyon");

    // A school listing no domain takes any address, and still sends its own identifier.
    show(SignupType::school(lyon({})));
    EXPECT_FALSE(driver.exists("signup_email_domain_limitation_message"));
    enterAddress("someone@example.test");
    // The new model has no password, so Next cannot tell when the look-up has gone out; the count
    // can, and it goes from 1 to 2 because the log still holds the first screen's request.
    ASSERT_TRUE(settleUntil([&] { return lookups() == 2u; }));
    EXPECT_EQ(nlohmann::json::parse(platform.server().requests(kLookupPath).back().body)["school"], "universite-de-lyon");
}

// While the address field is being edited nothing else says why Next stays disabled: a line under
// the field does (a malformed address, one of another domain, or, for a valid one, that it is
// checked once she leaves the field), and says nothing once the address no longer holds Next back.
TEST_F(SignupCredentialsTest, WhileTheAddressIsEditedALineSaysWhatKeepsNextDisabled) {
    show(SignupType::school(lyon({"etu.univ-lyon.test"})));
    model->password.set(kGoodPassword);
    const auto reason = [&]() -> std::optional<std::string> {
        driver.settle();
        if (!driver.exists("signup_email_next_disabled_reason")) return std::nullopt;
        return driver.get("signup_email_next_disabled_reason").text();
    };
    struct Case {
        const char* address;
        const char* key;
    };
    for (const auto& c : {Case{"lea", "signup_email_format_error_message"},
                          Case{"lea@example.test", "signup_email_wrong_domain_error_message"},
                          Case{"lea@etu.univ-lyon.test", "signup_email_checked_on_leaving_message"}}) {
        SCOPED_TRACE(c.address);
        // Unlike enterAddress(), this leaves the focus in the e-mail field, which is what the line
        // under it depends on; the third address would otherwise be looked up.
        driver.clear(driver.get(kEmailField));
        driver.type(driver.get(kEmailField), c.address);
        EXPECT_FALSE(nextEnabled());
        EXPECT_EQ(reason(), std::optional<std::string>(text(c.key))) << driver.screenText();
    }
    driver.type(driver.get(kPasswordField), "");
    ASSERT_TRUE(settleUntil([&] { return nextEnabled(); })) << driver.screenText();
    EXPECT_EQ(reason(), std::nullopt) << "nothing holds Next back";
}

TEST_F(SignupCredentialsTest, AFailedLookUpKeepsTheTechnicalBannerAndLeavesNextToTheLocalChecks) {
    platform.server().injectFault({.path = kLookupPath, .status = 500});
    show(SignupType::selfTaught());
    enterAddress("first@example.test");
    ASSERT_TRUE(settleUntil([&] { return showsText("technical_error_message"); })) << driver.screenText();
    EXPECT_FALSE(nextEnabled());

    enterAddress("second@example.test");
    model->password.set(kGoodPassword);
    driver.settle();
    // The server never gave a verdict on this address: after a failed look-up, the local checks
    // and a good password are enough.
    EXPECT_TRUE(nextEnabled()) << driver.screenText();
    mainQueue.runUntilIdle();
    EXPECT_EQ(lookups(), 1u) << "no look-up after a failure";
    EXPECT_TRUE(showsText("technical_error_message"));
}

// The server's answers arrive when the test says so.
class ControlledLookupTest : public SignupCredentialsTest {
protected:
    ControlledLookupTest() {
        // Set in the constructor, before show() builds a model that could ask. The school is
        // ignored, since the answers are filed by address only.
        env().services->account.verifyEmail = [this](const std::string& email, const std::string&) {
            reactive::PassthroughSubject<kestrova::VerifyEmailResponse, kestrova::AccountServiceError> answer;
            // The map's copy has to reach the subscribers of the publisher returned below, as
            // answer() sends through the map. A second question about the same address replaces
            // the first one's entry, so the answer goes to the latest.
            pending[email] = answer;
            return answer.eraseToAnyPublisher();
        };
    }
    void answer(const std::string& email, bool isValid) {
        // at() throws for an address nobody asked about, so a missing look-up fails the test here.
        // The value comes before the completion, after which nothing more can be delivered.
        pending.at(email).send(kestrova::VerifyEmailResponse{isValid});
        pending.at(email).send(reactive::Completion<kestrova::AccountServiceError>::finished());
        mainQueue.runUntilIdle();
        driver.settle();
    }
    std::map<std::string, reactive::PassthroughSubject<kestrova::VerifyEmailResponse, kestrova::AccountServiceError>> pending;
};

TEST_F(ControlledLookupTest, ALateAnswerForAnAddressSinceChangedIsDropped) {
    show(SignupType::selfTaught());
    model->password.set(kGoodPassword);
    enterAddress("taken@example.test");
    enterAddress("free@example.test");
    ASSERT_EQ(pending.size(), 2u);
    answer("free@example.test", true);
    ASSERT_TRUE(nextEnabled());

    answer("taken@example.test", false);
    EXPECT_TRUE(nextEnabled()) << "the answer about the earlier address changes nothing";
    EXPECT_FALSE(showsText("signup_email_already_used_message"));
    driver.tap(driver.get(kNext));
    ASSERT_EQ(nextSteps.size(), 1u);
    EXPECT_EQ(nextSteps.back().first.email, "free@example.test");

    // Coming back to the dropped address asks about it again, and that answer counts.
    enterAddress("taken@example.test");
    EXPECT_FALSE(nextEnabled()) << "no verdict about this address yet";
    // Goes to the new question, as the entry was replaced when the address was entered again. The
    // earlier answer was dropped and not remembered, so this one has to come before the banner can
    // show.
    answer("taken@example.test", false);
    EXPECT_TRUE(showsText("signup_email_already_used_message"));
    EXPECT_FALSE(nextEnabled());
}

TEST_F(ControlledLookupTest, AnAcceptedAddressDoesNotVouchForTheNextOne) {
    show(SignupType::selfTaught());
    model->password.set(kGoodPassword);
    enterAddress("free@example.test");
    answer("free@example.test", true);
    ASSERT_TRUE(nextEnabled());

    // Edited while the field has focus: not looked up yet, so not accepted yet.
    driver.type(driver.get(kEmailField), "x");
    EXPECT_EQ(model->email.get(), "free@example.testx");
    EXPECT_FALSE(nextEnabled());
    // Sent straight to the model, past the disabled button: the model itself has to hold the step
    // back.
    model->nextButtonSubject.send(reactive::Unit{});
    EXPECT_TRUE(nextSteps.empty());
}

}  // namespace
