// The settings as a person uses them, against the local platform server: the rows and their
// pages, the support address, the consent screen, logging out, deleting the account after its
// confirmation, and the end of the flow.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <vector>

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
    // Answered normally, once the screen has gone, whenever that is.
    constexpr const char* kScreenGone = "/logos/schools/the-settings-screen-went.png";
    platform.server().injectFault(
        {.path = profiletest::rpcPath(2, "DeleteProfile"), .holdUntil = platformserver::Fault::Hold{kScreenGone, 1}});
    driver.tap(driver.get("settings_delete_account_title"));
    driver.answerAlert("Delete");
    std::weak_ptr<kestrova::SettingsViewModel> model = flow->settingsViewModel();
    driver.back();
    flow.reset();
    driver.settle();
    ASSERT_TRUE(model.expired()) << "nothing of the screen is left to carry the request";
    ASSERT_TRUE(platform.server().waitForHeld(kScreenGone, 1, std::chrono::seconds(30))) << "the deletion reached the server";
    platform.server().countArrival(kScreenGone);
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

// The deletion's answer is lost with the connection. Done by the server before the cut, it is sent
// again and answered that her account is not found: she leaves as after a deletion that answered, with no failure told and nothing
// read back. Done only after every send was cut and her profile read back, the read that still finds
// her account proves nothing: no failure is told, she stays, told that it may not have been saved,
// and the server ends without her account.
TEST_F(SettingsTest, ADeletionWhoseAnswerWasLostIsSentAgainAndNeverRefusedByAReadOfTheAccount) {
    struct Row {
        const char* name;
        const char* email;
        bool answeredAgain;  // else the server acts only once the read-back is answered
    };
    const auto path = profiletest::rpcPath(2, "DeleteProfile");
    const auto readPath = profiletest::rpcPath(1, "GetProfile");
    // Lets the sends held by the server act; no request of the app goes there.
    const std::string actNow = "/_test/deletion-acts-now";
    const int tries = 4;
    // The deletion is read back, and the read finds her profile: told as the deletion, with where to check it.
    const char* const kMaybeNotSaved =
        "The connection was lost before the deletion of your account was confirmed, and your account still shows: it may "
        "not have been deleted. Check it in Settings in a moment.";
    // The server counts the sends that reached it, and those it handled, over every row.
    std::size_t reached = 0;
    for (const auto& row : {Row{"deleted before the cut", testsupport::kDemoEmail, true},
                            Row{"deleted after every send was cut and read back", profiletest::kFreshEmail, false}}) {
        SCOPED_TRACE(row.name);
        signInAs(row.email);
        openSettings();
        logouts = 0;
        if (row.answeredAgain) {
            platform.server().injectFault({.path = path, .actsAfterCut = true});
        } else {
            platform.server().injectFault(
                {.path = path, .count = tries, .holdUntil = platformserver::Fault::Hold{actNow, 1}, .actsAfterCut = true});
        }
        driver.tap(driver.get("settings_delete_account_title"));
        driver.answerAlert("Delete");
        if (row.answeredAgain) {
            // The app's clock stands still until the test moves it: the second try leaves after this.
            ASSERT_TRUE(platform.server().waitForAnswers(path, 1, std::chrono::seconds(30))) << "the server deleted it";
            ASSERT_TRUE(waitThroughTries([&] { return logouts == 1; })) << "she leaves as after its answer";
            EXPECT_FALSE(flow->settingsViewModel()->isLoading.get());
            reached += 2;
            ASSERT_TRUE(platform.server().waitForAnswers(path, reached, std::chrono::seconds(30))) << "both sends were handled";
            const auto sent = platform.server().requests(path);
            ASSERT_EQ(sent.size(), 2u) << "sent again once";
            // The first was cut off from its answer; the repeat, under the session of the account
            // it deleted, finds it gone, which settles it.
            std::vector<int> statuses;
            for (const auto& request : sent) statuses.push_back(request.status);
            std::sort(statuses.begin(), statuses.end());
            EXPECT_EQ(statuses, (std::vector<int>{0, 404}));
            EXPECT_TRUE(platform.server().requests(readPath).empty()) << "an answered deletion is not read back";
        } else {
            ASSERT_TRUE(waitThroughTries([&] { return driver.topLayer().message == kMaybeNotSaved; }))
                << "a read that finds her account is no refusal";
            driver.answerAlert("OK");
            EXPECT_FALSE(flow->settingsViewModel()->isLoading.get());
            EXPECT_EQ(logouts, 0) << "nothing says it was done";
            reached += tries;
            EXPECT_TRUE(platform.server().waitForArrivals(path, reached, std::chrono::seconds(30))) << "every try reached it";
            EXPECT_EQ(platform.server().requests(readPath).size(), 1u) << "read back once the tries ran out";
            // The server acts on the sends it held, after the read.
            platform.server().countArrival(actNow);
            ASSERT_TRUE(platform.server().waitForAnswers(path, reached, std::chrono::seconds(30)));
            EXPECT_EQ(platform.server().requests(path).size(), static_cast<std::size_t>(tries));
        }
        EXPECT_FALSE(driver.exists("Something went wrong. Please try again."));
        EXPECT_NE(driver.topLayer().message, "Your account could not be deleted. Please try again.");
        EXPECT_THROW(platform.server().issueTokens(row.email), std::invalid_argument) << "the server holds no account of hers";
        flow.reset();
        // The web session of an account that is gone is forgotten: the next student starts her own.
        platform.server().expireSessions();
    }
}

// Only a repeat of the deletion is settled by "not found": a first try answered so is refused, and
// a first try under an expired session is sent again under a fresh one, as any call is.
TEST_F(SettingsTest, AFirstTryOfTheDeletionIsAnsweredAsEveryCallIs) {
    const auto path = profiletest::rpcPath(2, "DeleteProfile");
    struct Row {
        const char* name;
        const char* email;
        bool expiredSession;  // else answered 404
        bool deleted;
    };
    for (const auto& row : {Row{"not found", testsupport::kDemoEmail, false, false},
                            Row{"expired session", profiletest::kFreshEmail, true, true}}) {
        SCOPED_TRACE(row.name);
        signInAs(row.email);
        openSettings();
        logouts = 0;
        if (row.expiredSession) {
            platform.server().expireSessions();
        } else {
            platform.server().injectFault({.path = path, .status = 404, .body = R"({"code":5,"message":"account not found","details":[]})"});
        }
        driver.tap(driver.get("settings_delete_account_title"));
        driver.answerAlert("Delete");
        ASSERT_TRUE(waitThroughTries([&] { return !flow->settingsViewModel()->isLoading.get(); }));
        EXPECT_EQ(logouts, row.deleted ? 1 : 0);
        EXPECT_EQ(driver.exists("Something went wrong. Please try again."), !row.deleted);
        if (row.deleted) {
            EXPECT_THROW(platform.server().issueTokens(row.email), std::invalid_argument);
        } else {
            EXPECT_NO_THROW(platform.server().issueTokens(row.email)) << "her account is still there";
        }
        flow.reset();
        platform.server().expireSessions();
    }
}
