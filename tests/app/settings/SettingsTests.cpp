// The settings as a person uses them, against the local platform server: the rows and their
// pages, the support address, the consent screen, logging out, deleting the account after its
// confirmation, and the end of the flow.
#include <gtest/gtest.h>

#include <chrono>

#include "app/auth/ThirdPartyConsent.h"
#include "app/auth/WebSiteLinks.h"
#include "app/settings/OptionsCoordinator.h"
#include "app/ui/SupportAddress.h"
#include "clients/KeyValueStorage/KeyValueStorage.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/SystemControllers.h"
#include "platform/ui/UIAlertController.h"
#include "tests/app/profile/ProfileTestSupport.h"
#include "tests/support/HeldAnswer.h"

namespace {

using kestrova::OptionsCoordinator;
using testsupport::HeldAnswer;

class SettingsTest : public profiletest::ProfileTest {
protected:
    SettingsTest() {
        foundation::NotificationCenter::defaultCenter()
            .publisher("logout")
            .sink([this](const foundation::Notification&) { ++logouts; })
            .store(observers);
    }
    ~SettingsTest() override { ui::MFMailComposeViewController::setCanSendMail(false); }

    // The settings over two screens (the home and the profile), as the profile opens them.
    void openSettings() {
        nav->setViewControllers({views::UIHostingController::make(views::TextVerbatim("Home")),
                                 views::UIHostingController::make(views::TextVerbatim("Profile"))},
                                false);
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        driver.settle();
        flow = kestrova::makeOptionsFlow(nav, [this](kestrova::Coordinator&) { ++ended; });
        flow->start();
        driver.settle();
    }
    std::size_t deletions() { return platform.server().requests(profiletest::rpcPath(2, "DeleteProfile")).size(); }

    std::shared_ptr<OptionsCoordinator> flow;
    int ended = 0;
    int logouts = 0;
    reactive::SubscriptionBag observers;
};

TEST_F(SettingsTest, ListsTheFiveRowsInOrderAboveTheLogoutButtonAndTracksTheScreen) {
    signInAs(testsupport::kDemoEmail);
    openSettings();
    std::vector<std::string> identifiers;
    for (const auto& element : driver.interactiveElements()) identifiers.push_back(element.identifier());
    const std::vector<std::string> expected{"settings_terms_of_use_title", "settings_confidentiality_policy_title",
                                            "third_party_consent_view_section_title", "settings_contact_us_title",
                                            "settings_delete_account_title", "settings_log_out_button_title"};
    std::vector<std::string> shown;
    for (const auto& id : identifiers) {
        if (std::find(expected.begin(), expected.end(), id) != expected.end()) shown.push_back(id);
    }
    EXPECT_EQ(shown, expected);
    EXPECT_TRUE(driver.exists("Terms of use"));
    EXPECT_EQ(screenViews(), std::vector<std::string>{"settings"});
}

TEST_F(SettingsTest, LegalPagesOpenInTheInAppBrowserInTheAppLanguage) {
    signInAs(testsupport::kDemoEmail);
    openSettings();
    struct Case {
        const char* row;
        const char* path;
    };
    for (const auto& c : {Case{"settings_terms_of_use_title", "/about/terms-for-members"},
                          Case{"settings_confidentiality_policy_title", "/about/privacy-policy"}}) {
        SCOPED_TRACE(c.row);
        driver.tap(driver.get(c.row));
        auto browser = std::dynamic_pointer_cast<ui::SFSafariViewController>(nav->presentedViewController());
        ASSERT_TRUE(browser);
        EXPECT_EQ(browser->url().absoluteString(), kestrova::webSitePage(c.path));
        EXPECT_TRUE(browser->preferredBarTintColor.has_value());
        driver.finishBrowser();
        EXPECT_FALSE(nav->presentedViewController());
    }
    EXPECT_EQ(ended, 0);
}

TEST_F(SettingsTest, ContactWritesToTheSupportAddressOrSaysWhereToWrite) {
    signInAs(testsupport::kDemoEmail);
    openSettings();
    ui::MFMailComposeViewController::setCanSendMail(false);
    driver.tap(driver.get("settings_contact_us_title"));
    auto alert = std::dynamic_pointer_cast<ui::UIAlertController>(nav->presentedViewController());
    ASSERT_TRUE(alert);
    EXPECT_NE(alert->message.find(kestrova::supportEmailAddress()), std::string::npos);
    driver.answerAlert("OK");

    ui::MFMailComposeViewController::setCanSendMail(true);
    driver.tap(driver.get("settings_contact_us_title"));
    auto composer = std::dynamic_pointer_cast<ui::MFMailComposeViewController>(nav->presentedViewController());
    ASSERT_TRUE(composer);
    EXPECT_EQ(composer->toRecipients, std::vector<std::string>{kestrova::supportEmailAddress()});
    EXPECT_TRUE(composer->subject.empty());
    driver.finishMail(ui::MFMailComposeResult::cancelled);
    EXPECT_FALSE(nav->presentedViewController());
}

TEST_F(SettingsTest, LogoutButtonPostsLogoutOnly) {
    signInAs(testsupport::kDemoEmail);
    openSettings();
    driver.tap(driver.get("settings_log_out_button_title"));
    EXPECT_EQ(logouts, 1);
    EXPECT_EQ(deletions(), 0u);
}

TEST_F(SettingsTest, DeletingAsksFirstAndCancelSendsNothing) {
    signInAs(testsupport::kDemoEmail);
    openSettings();
    driver.tap(driver.get("settings_delete_account_title"));
    driver.settle();
    auto alert = std::dynamic_pointer_cast<ui::UIAlertController>(nav->presentedViewController());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title, "Delete your account?");
    driver.answerAlert("Cancel");
    EXPECT_FALSE(nav->presentedViewController());
    EXPECT_EQ(deletions(), 0u);
    EXPECT_TRUE(tracking->named("delete_account").empty());
    EXPECT_EQ(logouts, 0);
}

