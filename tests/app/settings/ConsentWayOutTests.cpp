// The privacy settings reached from the settings can be left without saving: back returns to the
// settings, nothing is recorded, and the flow goes on.
#include <gtest/gtest.h>

#include "app/auth/ThirdPartyConsent.h"
#include "app/settings/OptionsCoordinator.h"
#include "clients/KeyValueStorage/KeyValueStorage.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/app/profile/ProfileTestSupport.h"

namespace {

class ConsentWayOutTest : public profiletest::ProfileTest {
protected:
    ConsentWayOutTest() {
        foundation::NotificationCenter::defaultCenter()
            .publisher(kestrova::thirdPartyConsentDidSaveNotification())
            .sink([this](const foundation::Notification&) { ++consentSaves; })
            .store(observers);
    }

    // The settings over the home and the profile, as the profile opens them.
    void openSettingsOverProfile() {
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

    std::shared_ptr<kestrova::OptionsCoordinator> flow;
    int ended = 0;
    int consentSaves = 0;
    reactive::SubscriptionBag observers;
};

TEST_F(ConsentWayOutTest, BackLeavesThePrivacySettingsWithoutRecordingTheDecision) {
    signInAs(testsupport::kDemoEmail);
    openSettingsOverProfile();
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
