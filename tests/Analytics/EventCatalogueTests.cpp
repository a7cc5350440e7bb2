// The event vocabulary: names, versions, flags and the data rules that are easy to get wrong.
#include <gtest/gtest.h>

#include "Analytics/TrackingEvent.h"
#include "platform/foundation/URLComponents.h"

namespace kestrova {
namespace {

// Parsed from lower case, while AU, BU and SU below are the upper-case spellings. Expecting those
// in event data therefore checks that identifiers are written in upper case, whatever the case of
// the source text.
const foundation::UUID A = *foundation::UUID::fromString("0c2e9c59-3e7b-4a8e-9b1b-2a4e7e6b1d11");
const foundation::UUID B = *foundation::UUID::fromString("a1b2c3d4-0000-4000-8000-00000000000b");
const foundation::UUID S = *foundation::UUID::fromString("5c6d7e8f-0000-4000-8000-000000000005");
const std::string AU = "0C2E9C59-3E7B-4A8E-9B1B-2A4E7E6B1D11";
const std::string BU = "A1B2C3D4-0000-4000-8000-00000000000B";
const std::string SU = "5C6D7E8F-0000-4000-8000-000000000005";

// Throws when the key is missing or holds another type, so a wrong shape fails the test instead of
// passing as an empty string.
std::string text(const TrackingData& data, const std::string& key) { return std::get<std::string>(data.at(key)); }

// The school S is set throughout; only isPublic changes. Unset gives neither is_public nor
// school_id, false gives both, and true gives is_public alone.
TEST(ContentContextData, PublicFlagDecidesTheSchool) {
    // A company owner without an identifier still reports owner_type, but no owner_id key.
    ContentContext job{ContentContext::Content::jobOffer(A), ContentContext::Owner::company(std::nullopt), S, std::nullopt};
    EXPECT_EQ(job.trackingData(),
              (TrackingData{{"content_id", AU}, {"content_type", std::string("job_offer")}, {"owner_type", std::string("company")}}));
    job.isPublic = false;
    auto data = job.trackingData();
    EXPECT_EQ(std::get<bool>(data.at("is_public")), false);
    EXPECT_EQ(text(data, "school_id"), SU);
    job.isPublic = true;
    data = job.trackingData();
    EXPECT_EQ(std::get<bool>(data.at("is_public")), true);
    EXPECT_EQ(data.count("school_id"), 0u);
    // Parts that are not set add no keys, so a default context yields an empty map.
    EXPECT_TRUE(ContentContext{}.trackingData().empty());
    ContentContext owned{ContentContext::Content::none(), ContentContext::Owner::school(B), std::nullopt, std::nullopt};
    EXPECT_EQ(owned.trackingData(), (TrackingData{{"owner_type", std::string("school")}, {"owner_id", BU}}));
}

TEST(DeviceInfoData, FifteenKeysStyleAndFontSize) {
    DeviceClient device;
    device.identifierForVendor = [] { return A; };
    struct Case {
        // The raw style number: 1 is light, 2 is dark, and other values such as 0 or 7 fall back
        // to "unspecified".
        int style;
        ContentSizeCategory category;
        const char* styleText;
        const char* size;
    };
    // Accessibility sizes lose their prefix in the output: accessibilityMedium is reported as
    // "medium". The 15 keys are present in each case, including those with an unspecified style or
    // size.
    for (const Case c : {Case{1, ContentSizeCategory::accessibilityExtraExtraExtraLarge, "light", "extra_extra_extra_large"},
                         Case{2, ContentSizeCategory::extraLarge, "dark", "extra_large"},
                         Case{0, ContentSizeCategory::accessibilityMedium, "unspecified", "medium"},
                         Case{7, ContentSizeCategory::unspecified, "unspecified", "unspecified"}}) {
        Accessibility settings;
        settings.isBoldTextEnabled = true;
        DeviceInfo info(c.style, c.category, device, settings);
        EXPECT_EQ(info.data.size(), 15u);
        EXPECT_EQ(text(info.data, "interface_style"), c.styleText);
        EXPECT_EQ(text(info.data, "font_size"), c.size);
        EXPECT_EQ(text(info.data, "context_device_id"), AU);
        EXPECT_TRUE(std::get<bool>(info.data.at("bold_text_enabled")));
        // Settings left off are sent as false rather than dropped, which keeps the key count
        // constant.
        EXPECT_FALSE(std::get<bool>(info.data.at("grayscale_enabled")));
    }
    // Parsing accepts the exact lower-case spelling; a different case or an empty string gives no
    // value.
    EXPECT_EQ(DeviceInfo::fontSize("extra_small"), DeviceInfo::FontSize::extraSmall);
    EXPECT_FALSE(DeviceInfo::fontSize("EXTRA_SMALL"));
    EXPECT_FALSE(DeviceInfo::fontSize(""));
}

// Pins the fixed attributes of a sample of events. Arguments are mostly empty because the payloads
// are checked in the tests below.
TEST(TrackingEventCatalogue, NamesVersionsAndFlags) {
    const ContentContext cc{};
    const TrackingEvent::RecoData reco{};
    const TrackingEvent::JobFeedbackData job{A, "Veltrane", true, 3};
    struct Row {
        TrackingEvent event;
        const char* name;
        const char* version;
        // Expected needContext; `school` below is the expected needSchoolId. The two are
        // independent: app_installed needs only the context, content_ad_display only the school,
        // and acquisition_adjust neither.
        bool context;
        bool school;
    };
    const Row rows[] = {
        {TrackingEvent::appInstalled(), "app_installed", "v1", true, false},
        {TrackingEvent::thirdParty(false), "adjust_opt_in", "v1", true, true},
        {TrackingEvent::universalLinkOpened(TrackingEvent::ScreenTarget::plain(TrackingEvent::ScreenTarget::Case::feed), {}),
         "universal_link_opened", "v6", true, false},
        {TrackingEvent::acquisitionAttribution({}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}), "acquisition_adjust", "v1", false, false},
        {TrackingEvent::feedLockedSearchCriteria(), "feed_locked_search_criteria", "v1", true, true},
        {TrackingEvent::companyPageClicked(TrackingEvent::CompanyPageClickedContext::jobAdHeader, cc), "company_page_clicked", "v5", true, true},
        {TrackingEvent::jobUnsaved(TrackingEvent::JobFeedbackStatus::failed, job,
                                   TrackingEvent::JobScreenContext::of(TrackingEvent::JobScreenContext::Case::saved)),
         "job_unsaved", "v2", true, true},
        {TrackingEvent::shareJob(reco, cc), "job_shared", "v2", true, true},
        {TrackingEvent::contentAdDisplayed(reco, cc, false, 0), "content_ad_display", "v2", false, true},
        {TrackingEvent::didClickLinkInDescription("mailto", cc), "link_content_description_clicked", "v1", true, true},
        {TrackingEvent::didClickOnJobDescriptionFoldButton(TrackingEvent::JobDescriptionFoldButtonState::seeMore, cc),
         "job_ad_detail_description_click", "v1", true, true},
        {TrackingEvent::didClickOnCompanyContent(TrackingEvent::CompanyContentType::articles, cc),
         "job_detail_company_content_click", "v1", true, true},
        {TrackingEvent::applicationOpened(false, std::nullopt), "application_opened", "v2", true, true},
        {TrackingEvent::screenViewed("feed", std::nullopt, std::nullopt), "screen_viewed", "v4", true, true},
        {TrackingEvent::notificationOpened("t", "i", {}, {}, {}, {}), "notification_opened", "v4", true, true},
        {TrackingEvent::shortlistOptin(TrackingEvent::ShortListOptinResponse::optout, "feed"), "shortlist_optin_click", "v1", true, true},
        {TrackingEvent::tapOnHelpButton("profile"), "help", "v1", true, true},
        {TrackingEvent::selfTaught(), "self_taught", "v1", true, false},
    };
    for (const auto& row : rows) {
        // No row label here, since a mismatch already prints both names; the later checks add the
        // name to identify the row.
        EXPECT_EQ(row.event.name, row.name);
        EXPECT_EQ(row.event.version, row.version) << row.name;
        EXPECT_EQ(row.event.service, "mobile") << row.name;
        EXPECT_EQ(row.event.needContext, row.context) << row.name;
        EXPECT_EQ(row.event.needSchoolId, row.school) << row.name;
    }
}

TEST(TrackingEventCatalogue, UniversalLinkTakesFirstUtmItemsAndLowerCaseId) {
    // Each query item tests one rule: a repeated name, an empty value, a name in the wrong case
    // and a utm item the event does not carry.
    auto link = foundation::URLComponents::fromString(
        "https://kestrova.test/jobs?utm_source=mail&utm_source=push&utm_medium=&UTM_CAMPAIGN=x&utm_content=c");
    ASSERT_TRUE(link);
    auto event = TrackingEvent::universalLinkOpened(TrackingEvent::ScreenTarget::jobAd(A), *link);
    // The first utm_source wins, so "mail" is kept and "push" ignored. The empty utm_medium stays
    // as an empty string, while UTM_CAMPAIGN and utm_content add nothing. Here content_id is in
    // lower case, unlike the other events, so AU would not match.
    EXPECT_EQ(event.data, (TrackingData{{"context", std::string("job_detail")},
                                        {"utm_source", std::string("mail")},
                                        {"utm_medium", std::string("")},
                                        {"content_id", std::string("0c2e9c59-3e7b-4a8e-9b1b-2a4e7e6b1d11")}}));
    using T = TrackingEvent::ScreenTarget;
    // These screen names cannot be derived from the case names, so renaming a case must leave the
    // reported string as it is.
    EXPECT_EQ(T::plain(T::Case::orlenanResults).screenName(), "orlenna_results");
    EXPECT_EQ(T::plain(T::Case::shortlist).screenName(), "shortlist_detail");
    EXPECT_EQ(T::plain(T::Case::addExperience).screenName(), "experience_form_empty");
}

TEST(TrackingEventCatalogue, AppEventData) {
    EXPECT_EQ(TrackingEvent::thirdParty(false).data,
              (TrackingData{{"opt_in", false}, {"trackee_school_id", std::string("00000000-0000-0000-0000-000000000000")}}));
    // Of the eleven arguments only the tenth is set, and only its key appears. 0.25 has an exact
    // binary form, so comparing for equality is reliable.
    auto cost = TrackingEvent::acquisitionAttribution({}, {}, {}, {}, {}, {}, {}, {}, {}, 0.25, {});
    EXPECT_EQ(cost.data, (TrackingData{{"cost_amount", 0.25}}));
    EXPECT_EQ(text(TrackingEvent::feedCardDisplayed(TrackingEvent::FeedCardType::orlenna).data, "card_type"), "orlenna");
    auto clicked = TrackingEvent::feedCardClicked(TrackingEvent::FeedCardType::notShortlistable);
    EXPECT_EQ(clicked.name, "feed_card_clicked");
    EXPECT_EQ(text(clicked.data, "card_type"), "not_shortlistable");
    // The card type is a single space here, not an empty string or a missing key.
    EXPECT_EQ(text(TrackingEvent::feedLockedSearchCriteria().data, "card_type"), " ");
    using J = TrackingEvent::UniversalJourneyChoice;
    // The choices keep their order and their duplicates: three go in, with exploreMarket twice,
    // and three come out.
    auto journey = TrackingEvent::universalJourneyChoice(TrackingEvent::UniversalJourneyChoiceSource::profile,
                                                         {J::exploreMarket, J::knowYourself, J::exploreMarket});
    const std::vector<std::string> expected{"explore_market", "know_yourself", "explore_market"};
    EXPECT_EQ(std::get<std::vector<std::string>>(journey.data.at("choice")), expected);
    EXPECT_EQ(TrackingEvent::eventClick(A, TrackingEvent::EventClickType::joinEvent).data,
              (TrackingData{{"event_id", AU}, {"context_button", std::string("join_event")}}));
}

TEST(TrackingEventCatalogue, JobEventData) {
    // The content is A while the feedback data below carries B, so a mix-up between content and
    // job_ad_id would show. isPublic is false and a school is set, so this context on its own
    // yields school_id.
    const ContentContext privateJob{ContentContext::Content::jobOffer(A), ContentContext::Owner::company(B), S, false};
    const TrackingEvent::RecoData reco{false, std::nullopt, std::string("g2")};
    const TrackingEvent::JobFeedbackData job{B, "Veltrane", true, 4};
    using SC = TrackingEvent::JobScreenContext;

    // action_type depends on the screen context: feedbox(false) gives "button", feedbox(true)
    // gives "swipe", and a context such as saved leaves the key out.
    auto saved = TrackingEvent::jobSaved(TrackingEvent::JobFeedbackStatus::succeed, job, SC::feedbox(false), reco, privateJob);
    EXPECT_EQ(text(saved.data, "action_type"), "button");
    EXPECT_EQ(text(saved.data, "context"), "feedbox");
    EXPECT_EQ(text(saved.data, "job_ad_id"), BU);
    // A false fallback is still sent, whereas the unset version leaves no key.
    EXPECT_EQ(std::get<bool>(saved.data.at("reco_fallback")), false);
    EXPECT_EQ(saved.data.count("reco_version"), 0u);
    // The count is stored as a 64-bit integer; reading it as another type would throw.
    EXPECT_EQ(std::get<std::int64_t>(saved.data.at("nb_of_criteria_matching")), 4);
    EXPECT_EQ(text(TrackingEvent::jobSaved(TrackingEvent::JobFeedbackStatus::succeed, job, SC::feedbox(true), reco, privateJob)
                       .data, "action_type"), "swipe");
    EXPECT_EQ(TrackingEvent::jobSaved(TrackingEvent::JobFeedbackStatus::succeed, job, SC::of(SC::Case::saved), reco, privateJob)
                  .data.count("action_type"), 0u);

    auto clicked = TrackingEvent::jobClicked(reco, privateJob, {SC::feedbox(true), false, 2});
    EXPECT_EQ(text(clicked.data, "context"), "feedbox");
    // The same feedbox(true) that gives "swipe" on a save adds no action_type to a click.
    EXPECT_EQ(clicked.data.count("action_type"), 0u);

    // Compares the whole map, so the matching count of 4 held in `job` must not leak into this
    // event.
    EXPECT_EQ(TrackingEvent::jobUnsaved(TrackingEvent::JobFeedbackStatus::failed, job, SC::of(SC::Case::applied)).data,
              (TrackingData{{"status", std::string("failed")}, {"job_ad_id", BU},
                            {"company_name", std::string("Veltrane")}, {"context", std::string("applied")}}));
    EXPECT_EQ(TrackingEvent::jobDismissed(TrackingEvent::JobFeedbackStatus::succeed, job, reco, privateJob).data.count("context"), 0u);
    auto company = TrackingEvent::companyPageClicked(TrackingEvent::CompanyPageClickedContext::eventOrganiser, privateJob);
    // The school is dropped here even though privateJob supplies one.
    EXPECT_EQ(company.data.count("school_id"), 0u);
    EXPECT_EQ(text(company.data, "context"), "event_organiser");
    EXPECT_EQ(text(TrackingEvent::applyClicked(reco, privateJob, SC::of(SC::Case::jobAd),
                                               TrackingEvent::ApplicationType::cvApplication).data, "button_type"),
              "cv_application");
    // Equality covers the swipe flag, not just the case.
    EXPECT_TRUE(SC::feedbox(true) == SC::feedbox(true));
    EXPECT_FALSE(SC::feedbox(true) == SC::feedbox(false));
}

TEST(TrackingEventCatalogue, LifecycleAndProfileEventData) {
    const ContentContext shortlist{ContentContext::Content::shortlist(A), ContentContext::Owner::none(), std::nullopt, std::nullopt};
    // An empty context string is kept as a value, unlike std::nullopt below, which leaves only
    // screen_name in the data. The shortlist has no owner, so no owner keys appear.
    auto screen = TrackingEvent::screenViewed("detail", std::string(""), shortlist);
    EXPECT_EQ(screen.data, (TrackingData{{"content_id", AU}, {"content_type", std::string("shortlist")},
                                         {"screen_name", std::string("detail")}, {"context", std::string("")}}));
    EXPECT_EQ(TrackingEvent::screenViewed("feed", std::nullopt, std::nullopt).data.size(), 1u);
    // Only the utm value that was given is sent; the three unset ones leave no keys.
    EXPECT_EQ(TrackingEvent::notificationOpened("alert", "42", std::nullopt, std::string("push"), std::nullopt, std::nullopt).data,
              (TrackingData{{"notification_identifier", std::string("alert")}, {"notification_id", std::string("42")},
                            {"utm_medium", std::string("push")}}));
    EXPECT_EQ(TrackingEvent::jobAlertSubscription(true, TrackingEvent::JobAlertSubscriptionSource::feedCard).data,
              (TrackingData{{"answer", true}, {"context", std::string("feed_card")}}));
    EXPECT_EQ(text(TrackingEvent::shortlistAnswer(A, TrackingEvent::ShortlistAnswerStatus::rejected).data, "shortlist_id"), AU);
    // Passing connection options adds no key: the data still has one entry.
    EXPECT_EQ(TrackingEvent::applicationOpened(true, ConnectionOptionsType{}).data.size(), 1u);
    EXPECT_TRUE(TrackingEvent::deleteAccount().data.empty());
}

TEST(TrackingEventCatalogue, RawValuesMatchExactly) {
    // The raw value has no underscore, so "job_alert" is refused. Matching is also case-sensitive,
    // and an empty string maps to no case.
    EXPECT_EQ(fromRawValue<TrackingEvent::FeedCardType>("jobalert"), TrackingEvent::FeedCardType::jobalert);
    EXPECT_FALSE(fromRawValue<TrackingEvent::FeedCardType>("job_alert"));
    EXPECT_FALSE(fromRawValue<TrackingEvent::SearchCriteria>("Location"));
    EXPECT_FALSE(fromRawValue<TrackingEvent::OnboardingChoice>(""));
    EXPECT_EQ(rawValue(TrackingEvent::SearchCriteriaAddedSource::profileShortlistToggle), "profile_shortlist_toggle");
    EXPECT_EQ(rawValue(TrackingEvent::CompanyPageClickedContext::jobAdCompanyPageCta), "job_ad_company_page_cta");
}

TEST(TrackingEventCatalogue, DebugDescription) {
    auto event = TrackingEvent::eventClick(A, TrackingEvent::EventClickType::manageSlot);
    // rfind with position 0 only matches at the start, which makes this a prefix check. The data
    // after it is searched for one value, so its layout is not fixed by this test.
    EXPECT_EQ(event.debugDescription().rfind("Event: mobile/event_click/v1 Data: ", 0), 0u);
    EXPECT_NE(event.debugDescription().find("manage_slot"), std::string::npos);
}

}  // namespace
}  // namespace kestrova
