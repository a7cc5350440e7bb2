/*
 * Defines the event value, the types its factories take and the text form of its enumerations. A
 * caller picks a factory, which turns typed arguments into keyed data and returns a plain value
 * that can be copied, compared and printed. Enumerations become text through rawValue, which looks
 * them up in the TrackingRawValues specialisation for their type; fromRawValue goes the other way
 * over the same table. A new enumeration therefore needs its table before either function can be
 * used with it.
 */
#pragma once
// One analytics event: a named, versioned set of attributes and the two flags that tell the
// payload builder what to add before sending. Built by the static factories below (the wire
// vocabulary of the tracking back end) and handed to AnalyticsType.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "Analytics/ConnectionOptions.h"
#include "Analytics/ContentContext.h"
#include "Analytics/DeviceInfo.h"
#include "Analytics/TrackingValue.h"
#include "platform/coding/RawCase.h"
#include "platform/foundation/UUID.h"

namespace foundation {
// A forward declaration is enough because universalLinkOpened takes the type by reference; code
// that creates one needs the full definition.
class URLComponents;
}

namespace kestrova {

// This is an aggregate that can be filled by position, as applicationBackgrounded does with {"v1",
// "application_backgrounded", "mobile", {}, true, true}. The first three fields are all strings,
// so reordering them would still compile but put the values in the wrong fields.
struct TrackingEvent {
    std::string version;
    std::string name;
    std::string service;
    // describe prints each value through an overload for the type it holds, so a type added to
    // TrackingValue should get its own overload there.
    TrackingData data;
    // Both flags default to true, so an event whose initialiser stops after data asks for both
    // additions.
    bool needContext = true;
    bool needSchoolId = true;

    // "Event: mobile/event_click/v1 Data: [key: value, ...]"
    std::string debugDescription() const;
    // Every field counts, flags included: two events with the same name and data but a different
    // needSchoolId are not equal.
    bool operator==(const TrackingEvent&) const = default;

    // Raw-valued enumerations (rawValue / fromRawValue below).
    enum class EventClickType { registerInternal, registerExternal, subscribeWaitlist, manageSlot, joinEvent, unregister };
    enum class FeedCardType { resume, searchCriteria, notification, shortlistable, notShortlistable, shortlistOptin, jobalert, swipe, orlenna };
    // The case name profile occurs in several of these enumerations. They are scoped, so the names
    // do not clash, but a value of one type cannot be passed where another is expected.
    enum class InnoTestsContext { profile, feed };
    enum class InnoTestsName { orlenna, tavin };
    enum class InnoTestsStatus { test, results };
    enum class UniversalJourneyChoiceSource { onboarding, profile };
    enum class UniversalJourneyChoice { knowYourself, exploreMarket, createOpportunities };
    enum class CompanyPageClickedContext { eventOrganiser, eventAttendingCompany, jobAdHeader, jobAdCompanyLogo, jobAdCompanyPageCta };
    enum class JobDescriptionFoldButtonState { seeMore, seeLess };
    // Taken by the save, unsave and dismiss factories, so that a failed attempt can be told from
    // one that went through.
    enum class JobFeedbackStatus { succeed, failed };
    enum class InfiniteScrollStatus { moreToSee, finished };
    enum class ApplicationType { externalApplication, internalApplication, cvApplication };
    enum class CompanyContentType { activeJobAds, upcomingEvents, articles };
    // There is a third state beside yes and no, so this cannot shrink to a bool like hasAccepted
    // in jobAlertSubscription.
    enum class NotificationApprovalStatus { accepted, refused, pending };
    enum class CvUploadResult { success, failure };
    enum class SearchCriteria { contractType, functionType, location, startDate };
    enum class SearchCriteriaAddedSource { onboarding, feedLocked, profile, saved, deeplink, profileShortlistToggle };
    enum class JobAlertSubscriptionSource { searchCriteria, feedCard };
    enum class ShortListOptinResponse { optin, optout };
    enum class ShortlistAnswerStatus { accepted, rejected };
    enum class OnboardingChoice { search, profileCompletion };

