/*
 * Decides whether the consent question is due, records the answer and backs the screen that asks
 * it. The screen's model loads the stored answer into its toggle, and saving passes the toggle's
 * value to the free save function, then announces it. That function writes the date which the due
 * check reads back, so both must keep using the same storage key. The nested link model builds the
 * message and handles taps on its link.
 */
#include "app/auth/ThirdPartyConsent.h"

#include "Analytics/AnalyticsType.h"
#include "app/auth/WebSiteLinks.h"
#include "app/core/AppEnvironment.h"
#include "app/core/Localized.h"
#include "clients/ApplicationClient/UIApplicationClient.h"
#include "clients/Configuration/DeploymentSettings.h"
#include "clients/KeyValueStorage/KeyValueStorage.h"
#include "clients/Localization/Localization.h"
#include "models/DateHelpers/CalendarHelpers.h"
#include "monitoring/Monitoring.h"
#include "monitoring/attribution/AttributionClient.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/URL.h"
#include "platform/lumaform/Design.h"

namespace kestrova {

const std::string& thirdPartyConsentDidSaveNotification() {
    static const std::string name = "ThirdPartyConsentViewModel.didSaveNotification";
    return name;
}

bool shouldAskThirdPartyConsent() {
    const auto& env = AppEnvironment::current();
    const auto stored = env.userDefaults->getDate(KeyValueStorage::Key::trackingConsentDate);
    if (!stored) return true;
    const auto now = env.date();
    // Whole months elapsed in the Paris calendar. For a decision on 15 January, 14 January of the
    // next year gives 11 and no question; the 15th, from the same time of day, gives 12 and asks
    // again.
    const auto months =
        gregorianParis().dateComponents({foundation::CalendarComponent::month}, *stored, now).month;
    // When the calendar gives no month count, the answer is false and the student is not asked.
    return months && *months > 11;
}

void saveThirdPartyConsent(bool isEnabled) { saveThirdPartyConsent(AppEnvironment::current(), isEnabled); }

// Every client comes from the given environment and the current one is not consulted, so a change
// of environment during the work cannot split one decision between two.
void saveThirdPartyConsent(const AppEnvironment& env, bool isEnabled) {
    env.userDefaults->setBool(isEnabled, KeyValueStorage::Key::adjustTrackingConsent);
    env.attributionClient->trackThirdPartySharing(isEnabled);
    // The measurement consent is the student's decision too, never a standing yes.
    env.attributionClient->trackMeasurementConsent(isEnabled);
    // The date is written for a refusal as well as for an acceptance, so a student who said no is
    // also left alone until the months have passed.
    env.userDefaults->setDate(env.date(), KeyValueStorage::Key::trackingConsentDate);
    env.analytics->track(TrackingEvent::thirdParty(isEnabled));
}

lumaform::AttributedText ThirdPartyConsentViewModel::TextViewWithLinkViewModel::attributedText() const {
    const auto& localization = *AppEnvironment::current().localization;
    const std::string message = localization.localize("third_party_consent_view_message");
    const std::string linkText = localization.localize("third_party_consent_view_cookie_button_title");
    lumaform::TextAttributes base{lumaform::font(lumaform::Typography::body, lumaform::FontWeight(2)),
                                  lumaform::LumaformColor(7), std::nullopt};
    lumaform::AttributedText text(message, base);
    // Searching for an empty string succeeds at 0, so an empty link text is turned into "not
    // found" and the message is returned without a link.
    const auto found = linkText.empty() ? std::string::npos : message.find(linkText);
    if (found == std::string::npos) return text;
    // The search is case-sensitive, and both its position and the size passed here count bytes of
    // the UTF-8 string.
    const lumaform::TextRange range = lumaform::textRange(message, found, linkText.size());
    text.addAttributes({lumaform::font(lumaform::Typography::body, lumaform::FontWeight(4)), std::nullopt, std::nullopt},
                       range);
    text.addAttributes({std::nullopt, std::nullopt, webSitePage("/about/cookies")}, range);
    return text;
}

// An address that does not parse takes the same path as one the system cannot open: the warning,
// with nothing shown.
void ThirdPartyConsentViewModel::TextViewWithLinkViewModel::open(const std::string& url) {
    const auto& env = AppEnvironment::current();
    const auto parsed = foundation::URL::fromString(url);
    if (parsed && env.application->canOpenURL(*parsed)) {
        env.application->openURL(*parsed);
        return;
    }
    env.monitoring->logger.warning("cannot open deeplink url", {{"url", url}});
}

namespace {

// The deployment's name for its partner, a name in every language; without one (or with an empty
// one), the words for an attribution partner in the student's language.
std::string attributionPartnerName() {
    const auto name = DeploymentSettings::shared().value("attribution.partnerName");
    if (name && !name->empty()) return *name;
    return localized("third_party_consent_view_attribution_partner_title");
}

}  // namespace

ThirdPartyConsentViewModel::ThirdPartyConsentViewModel()
    : textViewModel(std::make_shared<TextViewWithLinkViewModel>()),
      attributionText(attributionPartnerName()),
      saveButtonTitle(localized("button_save_text")),
      didSavePreferences(didSavePreferencesSubject.eraseToAnyPublisher()) {
    attributionIsEnabled.set(AppEnvironment::current().userDefaults->getBool(KeyValueStorage::Key::adjustTrackingConsent));
}

void ThirdPartyConsentViewModel::savePreferences() {
    // Saving comes first, so whoever reacts to the notification or the publisher already finds the
    // new decision stored.
    saveThirdPartyConsent(attributionIsEnabled.get());
    foundation::NotificationCenter::defaultCenter().post(thirdPartyConsentDidSaveNotification());
    didSavePreferencesSubject.send(reactive::Unit{});
}

}  // namespace kestrova
