// The consent to data sharing: when it is due, how it is recorded, and the screen's model.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>

#include "app/auth/ThirdPartyConsent.h"
#include "app/auth/ThirdPartyConsentView.h"
#include "app/auth/WebSiteLinks.h"
#include "clients/ApplicationClient/UIApplicationClient.h"
#include "clients/Configuration/DeploymentSettings.h"
#include "clients/KeyValueStorage/KeyValueStorage.h"
#include "clients/Localization/Localization.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIWindow.h"
#include "platform/views/Driver.h"
#include "platform/views/HostingController.h"
#include "tests/app/auth/AuthTestSupport.h"
#include "tests/support/AppEnvironmentFixture.h"
#include "tests/support/TempHome.h"

namespace {

using kestrova::KeyValueStorage;

// Each test gets its own recorders and clock, so calls and stored dates can be compared exactly.
class ThirdPartyConsentTest : public testsupport::AppEnvironmentTest {
protected:
    ThirdPartyConsentTest() {
        recorders.install(env());
        // The lambda reads the member at each call, so a test moves the clock just by assigning to
        // it.
        env().date = [this] { return now; };
    }
    authtest::Recorders recorders;
    foundation::Date now = foundation::Date::fromTimeIntervalSince1970(1736845200);  // 14 Jan 2025 10:00 Paris
};

// Whole calendar months are counted, not days: from 15 January 2024 10:00 the question falls due
// at 15 January 2025 10:00, which is 366 days later because 2024 has a 29 February.
TEST_F(ThirdPartyConsentTest, TheQuestionComesBackAfterTwelveWholeMonthsInParisTime) {
    EXPECT_TRUE(kestrova::shouldAskThirdPartyConsent()) << "no decision stored";
    // 15 January 2024 at 10:00 in Paris (09:00 UTC).
    env().userDefaults->setDate(foundation::Date::fromTimeIntervalSince1970(1705309200),
                                KeyValueStorage::Key::trackingConsentDate);
    struct Row {
        double unixTime;
        bool due;
    };
    // The first row is exactly 365 days after the stored date (1705309200 + 365 * 86400 =
    // 1736845200) and still not due, so a fixed 365-day year would fail here. The next two stand
    // on either side of the boundary. In the last the clock is a day behind the stored date, which
    // must not make the question due.
    for (const Row& row : {Row{1736845200, false},             // 14 Jan 2025 10:00
                           Row{1736931600 - 60, false},        // 15 Jan 2025 09:59
                           Row{1736931600, true},              // 15 Jan 2025 10:00
                           Row{1705309200 - 86400, false}}) {  // before the stored date
        now = foundation::Date::fromTimeIntervalSince1970(row.unixTime);
        EXPECT_EQ(kestrova::shouldAskThirdPartyConsent(), row.due) << row.unixTime;
    }
}

TEST_F(ThirdPartyConsentTest, EachDecisionIsStoredDatedTrackedAndPassedOnAsItIs) {
    for (bool decision : {false, true}) {
        // The whole call list is compared below, so the first decision's two entries must go
        // before the second is saved. The analytics events are left to pile up, which is why only
        // the last is read.
        recorders.attribution->calls.clear();
        kestrova::saveThirdPartyConsent(decision);
        EXPECT_EQ(env().userDefaults->getBool(KeyValueStorage::Key::adjustTrackingConsent), decision);
        EXPECT_EQ(env().userDefaults->getDate(KeyValueStorage::Key::trackingConsentDate), now);
        const std::string flag = decision ? "true" : "false";
        // The measurement consent is the student's answer too, never a standing yes.
        EXPECT_EQ(recorders.attribution->all(), (std::vector<std::string>{"sharing:" + flag, "measurement:" + flag}));
        const auto events = recorders.analytics->events();
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.back().name, kestrova::TrackingEvent::thirdParty(decision).name);
        EXPECT_EQ(std::get<bool>(events.back().data.at("opt_in")), decision);
        // The date just stored equals the clock, so no month has passed; a refusal silences the
        // question as much as an agreement does.
        EXPECT_FALSE(kestrova::shouldAskThirdPartyConsent());
    }
}

TEST_F(ThirdPartyConsentTest, TheScreenStartsFromTheStoredDecisionAndSavingAnnouncesIt) {
    EXPECT_FALSE(kestrova::ThirdPartyConsentViewModel().attributionIsEnabled.get()) << "a first-time user starts off";
    env().userDefaults->setBool(true, KeyValueStorage::Key::adjustTrackingConsent);
    auto model = std::make_shared<kestrova::ThirdPartyConsentViewModel>();
    EXPECT_TRUE(model->attributionIsEnabled.get());

    // Both sinks append to one list, so it shows the order as well as the number of calls. It is
    // compared straight after the save with no queue run in between, so both must be heard by the
    // time savePreferences() returns.
    std::vector<std::string> order;
    auto posted = foundation::NotificationCenter::defaultCenter()
                      .publisher(kestrova::thirdPartyConsentDidSaveNotification(), nullptr)
                      .sink([&](const foundation::Notification&) { order.push_back("notification"); });
    auto saved = model->didSavePreferences.sink([&](reactive::Unit) { order.push_back("didSave"); });
    // The store holds true at this point, so the false read at the end shows that the new answer
    // replaced the old one.
    model->attributionIsEnabled.set(false);
    model->savePreferences();
    EXPECT_EQ(order, (std::vector<std::string>{"notification", "didSave"}));
    EXPECT_FALSE(env().userDefaults->getBool(KeyValueStorage::Key::adjustTrackingConsent));
}