    // The screen a universal link opens; jobAd and event carry the UUID of what they show.
    struct ScreenTarget {
        // These cases have no raw-value table below; their text is obtained through screenName.
        enum class Case {
            jobAd, event, feed, profile, cvUpload, searchCriteria, saved, search, addExperience, events,
            shortlist, orlennaTest, orlenanResults, tavinTest, tavinResults
        };
        // There is no default initialiser, so a ScreenTarget declared without a value would hold
        // an indeterminate case. The factories below set both fields.
        Case kind;
        std::optional<foundation::UUID> id;  // only for jobAd and event

        // jobAd and event require a UUID, which is how the rule on id is kept for these two cases.
        static ScreenTarget jobAd(foundation::UUID id) { return {Case::jobAd, id}; }
        static ScreenTarget event(foundation::UUID id) { return {Case::event, id}; }
        // Meant for the cases that carry no identifier. kind is not checked, so the caller must
        // not pass jobAd or event here: the target would then have an empty id.
        static ScreenTarget plain(Case kind) { return {kind, std::nullopt}; }
        std::string screenName() const;
        // Compares kind and id, so two job ad targets are equal only when their UUIDs are equal
        // too.
        bool operator==(const ScreenTarget&) const = default;
    };

    // The list or screen a job action happened on; fromSwipe matters only for feedbox.
    struct JobScreenContext {
        enum class Case { feedbox, jobAd, search, saved, applied };
        Case kind;
        // Left false by the of factory, so only feedbox can set it to true when the factories are
        // used.
        bool fromSwipe = false;

        static JobScreenContext feedbox(bool fromSwipe) { return {Case::feedbox, fromSwipe}; }
        // of(Case::feedbox) gives the same value as feedbox(false).
        static JobScreenContext of(Case kind) { return {kind, false}; }
        std::string text() const;
        // feedbox(true) differs from feedbox(false), while two saved contexts are equal even if
        // their flags differ. The kinds are compared first, so testing a.kind alone is enough to
        // know that both sides are feedbox.
        friend bool operator==(const JobScreenContext& a, const JobScreenContext& b) {
            return a.kind == b.kind && (a.kind != Case::feedbox || a.fromSwipe == b.fromSwipe);
        }
    };

    // Each field can be missing on its own. isFallback therefore has three states, and code that
    // reads it must not take an unset value for false.
    struct RecoData {
        std::optional<bool> isFallback;
        std::optional<std::string> version;
        std::optional<std::string> testGroup;
    };

    // screenContext has to be supplied, because a default-initialised JobScreenContext leaves its
    // kind unset. The other two fields fall back to false and 0.
    struct JobContext {
        JobScreenContext screenContext;
        bool isEarlyApplicant = false;
        std::int64_t criteriaMatchingCount = 0;
    };

    // Identifies the job in the save, unsave and dismiss events. The last two fields have the same
    // names and defaults as in JobContext, but they are separate copies that the caller must fill.
    struct JobFeedbackData {
        foundation::UUID jobId;
        std::string companyName;
        bool isEarlyApplicant = false;
        std::int64_t criteriaMatchingCount = 0;
    };

