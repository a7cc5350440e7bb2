// App, link, feed-card, event and online-test events.
#include "Analytics/EventFactory.h"
#include "Analytics/TrackingEvent.h"
#include "platform/foundation/TextCase.h"
#include "platform/foundation/URLComponents.h"

namespace kestrova {

using analytics_detail::makeEvent;

// Turns the kind of screen a link leads to into the name sent as the event's context; the id plays
// no part. Some names differ from their case: jobAd gives "job_detail" here, while
// JobScreenContext::text() gives "job_ad" for its own jobAd.
std::string TrackingEvent::ScreenTarget::screenName() const {
    switch (kind) {
        case Case::jobAd: return "job_detail";
        case Case::event: return "event_details";
        case Case::feed: return "feed";
        case Case::profile: return "profile";
        case Case::cvUpload: return "cv_upload";
        case Case::searchCriteria: return "search_criteria";
        case Case::saved: return "saved";
        case Case::search: return "search";
        case Case::addExperience: return "experience_form_empty";
        case Case::events: return "events";
        case Case::shortlist: return "shortlist_detail";
        case Case::orlennaTest: return "orlenna_test";
        case Case::orlenanResults: return "orlenna_results";
        case Case::tavinTest: return "tavin_test";
        case Case::tavinResults: return "tavin_results";
    }
    // Reached only when kind matches none of the cases above.
    return {};
}

// The two flags ask for the app and device context but leave the school traits out.
TrackingEvent TrackingEvent::appInstalled() { return makeEvent("v1", "app_installed", {}, true, false); }

TrackingEvent TrackingEvent::thirdParty(bool isEnabled) {
    // The zero school id stands in place of the user's: the consent answer is not tied to a school.
    return makeEvent("v1", "adjust_opt_in", {{"opt_in", isEnabled}, {"trackee_school_id", std::string("00000000-0000-0000-0000-000000000000")}});
}

// Sends the DeviceInfo map as it is. The context flag is off, but the map brings its own
// context_device_id, so the event still names its device.
TrackingEvent TrackingEvent::deviceInfo(const DeviceInfo& deviceInfo) {
    return makeEvent("v1", "device_info_ios", deviceInfo.data, false, false);
}

TrackingEvent TrackingEvent::universalLinkOpened(const ScreenTarget& screenTarget,
                                                 const foundation::URLComponents& urlComponents) {
    TrackingData data{{"context", screenTarget.screenName()}};
    // A URL without query items ends up with an empty list, and the loops below then add nothing.
    const auto items = urlComponents.queryItems().value_or(std::vector<foundation::URLQueryItem>{});
    // The first item with a matching name decides, even when it has no value. With
    // utm_source=a&utm_source=b the event carries "a"; if the first utm_source has no value, the
    // key is left out and the second is not consulted.
    for (const char* key : {"utm_source", "utm_medium", "utm_campaign"}) {
        for (const auto& item : items) {
            if (item.name != key) continue;
            if (item.value) data[key] = *item.value;
            break;
        }
    }
    // Other kinds send no content_id even if their id is set. The id is lower-cased here, whereas
    // sharedEvent and eventClick send uuidString() as it comes.
    if ((screenTarget.kind == ScreenTarget::Case::jobAd || screenTarget.kind == ScreenTarget::Case::event) &&
        screenTarget.id)
        data["content_id"] = foundation::lowercased(screenTarget.id->uuidString());
    return makeEvent("v6", "universal_link_opened", std::move(data), true, false);
}

// Only the arguments that are present get a key, so a call with none of them makes an event with
// empty data. Neither the context nor the school traits are asked for.
TrackingEvent TrackingEvent::acquisitionAttribution(
    const std::optional<std::string>& trackerToken, const std::optional<std::string>& trackerName,
    const std::optional<std::string>& network, const std::optional<std::string>& campaign,
    const std::optional<std::string>& adgroup, const std::optional<std::string>& creative,
    const std::optional<std::string>& clickLabel, const std::optional<std::string>& adid,
    const std::optional<std::string>& costType, std::optional<double> costAmount,
    const std::optional<std::string>& costCurrency) {
    TrackingData data;
    // Tests presence, not content: a present but empty string is still sent. The lambda refers to
    // data, so each call to it must come before data is moved into the event.
    auto set = [&data](const char* key, const std::optional<std::string>& value) {
        if (value) data[key] = *value;
    };
    set("tracker_token", trackerToken);
    set("tracker_name", trackerName);
    set("network", network);
    set("campaign", campaign);
    set("adgroup", adgroup);
    set("creative", creative);
    set("click_label", clickLabel);
    set("adid", adid);
    set("cost_type", costType);
    // Handled apart because set takes strings only; a present amount of 0 is still sent.
    if (costAmount) data["cost_amount"] = *costAmount;
    set("cost_currency", costCurrency);
    return makeEvent("v1", "acquisition_adjust", std::move(data), false, false);
}

TrackingEvent TrackingEvent::sharedEvent(const foundation::UUID& id) {
    return makeEvent("v1", "event_shared", {{"event_id", id.uuidString()}});
}

TrackingEvent TrackingEvent::eventClick(const foundation::UUID& id, EventClickType type) {
    return makeEvent("v1", "event_click", {{"event_id", id.uuidString()}, {"context_button", std::string(rawValue(type))}});
}

// Shared by the clicked and displayed card events. It fills the event directly because makeEvent
// takes its name as a C string; the values must keep makeEvent's order, and the two true flags
// equal its defaults.
TrackingEvent TrackingEvent::feedCard(const std::string& name, FeedCardType type) {
    return {"v1", name, "mobile", {{"card_type", std::string(rawValue(type))}}, true, true};
}

TrackingEvent TrackingEvent::feedCardClicked(FeedCardType cardType) { return feedCard("feed_card_clicked", cardType); }

TrackingEvent TrackingEvent::feedCardDisplayed(FeedCardType type) { return feedCard("feed_card_display", type); }

// The card type is a literal single space, not the raw value of a FeedCardType.
TrackingEvent TrackingEvent::feedLockedSearchCriteria() {
    return makeEvent("v1", "feed_locked_search_criteria", {{"card_type", std::string(" ")}});
}

TrackingEvent TrackingEvent::innoTestClicked(InnoTestsContext context, InnoTestsName name, InnoTestsStatus status) {
    return makeEvent("v1", "inno_test_clicked",
                {{"context", std::string(rawValue(context))},
                 {"test_name", std::string(rawValue(name))},
                 {"status", std::string(rawValue(status))}});
}

TrackingEvent TrackingEvent::profileTestCardDisplay(InnoTestsName name, InnoTestsStatus status) {
    return makeEvent("v1", "profile_test_card_display",
                {{"test_name", std::string(rawValue(name))}, {"status", std::string(rawValue(status))}});
}

TrackingEvent TrackingEvent::universalJourneyChoice(UniversalJourneyChoiceSource source,
                                                    const std::vector<UniversalJourneyChoice>& choice) {
    // Keeps the caller's order and repeats; an empty choice sends an empty list instead of
    // dropping the key.
    std::vector<std::string> choices;
    for (auto c : choice) choices.emplace_back(rawValue(c));
    return makeEvent("v1", "universal_journey_choice",
                {{"context", std::string(rawValue(source))}, {"choice", std::move(choices)}});
}

}  // namespace kestrova
