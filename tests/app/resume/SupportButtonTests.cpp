// The help button: the mail's body signed in and out, the mail link built from awkward texts, and
// the three ways of writing (composer, mail link, alert), each tracked once per tap.
#include <gtest/gtest.h>

#include "app/ui/SupportButton.h"
#include "app/ui/SupportAddress.h"
#include "clients/ApplicationClient/UIApplicationClient.h"
#include "tests/app/profile/ProfileTestSupport.h"

namespace {

using kestrova::SupportButtonViewModel;

// Gives the model fixed answers about the device, so the body's device line can be compared letter
// for letter: "Device: iPhone15,2 iOS 17.4".
kestrova::DeviceClient device() {
    kestrova::DeviceClient client;
    client.industrialModel = [] { return std::string("iPhone15,2"); };
    client.systemName = [] { return std::string("iOS"); };
    client.systemVersion = [] { return std::string("17.4"); };
    return client;
}

// Puts a fake application client in the environment before a test builds its model. The fake reads
// mailHandler at each call, so a test can change the answer between two taps. Links are recorded
// in opened instead of leaving the process.
class SupportButtonTest : public profiletest::ProfileTest {
protected:
    SupportButtonTest() {
        auto application = std::make_shared<kestrova::UIApplicationClient>();
        application->canOpenURL = [this](const foundation::URL&) { return mailHandler; };
        application->openURL = [this](const foundation::URL& url) { opened.push_back(url.absoluteString()); };
        env().application = application;
    }
    // Publishes a logged-out session through the subject. A model built earlier picks it up,
    // because the body is put together from the session current when mailBody() is called.
    void signOut() {
        env().sessionManager->sessionSubject.send(kestrova::Session{kestrova::Session::State::loggedOut(), kestrova::Session::Event::logout});
    }

    bool mailHandler = true;
    std::vector<std::string> opened;
};

TEST_F(SupportButtonTest, TheBodyDescribesTheDeviceAndTheAccountOnlyWhenSignedIn) {
    SupportButtonViewModel model("cv_upload_options", true, device());
    signOut();
    const std::string signedOut = model.mailBody();
    EXPECT_EQ(signedOut.find("Device: iPhone15,2 iOS 17.4\r\n"), signedOut.find("Device:"));
    const std::string ending = "Screen: cv_upload_options";
    // Guards the subtraction below: with a shorter body the unsigned difference would wrap and
    // substr would throw.
    ASSERT_GE(signedOut.size(), ending.size());
    EXPECT_EQ(signedOut.substr(signedOut.size() - ending.size()), ending) << "no line break after the screen";
    EXPECT_EQ(signedOut.find("Account e-mail"), std::string::npos);
    // rfind with position 0 can only match at the very start, so this is a "starts with" test.
    EXPECT_EQ(signedOut.rfind("Tell us what happened:\r\n\r\nAbout this device", 0), 0u) << signedOut;

    const auto profile = signInAs(testsupport::kDemoEmail);
    const std::string signedIn = model.mailBody();
    // The line break belongs to the account lines that follow the screen, which is why the
    // signed-out body ends without one.
    EXPECT_NE(signedIn.find(ending + "\r\nAccount e-mail: " + profile.email + "\r\nUser id: "), std::string::npos) << signedIn;
    const auto id = profile.userId.uuidString();
    EXPECT_EQ(signedIn.substr(signedIn.size() - id.size()), id);
    EXPECT_EQ(id.find_first_of("abcdef"), std::string::npos) << "the id is upper case";
}

TEST_F(SupportButtonTest, TheMailLinkKeepsAwkwardTextsWhole) {
    const std::string subject = "Help & support = now";
    // Holds the characters that mean something in a query (=, &, ?), a space, a CRLF, and é, which
    // is two bytes in UTF-8 and so becomes %C3%A9.
    const std::string body = "a=b&c d\r\nsubject=x?é";
    const auto link = SupportButtonViewModel::mailtoLink("help@kestrova.test", subject, body);
    EXPECT_EQ(link.rfind("mailto:help@kestrova.test?subject=Help%20%26%20support%20%3D%20now&body=", 0), 0u) << link;
    EXPECT_NE(link.find("a%3Db%26c%20d%0D%0Asubject%3Dx%3F%C3%A9"), std::string::npos) << link;
    // Read back as a link, the message is the one written: nothing of it became a field of its own.
    const auto url = foundation::URL::fromString(link);
    ASSERT_TRUE(url);
    const auto items = url->queryItems();
    // An ampersand left raw in either text would start another item here and cut the value short.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].value, subject);
    EXPECT_EQ(items[1].value, body);
}

// The three blocks share opened and the tracked events, so the counts add up from block to block
// and their order matters.
TEST_F(SupportButtonTest, EachTapTracksHelpAndWritesTheWayTheDeviceAllows) {
    signInAs(testsupport::kDemoEmail);
    {
        SupportButtonViewModel model("cv_update_not_empty", true, device());
        model.sendSupportEmail();
        ASSERT_TRUE(model.mailComposerViewModel.get());
        EXPECT_EQ(model.mailComposerViewModel.get()->toRecipient, kestrova::supportEmailAddress());
        EXPECT_EQ(model.mailComposerViewModel.get()->subject, "Help");
        EXPECT_TRUE(opened.empty());
    }
    {
        // The composer is ruled out by the second argument while mailHandler is still true, so the
        // tap falls to the mail link.
        SupportButtonViewModel model("sign_in", false, device());
        model.sendSupportEmail();
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0].rfind("mailto:" + kestrova::supportEmailAddress() + "?subject=Help&body=", 0), 0u) << opened[0];
        EXPECT_FALSE(model.alertViewModel.get());
    }
    {
        // With neither composer nor mail handler only the alert is left. The count of opened links
        // stays at 1, the one from the block before.
        mailHandler = false;
        SupportButtonViewModel model("sign_in", false, device());
        model.sendSupportEmail();
        ASSERT_TRUE(model.alertViewModel.get());
        EXPECT_NE(model.alertViewModel.get()->message->find(kestrova::supportEmailAddress()), std::string::npos);
        EXPECT_EQ(opened.size(), 1u);
    }
    const auto helps = tracking->named("help");
    ASSERT_EQ(helps.size(), 3u);
    EXPECT_EQ(std::get<std::string>(helps[0].data.at("screen_source")), "cv_update_not_empty");
}

}  // namespace