    // App, links, feed cards, events and online tests.
    static TrackingEvent appInstalled();
    static TrackingEvent thirdParty(bool isEnabled);
    static TrackingEvent deviceInfo(const DeviceInfo& deviceInfo);
    static TrackingEvent universalLinkOpened(const ScreenTarget& screenTarget, const foundation::URLComponents& urlComponents);
    // Nine optional strings stand in a row before costAmount, so two swapped arguments still
    // compile. Follow the order given here; costAmount is the only number.
    static TrackingEvent acquisitionAttribution(
        const std::optional<std::string>& trackerToken, const std::optional<std::string>& trackerName,
        const std::optional<std::string>& network, const std::optional<std::string>& campaign,
        const std::optional<std::string>& adgroup, const std::optional<std::string>& creative,
        const std::optional<std::string>& clickLabel, const std::optional<std::string>& adid,
        const std::optional<std::string>& costType, std::optional<double> costAmount,
        const std::optional<std::string>& costCurrency);
    static TrackingEvent sharedEvent(const foundation::UUID& id);
    static TrackingEvent eventClick(const foundation::UUID& id, EventClickType type);
    static TrackingEvent feedCard(const std::string& name, FeedCardType type);
    static TrackingEvent feedCardClicked(FeedCardType cardType);
    static TrackingEvent feedCardDisplayed(FeedCardType type);
    static TrackingEvent feedLockedSearchCriteria();
    static TrackingEvent innoTestClicked(InnoTestsContext context, InnoTestsName name, InnoTestsStatus status);
    static TrackingEvent profileTestCardDisplay(InnoTestsName name, InnoTestsStatus status);
    // Takes a list, so several choices can be reported in one event.
    static TrackingEvent universalJourneyChoice(UniversalJourneyChoiceSource source,
                                                const std::vector<UniversalJourneyChoice>& choice);

    // Job ads.
    static TrackingEvent jobClicked(const RecoData& reco, const ContentContext& content, const JobContext& jobContext);
    static TrackingEvent companyPageClicked(CompanyPageClickedContext context, const ContentContext& content);
    static TrackingEvent applyClicked(const RecoData& reco, const ContentContext& content,
                                      const JobScreenContext& jobScreenContext, ApplicationType applicationType);
    static TrackingEvent coverLetterUploadClicked();
    static TrackingEvent pullToRefresh();
    // The three feedback factories take the same status and job data but differ in the rest:
    // saving also takes the screen, RecoData and ContentContext, unsaving takes only the screen,
    // and dismissing takes RecoData and ContentContext without the screen.
    static TrackingEvent jobSaved(JobFeedbackStatus status, const JobFeedbackData& job, const JobScreenContext& screen,
                                  const RecoData& reco, const ContentContext& content);
    static TrackingEvent jobUnsaved(JobFeedbackStatus status, const JobFeedbackData& job, const JobScreenContext& screen);
    static TrackingEvent jobDismissed(JobFeedbackStatus status, const JobFeedbackData& job, const RecoData& reco,
                                      const ContentContext& content);
    static TrackingEvent shareJob(const RecoData& reco, const ContentContext& content);
    static TrackingEvent infiniteScroll(InfiniteScrollStatus status);
    static TrackingEvent contentAdDisplayed(const RecoData& reco, const ContentContext& content, bool isEarlyApplicant,
                                            std::int64_t criteriaMatchingCount);
    static TrackingEvent contactRecruiter(const ContentContext& content);
    static TrackingEvent didClickLinkInDescription(const std::string& scheme, const ContentContext& context);
    static TrackingEvent didClickOnJobDescriptionFoldButton(JobDescriptionFoldButtonState state,
                                                            const ContentContext& content);
    static TrackingEvent didClickOnCompanyContent(CompanyContentType contentType, const ContentContext& context);