TEST_F(SettingsTest, ConfirmedDeletionRemovesTheAccountThenLogsOut) {
    signInAs(testsupport::kDemoEmail);
    openSettings();
    driver.tap(driver.get("settings_delete_account_title"));
    driver.answerAlert("Delete");
    EXPECT_EQ(tracking->named("delete_account").size(), 1u);
    ASSERT_TRUE(waitUntil([&] { return logouts > 0; }));
    EXPECT_EQ(logouts, 1);
    EXPECT_EQ(deletions(), 1u);
    EXPECT_FALSE(flow->settingsViewModel()->isLoading.get());
}

TEST_F(SettingsTest, FailedDeletionShowsTheBannerUntilTheNextAttemptAndStaysSignedIn) {
    signInAs(testsupport::kDemoEmail);
    openSettings();
    platformserver::Fault fault;
    fault.path = profiletest::rpcPath(2, "DeleteProfile");
    fault.status = 500;
    platform.server().injectFault(fault);
    driver.tap(driver.get("settings_delete_account_title"));
    driver.answerAlert("Delete");
    ASSERT_TRUE(waitUntil([&] { return !flow->settingsViewModel()->isLoading.get(); }));
    EXPECT_TRUE(driver.exists("Something went wrong. Please try again."));
    EXPECT_EQ(logouts, 0);

    // The second attempt takes the banner away before it is sent.
    HeldAnswer secondAttempt(platform.server(), fault);
    driver.tap(driver.get("settings_delete_account_title"));
    driver.answerAlert("Delete");
    EXPECT_FALSE(driver.exists("Something went wrong. Please try again."));
    EXPECT_TRUE(flow->settingsViewModel()->isLoading.get());
    // A confirmation while it runs sends nothing more.
    flow->settingsViewModel()->deleteAccount();
    ASSERT_TRUE(secondAttempt.release());
    ASSERT_TRUE(waitUntil([&] { return !flow->settingsViewModel()->isLoading.get(); }));
    EXPECT_EQ(deletions(), 2u);
    EXPECT_EQ(logouts, 0);
}

TEST_F(SettingsTest, AConfirmedDeletionRunsToItsEndAndLogsOutAfterTheScreenHasGone) {
    signInAs(testsupport::kDemoEmail);
    openSettings();
    platformserver::Fault slow;
    slow.path = profiletest::rpcPath(2, "DeleteProfile");
    slow.delay = std::chrono::milliseconds(300);  // answered normally, once the screen has gone
    platform.server().injectFault(slow);
    driver.tap(driver.get("settings_delete_account_title"));
    driver.answerAlert("Delete");
    std::weak_ptr<kestrova::SettingsViewModel> model = flow->settingsViewModel();
    driver.back();
    flow.reset();
    driver.settle();
    ASSERT_TRUE(model.expired()) << "nothing of the screen is left to carry the request";
    ASSERT_TRUE(waitUntil([&] { return logouts > 0; }));
    EXPECT_EQ(logouts, 1);
    EXPECT_EQ(deletions(), 1u);
}

