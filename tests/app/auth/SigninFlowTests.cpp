// Sign-in from the landing screen, driven like a person against the local platform: the e-mail
// address, the organisation's sign-in page in the web authentication session, the redirect back
// into the app, and the session opened for the whole app.
#include <gtest/gtest.h>

#include "app/core/SessionManager.h"
#include "app/ui/SupportAddress.h"
#include "clients/ApplicationClient/UIApplicationClient.h"
#include "clients/DeviceClient/DeviceClient.h"
#include "clients/KeyValueStorage/KeyValueStorage.h"
#include "clients/Localization/Localization.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/SystemControllers.h"
#include "platform/ui/UIAlertController.h"
#include "tests/app/auth/LandingSigninFixture.h"

namespace {

using SigninFlowTest = authtest::LandingSigninTest;

// Drives sign-in through the screen and checks what it leaves behind in the delegate's log, the
// stored address, the session, the recorders and the local server. Each test starts on the landing
// screen and opens sign-in from there, either with enterAddress, which also submits an address, or
// by tapping the log-in button itself. Where the organisation's page is involved, the test waits
// for its password field before typing. A sign-in that runs to its end is recognised by the first
// call to the delegate.
TEST_F(SigninFlowTest, TheDemoStudentSignsInThroughTheOrganisationPage) {
    enterAddress(testsupport::kDemoEmail);
    // The page appears only after work on the main queue, so the test has to wait; the assertion
    // stops it here, since the following lines need the page's fields.
    ASSERT_TRUE(waitFor([&] { return driver.exists("password"); })) << driver.screenText();
    EXPECT_EQ(driver.get("email").value(), testsupport::kDemoEmail) << "the address is the login hint";
    driver.type(driver.get("password"), testsupport::kDemoPassword);
    driver.tap(driver.get("submit"));
    // The wait ends on whichever delegate call comes first, so a wrong outcome shows up by name in
    // the next comparison instead of using up the 60 seconds.
    ASSERT_TRUE(waitFor([&] { return !delegate->calls.empty(); })) << driver.screenText();
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"finished"}));
    EXPECT_EQ(env().sessionManager->sessionSubject.value().event, kestrova::Session::Event::login);
    EXPECT_EQ(env().userDefaults->getString(kestrova::KeyValueStorage::Key::currentUserEmail), testsupport::kDemoEmail);
    // Comparing the whole list also fails if the event is recorded twice or another one comes with
    // it.
    EXPECT_EQ(recorders.attribution->all(), (std::vector<std::string>{"event:signIn"}));
    EXPECT_EQ(recorders.signIns(), 1u);
    EXPECT_TRUE(env().tokenKeychainAccessor->getToken().awaitValue(30).hasValue()) << "the token is kept";
}

// A phone's keyboard capitalises the address's first letter: the platform finds her account all the
// same, and the app keeps the address as she typed it.
TEST_F(SigninFlowTest, TheDemoStudentSignsInWithHerAddressInCapitals) {
    // The capitals have to survive in two places, the page's address field and the stored address,
    // so lowercasing on the way to either would fail the test.
    constexpr const char* kTyped = "Demo@Kestrova.test";
    enterAddress(kTyped);
    ASSERT_TRUE(waitFor([&] { return driver.exists("password"); })) << driver.screenText();
    EXPECT_EQ(driver.get("email").value(), kTyped);
    driver.type(driver.get("password"), testsupport::kDemoPassword);
    driver.tap(driver.get("submit"));
    ASSERT_TRUE(waitFor([&] { return !delegate->calls.empty(); })) << driver.screenText();
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"finished"}));
    EXPECT_EQ(env().userDefaults->getString(kestrova::KeyValueStorage::Key::currentUserEmail), kTyped);
}

TEST_F(SigninFlowTest, AnUnknownAddressShowsTheBannerAndAClosedSheetEndsQuietly) {
    enterAddress("nobody@nowhere.test");
    // The banner has to be up before the second attempt, otherwise its absence later would prove
    // nothing.
    ASSERT_TRUE(waitFor([&] { return driver.findText(env().localization->localize("sign_in_invalid_email_error")).has_value(); }))
        << driver.screenText();

    driver.clear(driver.get("signin_email_textfield_placeholder"));
    driver.type(driver.get("signin_email_textfield_placeholder"), testsupport::kDemoEmail);
    driver.tap(driver.get("next_step_button_title"));
    ASSERT_TRUE(waitFor([&] { return driver.exists("password"); })) << driver.screenText();
    EXPECT_FALSE(driver.findText(env().localization->localize("sign_in_invalid_email_error")).has_value())
        << "a new attempt clears the banner";
    driver.tap(driver.get("Cancel"));
    // Both halves are needed: the button alone would not show that the sheet has gone, and a
    // missing password field alone would not show that the sign-in screen is back.
    ASSERT_TRUE(waitFor([&] { return driver.exists("next_step_button_title") && !driver.exists("password"); }));
    EXPECT_TRUE(driver.get("next_step_button_title").isEnabled()) << "loading ended";
    EXPECT_FALSE(driver.findText(env().localization->localize("technical_error_message")).has_value()) << "no banner";
    // Covers both attempts: neither the rejected address nor the cancelled sheet is reported to
    // the delegate.
    EXPECT_TRUE(delegate->calls.empty());
}

// This account reaches the organisation's page like the demo student's; the difference shows only
// after submitting, when the delegate hears emailValidation in place of finished. The address is
// stored in this case too.
TEST_F(SigninFlowTest, AnUnconfirmedAccountIsSentToConfirmItsAddress) {
    enterAddress("pending@kestrova.test");
    ASSERT_TRUE(waitFor([&] { return driver.exists("password"); })) << driver.screenText();
    driver.type(driver.get("password"), "Pending-Student-2024");
    driver.tap(driver.get("submit"));
    ASSERT_TRUE(waitFor([&] { return !delegate->calls.empty(); })) << driver.screenText();
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"emailValidation"}));
    EXPECT_EQ(env().userDefaults->getString(kestrova::KeyValueStorage::Key::currentUserEmail), "pending@kestrova.test");
}