TEST_F(ThirdPartyConsentTest, TheCookieLinkFollowsTheLanguageAndAnUnopenableLinkIsOnlyLogged) {
    env().localization = std::make_shared<kestrova::Localization>(std::vector<std::string>{"fr"}, foundation::Bundle::main());
    kestrova::ThirdPartyConsentViewModel::TextViewWithLinkViewModel text;
    std::vector<std::string> links;
    for (const auto& run : text.attributedText().runs) {
        if (run.link) links.push_back(*run.link);
    }
    ASSERT_EQ(links.size(), 1u) << "the link phrase is in the message";
    EXPECT_EQ(links.front(), kestrova::webSiteRootURL() + "fr/about/cookies");

    // Every URL is refused from here on, so open() has to take its failure path, and the log entry
    // is the trace it must leave.
    env().application->canOpenURL = [](const foundation::URL&) { return false; };
    text.open("https://www.kestrova.com/pl/about/cookies");
    EXPECT_TRUE(authtest::logged(probe, "cannot open deeplink url"));
}

// The switch names the partner as the deployment does, in every language; a deployment that names
// none (or names it with nothing) has it read in the student's language.
TEST_F(ThirdPartyConsentTest, TheSwitchNamesThePartnerInTheStudentsLanguageWhenTheDeploymentNamesNone) {
    struct Case {
        const char* language;
        // No value leaves the key out of the file; an empty string writes the key with nothing in
        // it. Both must fall back to the translated label.
        std::optional<std::string> setting;
        const char* label;
    };
    // The two Polish rows differ only in the setting, so together they show that a name given by
    // the deployment wins over the translation.
    const Case cases[] = {
        {"fr", std::nullopt, "Partenaire d'attribution"}, {"de", std::nullopt, "Attributionspartner"},
        {"pl", std::nullopt, "Partner ds. atrybucji"},    {"fi", "", "Mittauskumppani"},
        {"en", std::nullopt, "Attribution partner"},      {"pl", "Lumen Metrics", "Lumen Metrics"},
    };
    testsupport::TempHome home;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.setting.value_or("(no setting)"));
        const auto settings = home.path() / "settings.json";
        // The stream is a temporary destroyed at the end of this statement, so the file is flushed
        // and closed before the settings are reloaded. Opening it also truncates what the previous
        // case wrote.
        std::ofstream(settings) << (c.setting ? nlohmann::json{{"attribution.partnerName", *c.setting}}
                                              : nlohmann::json::object())
                                       .dump();
        ::setenv("KESTROVA_SETTINGS", settings.c_str(), 1);
        kestrova::DeploymentSettings::reloadShared();
        env().localization =
            std::make_shared<kestrova::Localization>(std::vector<std::string>{c.language}, foundation::Bundle::main());
        // The label is copied while this case's settings are loaded, so it can be checked after
        // they are undone.
        const std::string label = kestrova::ThirdPartyConsentViewModel().attributionText;
        ::unsetenv("KESTROVA_SETTINGS");
        // Reloaded without the variable, so that this case's partner name does not stay in the
        // shared settings for later tests.
        kestrova::DeploymentSettings::reloadShared();
        EXPECT_EQ(label, c.label);
    }
}

TEST_F(ThirdPartyConsentTest, TheScreenSavesTheToggledDecisionFromItsBarButton) {
    auto window = ui::UIWindow::make();
    auto nav = ui::UINavigationController::make();
    auto model = std::make_shared<kestrova::ThirdPartyConsentViewModel>();
    int saved = 0;
    auto subscription = model->didSavePreferences.sink([&](reactive::Unit) { ++saved; });
    // The view gets the same model the test subscribed to, so the counter hears a save made
    // through the screen.
    nav->setViewControllers({views::UIHostingController::make(views::Node(kestrova::ThirdPartyConsentViewContainer{}).environmentObject(model))}, false);
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    views::Driver driver(window);
    driver.settle();
    auto toggle = driver.findKind("Toggle");
    ASSERT_EQ(toggle.size(), 1u) << driver.screenText();
    EXPECT_EQ(toggle[0].value(), "off") << "a first-time student starts off";
    driver.toggle(toggle[0]);
    driver.tap(driver.get(env().localization->localize("button_save_text")));
    EXPECT_EQ(saved, 1);
    EXPECT_TRUE(env().userDefaults->getBool(KeyValueStorage::Key::adjustTrackingConsent));
    // Exactly one pair of calls: had the switch itself also saved before the tap, the list would
    // hold four entries.
    EXPECT_EQ(recorders.attribution->all(), (std::vector<std::string>{"sharing:true", "measurement:true"}));
}

}  // namespace