    // Life cycle, screens, notifications. A launch URL that carries a sign-in answer is recorded
    // without its query.
    static TrackingEvent applicationOpened(bool fromBackground, const std::optional<ConnectionOptionsType>& options);
    static TrackingEvent applicationBackgrounded();
    // context is a single text stored under its own key, while contentContext brings a whole set
    // of attributes. Either can be given without the other.
    static TrackingEvent screenViewed(const std::string& name, const std::optional<std::string>& context,
                                      const std::optional<ContentContext>& contentContext);
    // The parameters are all strings or optional strings, so the compiler will not catch a wrong
    // order: type comes before id, then source, medium, content and campaign.
    static TrackingEvent notificationOpened(const std::string& type, const std::string& id,
                                            const std::optional<std::string>& utmSource,
                                            const std::optional<std::string>& utmMedium,
                                            const std::optional<std::string>& utmContent,
                                            const std::optional<std::string>& utmCampaign);
    static TrackingEvent notificationApproval(NotificationApprovalStatus status);
    // Search criteria, job alerts, resume and shortlist.
    static TrackingEvent searchCriteriaAdded(SearchCriteria criteria, SearchCriteriaAddedSource source);
    static TrackingEvent emptySavedSearchCriteriaClick();
    static TrackingEvent jobAlertSubscription(bool hasAccepted, JobAlertSubscriptionSource source);
    static TrackingEvent cvUploadButtonClick();
    static TrackingEvent sendCvReminderClick();
    static TrackingEvent cvUploadStatus(CvUploadResult result);
    static TrackingEvent shortlistAnswer(const foundation::UUID& shortlistId, ShortlistAnswerStatus status);
    static TrackingEvent shortlistOptin(ShortListOptinResponse response, const std::string& screenName);
    // Profile, onboarding, account and help.
    static TrackingEvent newLanguageSuccessfullyAdded();
    static TrackingEvent mainInfoProfileEdited();
    static TrackingEvent resendValidationLink();
    static TrackingEvent openEmailApp();
    static TrackingEvent selfTaught();
    static TrackingEvent onboardingChoiceSelected(OnboardingChoice choice);
    static TrackingEvent tapOnHelpButton(const std::string& source);
    static TrackingEvent deleteAccount();
};

// One coding::RawCase table per raw-valued enumeration.
template <class E>
struct TrackingRawValues;

// TrackingRawValues is declared without a general definition, so an enumeration with no
// specialisation has no table, and rawValue does not accept it at compile time. The
// specialisations come after TrackingEvent because they name its nested types.
template <>
struct TrackingRawValues<TrackingEvent::EventClickType> {
    using E = TrackingEvent::EventClickType;
    // A static constexpr member is implicitly inline, so many source files can include this
    // header. The row count is part of the type: a seventh row does not compile until the 6 is
    // raised. The compiler does not compare the table with the enumeration, so a new case needs
    // its row added by hand.
    static constexpr std::array<coding::RawCase<E, std::string_view>, 6> table{{
        {"register_internal", E::registerInternal},
        {"register_external", E::registerExternal},
        {"subscribe_waitlist", E::subscribeWaitlist},
        {"manage_slot", E::manageSlot},
        {"join_event", E::joinEvent},
        {"unregister", E::unregister},
    }};
};
template <>
struct TrackingRawValues<TrackingEvent::FeedCardType> {
    using E = TrackingEvent::FeedCardType;
    // In this and the other tables the raw value is the case name in snake case, which leaves
    // jobalert as one word. The text is written out and not derived, so renaming a case does not
    // change what is recorded.
    static constexpr std::array<coding::RawCase<E, std::string_view>, 9> table{{
        {"resume", E::resume},
        {"search_criteria", E::searchCriteria},
        {"notification", E::notification},
        {"shortlistable", E::shortlistable},
        {"not_shortlistable", E::notShortlistable},
        {"shortlist_optin", E::shortlistOptin},
        {"jobalert", E::jobalert},
        {"swipe", E::swipe},
        {"orlenna", E::orlenna},
    }};
};
template <>
struct TrackingRawValues<TrackingEvent::InnoTestsContext> {
    using E = TrackingEvent::InnoTestsContext;
    static constexpr std::array<coding::RawCase<E, std::string_view>, 2> table{{
        {"profile", E::profile},
        {"feed", E::feed},
    }};
};
template <>
struct TrackingRawValues<TrackingEvent::InnoTestsName> {
    using E = TrackingEvent::InnoTestsName;
    // orlenna is also a raw value in the feed card table. Each lookup reads only the table of its
    // own type, so the two do not interfere.
    static constexpr std::array<coding::RawCase<E, std::string_view>, 2> table{{
        {"orlenna", E::orlenna},
        {"tavin", E::tavin},
    }};
};
template <>
struct TrackingRawValues<TrackingEvent::InnoTestsStatus> {
    using E = TrackingEvent::InnoTestsStatus;
    static constexpr std::array<coding::RawCase<E, std::string_view>, 2> table{{
        {"test", E::test},
        {"results", E::results},
    }};
};
template <>
struct TrackingRawValues<TrackingEvent::UniversalJourneyChoiceSource> {
    using E = TrackingEvent::UniversalJourneyChoiceSource;
    // onboarding and profile also appear in the table for SearchCriteriaAddedSource, so the text
    // alone does not tell which enumeration it came from.
    static constexpr std::array<coding::RawCase<E, std::string_view>, 2> table{{
        {"onboarding", E::onboarding},
        {"profile", E::profile},
    }};
};
template <>
struct TrackingRawValues<TrackingEvent::UniversalJourneyChoice> {
    using E = TrackingEvent::UniversalJourneyChoice;
    static constexpr std::array<coding::RawCase<E, std::string_view>, 3> table{{
        {"know_yourself", E::knowYourself},
        {"explore_market", E::exploreMarket},
        {"create_opportunities", E::createOpportunities},
    }};
};
template <>
struct TrackingRawValues<TrackingEvent::CompanyPageClickedContext> {
    using E = TrackingEvent::CompanyPageClickedContext;
    static constexpr std::array<coding::RawCase<E, std::string_view>, 5> table{{
        {"event_organiser", E::eventOrganiser},
        {"event_attending_company", E::eventAttendingCompany},
        {"job_ad_header", E::jobAdHeader},
        {"job_ad_company_logo", E::jobAdCompanyLogo},
        {"job_ad_company_page_cta", E::jobAdCompanyPageCta},
    }};
};
template <>
struct TrackingRawValues<TrackingEvent::JobDescriptionFoldButtonState> {
    using E = TrackingEvent::JobDescriptionFoldButtonState;
    static constexpr std::array<coding::RawCase<E, std::string_view>, 2> table{{
        {"see_more", E::seeMore},
        {"see_less", E::seeLess},
    }};
};
template <>
struct TrackingRawValues<TrackingEvent::JobFeedbackStatus> {
    using E = TrackingEvent::JobFeedbackStatus;
    // The outcome is spelled succeed and failed here, but success and failure for CvUploadResult.
    // The two sets are not interchangeable, so do not merge them.
    static constexpr std::array<coding::RawCase<E, std::string_view>, 2> table{{
        {"succeed", E::succeed},
        {"failed", E::failed},
    }};
};
template <>
struct TrackingRawValues<TrackingEvent::InfiniteScrollStatus> {
    using E = TrackingEvent::InfiniteScrollStatus;
    static constexpr std::array<coding::RawCase<E, std::string_view>, 2> table{{
        {"more_to_see", E::moreToSee},
        {"finished", E::finished},
    }};
};
template <>
struct TrackingRawValues<TrackingEvent::ApplicationType> {
    using E = TrackingEvent::ApplicationType;
    static constexpr std::array<coding::RawCase<E, std::string_view>, 3> table{{
        {"external_application", E::externalApplication},
        {"internal_application", E::internalApplication},
        {"cv_application", E::cvApplication},
    }};
};
template <>
struct TrackingRawValues<TrackingEvent::CompanyContentType> {
    using E = TrackingEvent::CompanyContentType;
    static constexpr std::array<coding::RawCase<E, std::string_view>, 3> table{{
        {"active_job_ads", E::activeJobAds},
        {"upcoming_events", E::upcomingEvents},
        {"articles", E::articles},
    }};
};
template <>
struct TrackingRawValues<TrackingEvent::NotificationApprovalStatus> {
    using E = TrackingEvent::NotificationApprovalStatus;
    // notificationApproval stores these under status. A negative answer is refused here but
    // rejected in the shortlist answer table.
    static constexpr std::array<coding::RawCase<E, std::string_view>, 3> table{{
        {"accepted", E::accepted},
        {"refused", E::refused},
        {"pending", E::pending},
    }};
};
template <>
struct TrackingRawValues<TrackingEvent::CvUploadResult> {
    using E = TrackingEvent::CvUploadResult;
    // cvUploadStatus stores these under status.
    static constexpr std::array<coding::RawCase<E, std::string_view>, 2> table{{
        {"success", E::success},
        {"failure", E::failure},
    }};
};
template <>
struct TrackingRawValues<TrackingEvent::SearchCriteria> {
    using E = TrackingEvent::SearchCriteria;
    // searchCriteriaAdded stores these under criteria_name; a single event names one criterion.
    static constexpr std::array<coding::RawCase<E, std::string_view>, 4> table{{
        {"contract_type", E::contractType},
        {"function_type", E::functionType},
        {"location", E::location},
        {"start_date", E::startDate},
    }};
};
template <>
struct TrackingRawValues<TrackingEvent::SearchCriteriaAddedSource> {
    using E = TrackingEvent::SearchCriteriaAddedSource;
    // Stored under context by searchCriteriaAdded, next to the criterion: a location added from
    // the locked feed gives criteria_name location and context feed_locked.
    static constexpr std::array<coding::RawCase<E, std::string_view>, 6> table{{
        {"onboarding", E::onboarding},
        {"feed_locked", E::feedLocked},
        {"profile", E::profile},
        {"saved", E::saved},
        {"deeplink", E::deeplink},
        {"profile_shortlist_toggle", E::profileShortlistToggle},
    }};
};
template <>
struct TrackingRawValues<TrackingEvent::JobAlertSubscriptionSource> {
    using E = TrackingEvent::JobAlertSubscriptionSource;
    // jobAlertSubscription stores these under context, with the yes or no answer in a separate
    // key.
    static constexpr std::array<coding::RawCase<E, std::string_view>, 2> table{{
        {"search_criteria", E::searchCriteria},
        {"feed_card", E::feedCard},
    }};
};
template <>
struct TrackingRawValues<TrackingEvent::ShortListOptinResponse> {
    using E = TrackingEvent::ShortListOptinResponse;
    // shortlistOptin stores these under click_type, not under status as shortlistAnswer does with
    // its own enumeration.
    static constexpr std::array<coding::RawCase<E, std::string_view>, 2> table{{
        {"optin", E::optin},
        {"optout", E::optout},
    }};
};
template <>
struct TrackingRawValues<TrackingEvent::ShortlistAnswerStatus> {
    using E = TrackingEvent::ShortlistAnswerStatus;
    // shortlistAnswer stores these under status together with the UUID of the shortlist.
    static constexpr std::array<coding::RawCase<E, std::string_view>, 2> table{{
        {"accepted", E::accepted},
        {"rejected", E::rejected},
    }};
};
template <>
struct TrackingRawValues<TrackingEvent::OnboardingChoice> {
    using E = TrackingEvent::OnboardingChoice;
    // onboardingChoiceSelected stores these under context.
    static constexpr std::array<coding::RawCase<E, std::string_view>, 2> table{{
        {"search", E::search},
        {"profile_completion", E::profileCompletion},
    }};
};

// The constraint takes this template out of overload resolution for a type without a table,
// instead of failing inside the body. The returned view refers to a string literal and stays valid
// after the call; the factories copy it into a std::string because the event data owns its text.
// For example, SearchCriteria::startDate gives start_date.
template <class E>
constexpr std::string_view rawValue(E value) requires requires { TrackingRawValues<E>::table; }
{
    return coding::rawValueOf(TrackingRawValues<E>::table, value);
}

// Exact, case-sensitive match of a raw value.
template <class E>
constexpr std::optional<E> fromRawValue(std::string_view raw) {
    // E cannot be deduced from the text, so the caller must name it: with SearchCriteria,
    // start_date gives startDate. This function has no constraint, so a type without a table fails
    // to compile here in the body.
    return coding::caseForRawValue(TrackingRawValues<E>::table, raw);
}

}  // namespace kestrova