TEST_F(SigninFlowTest, TheSignInScreenHasItsTitleViewAndATapBesideTheFieldPutsTheKeyboardAway) {
    driver.tap(driver.get("landing_log_in_button_title"));
    EXPECT_NE(driver.dump().find("kestrova::TitleView"), std::string::npos) << driver.dump();
    driver.type(driver.get("signin_email_textfield_placeholder"), "demo@");
    // Without a visible keyboard here, the check after the tap would pass with nothing having been
    // dismissed.
    ASSERT_TRUE(ui::Keyboard::shared().isVisible());
    driver.tap(driver.get("keyboard_dismiss_area"));
    driver.settle();
    EXPECT_FALSE(ui::Keyboard::shared().isVisible());
    EXPECT_FALSE(driver.get("signin_email_textfield_placeholder").isFocused());
}

// Goes through both outcomes of the help button in one run, changing whether the device can send
// mail in between. That setting is shared beyond this test, and the fixture's destructor turns it
// back on.
TEST_F(SigninFlowTest, TheHelpButtonWritesToSupportWithTheDeviceOrSaysWhereToWrite) {
    const auto help = env().localization->localize("support_mail_subject");
    // The top of what is presented over the flow.
    auto presented = [&]() -> std::shared_ptr<ui::UIViewController> {
        // Follows the chain of presented controllers to its end; the result is null when nothing
        // is presented, which is what the checks after closing the alert and the composer rely on.
        std::shared_ptr<ui::UIViewController> top = nav->presentedViewController();
        while (top && top->presentedViewController()) top = top->presentedViewController();
        return top;
    };

    // No mail account and no mail app: the alert names the address. (Whether the device can
    // send mail is asked when the screen is made.)
    ui::MFMailComposeViewController::setCanSendMail(false);
    // Works on a copy of the client in which only canOpenURL is replaced, and puts it in the
    // environment before help is tapped.
    auto application = std::make_shared<kestrova::UIApplicationClient>(*env().application);
    application->canOpenURL = [](const foundation::URL&) { return false; };
    env().application = application;
    driver.tap(driver.get("landing_log_in_button_title"));
    driver.tap(driver.get(help));
    // The cast gives null if anything other than an alert is on top, so the assertion also
    // protects the reading of its message.
    auto alert = std::dynamic_pointer_cast<ui::UIAlertController>(presented());
    ASSERT_TRUE(alert) << driver.dump();
    EXPECT_NE(alert->message.find(kestrova::supportEmailAddress()), std::string::npos) << alert->message;
    driver.answerAlert("OK");
    EXPECT_FALSE(presented());

    // A mail account: the composer, with the address and the device's details.
    driver.back();
    // Changed after leaving the screen and before opening it again, because a screen already made
    // keeps its earlier answer. Links are still refused at this point, so the composer does not
    // depend on them.
    ui::MFMailComposeViewController::setCanSendMail(true);
    driver.tap(driver.get("landing_log_in_button_title"));
    driver.tap(driver.get(help));
    const auto mail = driver.screenText();
    EXPECT_NE(mail.find("To: " + kestrova::supportEmailAddress()), std::string::npos) << mail;
    EXPECT_NE(mail.find("Subject: " + help), std::string::npos) << mail;
    const auto device = kestrova::DeviceClient::live();
    EXPECT_NE(mail.find("Device: " + device.industrialModel() + " " + device.systemName() + " " + device.systemVersion()), std::string::npos)
        << mail;
    EXPECT_NE(mail.find("Screen: sign_in"), std::string::npos) << mail;
    EXPECT_EQ(mail.find("Account e-mail"), std::string::npos) << "nobody is signed in yet";
    driver.finishMail(ui::MFMailComposeResult::cancelled);
    EXPECT_FALSE(presented());

    const auto helps = recorders.analytics->named("help");
    // Both taps are recorded, including the one that ended in the alert. The assertion also guards
    // the index below, where entry 1 belongs to the composer.
    ASSERT_EQ(helps.size(), 2u);
    EXPECT_EQ(std::get<std::string>(helps[1].data.at("screen_source")), "sign_in");
    EXPECT_TRUE(driver.exists("signin_email_textfield_placeholder")) << "the sign-in screen stays";
}

TEST_F(SigninFlowTest, AMalformedAddressKeepsTheButtonDisabledAndCreatingAnAccountOpensTheTutorial) {
    driver.tap(driver.get("landing_log_in_button_title"));
    driver.type(driver.get("signin_email_textfield_placeholder"), "not-an-address");
    EXPECT_FALSE(driver.get("next_step_button_title").isEnabled());
    // Submitting from the field does not go through the disabled button, so the malformed address
    // has to be stopped on this path as well; the server's list of requests shows that nothing was
    // sent.
    driver.submit(driver.get("signin_email_textfield_placeholder"));
    EXPECT_TRUE(platform.server().requests("/kestrova.mobile.v1/MobileService/GetConnectionInfo").empty());

    driver.back();
    driver.tap(driver.get("landing_create_account_button_title"));
    driver.settle();
    EXPECT_TRUE(driver.exists("skip_navigation_button_title")) << driver.screenText();
    // Going back took the sign-in screen off the stack; had it stayed, there would be three
    // controllers.
    EXPECT_EQ(nav->viewControllers().size(), 2u) << "the tutorial over the landing screen";
}

}  // namespace