TEST_F(SettingsTest, ConsentScreenPopsItselfWhenSavedAndTheFlowEndsBelowItsDepth) {
    signInAs(testsupport::kDemoEmail);
    openSettings();
    driver.tap(driver.get("third_party_consent_view_section_title"));
    ASSERT_EQ(nav->viewControllers().size(), 4u);
    // Saving the consent pops its screen, the settings stay.
    driver.tap(driver.get("Save"));
    driver.settle();
    EXPECT_EQ(nav->viewControllers().size(), 3u);
    EXPECT_EQ(ended, 0);

    // A pop past the settings (to the home screen, below the depth the flow found) ends it too.
    nav->popToRootViewController(true);
    driver.settle();
    EXPECT_EQ(ended, 1);
}

TEST_F(SettingsTest, BackFromTheSettingsEndsTheFlowOnce) {
    signInAs(testsupport::kDemoEmail);
    openSettings();
    driver.tap(driver.get("settings_terms_of_use_title"));
    driver.finishBrowser();
    EXPECT_EQ(ended, 0);
    driver.back();
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(nav->viewControllers().size(), 2u);
}

// The privacy settings can be left without saving: back returns to the settings, nothing is
// recorded, and the flow goes on.
TEST_F(SettingsTest, BackLeavesThePrivacySettingsWithoutRecordingTheDecision) {
    int consentSaves = 0;
    reactive::SubscriptionBag consentObservers;
    foundation::NotificationCenter::defaultCenter()
        .publisher(kestrova::thirdPartyConsentDidSaveNotification())
        .sink([&consentSaves](const foundation::Notification&) { ++consentSaves; })
        .store(consentObservers);
    signInAs(testsupport::kDemoEmail);
    openSettings();
    driver.tap(driver.get("third_party_consent_view_section_title"));
    ASSERT_EQ(nav->viewControllers().size(), 4u);
    // The toggle moved, then left unsaved.
    const auto toggles = driver.findKind("Toggle");
    ASSERT_EQ(toggles.size(), 1u) << driver.screenText();
    driver.toggle(toggles[0]);

    driver.back();
    EXPECT_EQ(nav->viewControllers().size(), 3u) << driver.screenText();
    EXPECT_TRUE(driver.exists("third_party_consent_view_section_title")) << "back on the settings";
    EXPECT_EQ(ended, 0);
    EXPECT_EQ(consentSaves, 0);
    EXPECT_TRUE(kestrova::shouldAskThirdPartyConsent()) << "no decision was stored or dated";
    EXPECT_FALSE(env().userDefaults->getBool(kestrova::KeyValueStorage::Key::adjustTrackingConsent));

    // Opened again, the screen starts from what is stored, not from the abandoned toggle.
    driver.tap(driver.get("third_party_consent_view_section_title"));
    EXPECT_EQ(driver.findKind("Toggle").at(0).value(), "off");
    driver.back();
    driver.back();
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(nav->viewControllers().size(), 2u);
}

}  // namespace

// The deletion's answer is lost with the connection. A read of her profile tells what became of it:
// no account left, she leaves as after a deletion that answered, with no failure told; her profile
// still there, the deletion was not done and that is told.
TEST_F(SettingsTest, ADeletionWhoseAnswerWasLostEndsAsAReadOfTheAccountShowsIt) {
    struct Row {
        const char* name;
        bool serverActs;
    };
    // The account is gone after the first row: the one that keeps it comes first.
    for (const auto& row : {Row{"cut before the deletion", false}, Row{"deleted before the cut", true}}) {
        SCOPED_TRACE(row.name);
        signInAs(testsupport::kDemoEmail);
        openSettings();
        logouts = 0;
        const auto path = profiletest::rpcPath(2, "DeleteProfile");
        platformserver::Fault fault{.path = path};
        if (row.serverActs) fault.actsAfterCut = true;
        else fault.cutConnection = true;
        platform.server().injectFault(fault);
        // The read-back is answered once the server has acted, whatever the machine's pace.
        HeldAnswer read(platform.server(), {.path = profiletest::rpcPath(1, "GetProfile")});
        driver.tap(driver.get("settings_delete_account_title"));
        driver.answerAlert("Delete");
        ASSERT_TRUE(waitUntil([&] { return read.isHeld(); })) << "the lost answer is read back";
        if (row.serverActs) {
            ASSERT_TRUE(platform.server().waitForAnswers(path, 1, std::chrono::seconds(30))) << "the server acted";
        }
        ASSERT_TRUE(read.release());
        ASSERT_TRUE(waitUntil([&] { return !flow->settingsViewModel()->isLoading.get(); }));
        EXPECT_EQ(logouts, row.serverActs ? 1 : 0);
        EXPECT_EQ(driver.exists("Something went wrong. Please try again."), !row.serverActs);
        flow.reset();
    }
}
