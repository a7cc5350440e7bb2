/*
 * Builds the events for the app's life cycle, screen views, notifications, search criteria, job
 * alerts, resume, shortlist, profile and account. The factories share no state: each places its
 * arguments under fixed keys and returns a TrackingEvent by value, sending nothing itself. The two
 * application events fill in every field directly, while the others go through makeEvent.
 * Enumerations are written as their raw strings, and an absent optional argument leaves its key
 * out.
 */
#include "Analytics/EventFactory.h"
#include "Analytics/TrackingEvent.h"
#include "monitoring/LogRedaction.h"

namespace kestrova {

using analytics_detail::makeEvent;

// With no options, or with options that hold neither a URL nor a source application, the data is
// just from_background.
TrackingEvent TrackingEvent::applicationOpened(bool fromBackground, const std::optional<ConnectionOptionsType>& options) {
    TrackingData data{{"from_background", fromBackground}};
    if (options) {
        // The URL must be stripped before it is stored, because debugDescription prints the event
        // data as it stands.
        if (options->url) data["url"] = withoutSignInQuery(options->url->absoluteString());
        if (options->sourceApplication) data["referring_application"] = *options->sourceApplication;
    }
    return {"v2", "application_opened", "mobile", std::move(data), true, true};
}

TrackingEvent TrackingEvent::applicationBackgrounded() {
    return {"v1", "application_backgrounded", "mobile", {}, true, true};
}

}  // namespace kestrova

namespace kestrova {

TrackingEvent TrackingEvent::screenViewed(const std::string& name, const std::optional<std::string>& context,
                                          const std::optional<ContentContext>& contentContext) {
    // The content attributes go in first, so screen_name and context set below replace entries
    // with the same keys. Without a content context the data starts empty.
    TrackingData data = contentContext ? contentContext->trackingData() : TrackingData{};
    data["screen_name"] = name;
    if (context) data["context"] = *context;
    return makeEvent("v4", "screen_viewed", std::move(data));
}

TrackingEvent TrackingEvent::notificationOpened(const std::string& type, const std::string& id,
                                                const std::optional<std::string>& utmSource,
                                                const std::optional<std::string>& utmMedium,
                                                const std::optional<std::string>& utmContent,
                                                const std::optional<std::string>& utmCampaign) {
    // The type argument travels as notification_identifier and the id argument as notification_id.
    TrackingData data{{"notification_identifier", type}, {"notification_id", id}};
    // Each utm value is tested on its own: a notification with just a source adds just utm_source,
    // and a string that is present but empty is still recorded.
    if (utmSource) data["utm_source"] = *utmSource;
    if (utmMedium) data["utm_medium"] = *utmMedium;
    if (utmContent) data["utm_content"] = *utmContent;
    if (utmCampaign) data["utm_campaign"] = *utmCampaign;
    return makeEvent("v4", "notification_opened", std::move(data));
}

TrackingEvent TrackingEvent::notificationApproval(NotificationApprovalStatus status) {
    // rawValue returns a string_view, which does not convert to std::string implicitly, so the
    // copy is spelled out here and in the calls below.
    return makeEvent("v1", "notification_approval", {{"status", std::string(rawValue(status))}});
}

TrackingEvent TrackingEvent::searchCriteriaAdded(SearchCriteria criteria, SearchCriteriaAddedSource source) {
    return makeEvent("v2", "search_criteria_added",
                {{"criteria_name", std::string(rawValue(criteria))}, {"context", std::string(rawValue(source))}});
}

TrackingEvent TrackingEvent::emptySavedSearchCriteriaClick() { return makeEvent("v1", "empty_saved_search_criteria_click"); }

TrackingEvent TrackingEvent::jobAlertSubscription(bool hasAccepted, JobAlertSubscriptionSource source) {
    // The answer stays a bool, so a refusal is recorded as false and not left out.
    return makeEvent("v1", "job_alert_subscription", {{"answer", hasAccepted}, {"context", std::string(rawValue(source))}});
}

TrackingEvent TrackingEvent::cvUploadButtonClick() { return makeEvent("v1", "cv_upload_button_click"); }

TrackingEvent TrackingEvent::sendCvReminderClick() { return makeEvent("v1", "send_cv_reminder_click"); }

TrackingEvent TrackingEvent::cvUploadStatus(CvUploadResult result) {
    return makeEvent("v1", "cv_upload_status", {{"status", std::string(rawValue(result))}});
}

TrackingEvent TrackingEvent::shortlistAnswer(const foundation::UUID& shortlistId, ShortlistAnswerStatus status) {
    return makeEvent("v1", "shortlist_answer",
                {{"status", std::string(rawValue(status))}, {"shortlist_id", shortlistId.uuidString()}});
}

TrackingEvent TrackingEvent::shortlistOptin(ShortListOptinResponse response, const std::string& screenName) {
    // click_type is optin or optout, so declining is recorded too; view holds the caller's screen
    // name unchanged.
    return makeEvent("v1", "shortlist_optin_click", {{"click_type", std::string(rawValue(response))}, {"view", screenName}});
}

TrackingEvent TrackingEvent::newLanguageSuccessfullyAdded() { return makeEvent("v1", "new_language_successfully_added"); }

TrackingEvent TrackingEvent::mainInfoProfileEdited() { return makeEvent("v1", "main_info_profile_edited"); }

TrackingEvent TrackingEvent::resendValidationLink() { return makeEvent("v1", "resend_validation_link"); }

TrackingEvent TrackingEvent::openEmailApp() { return makeEvent("v1", "open_email_app"); }

// The empty data is passed so that the two trailing arguments can be given; the other makeEvent
// calls here leave them out.
TrackingEvent TrackingEvent::selfTaught() { return makeEvent("v1", "self_taught", {}, true, false); }

TrackingEvent TrackingEvent::onboardingChoiceSelected(OnboardingChoice choice) {
    return makeEvent("v1", "onboarding_choice_selected", {{"context", std::string(rawValue(choice))}});
}

TrackingEvent TrackingEvent::tapOnHelpButton(const std::string& source) {
    return makeEvent("v1", "help", {{"screen_source", source}});
}

TrackingEvent TrackingEvent::deleteAccount() { return makeEvent("v1", "delete_account"); }

}  // namespace kestrova
