#include <gtest/gtest.h>

#include "NavigationRouter/NavigationAction.h"
#include "tests/NavigationRouter/RouterTestSupport.h"

namespace {

using namespace kestrova;
using routertest::url;
using routertest::uuid;
using Target = TrackingEvent::ScreenTarget;

const auto kId = uuid("3F9A6C0E-1B7D-4A2F-8E5C-9B0D6A1F3E7C");

Event sampleEvent(foundation::UUID id) {
    const ProtobufTimestamp when(foundation::Date::fromTimeIntervalSinceReferenceDate(800000000));
    const auto organizer = Event::Organizer::Mock::build(foundation::UUID::random(), "Ferrovia", std::nullopt,
                                                         std::nullopt, Event::OrganizerType::company);
    return Event::Mock::build(id, "Afterwork", "Networking", std::nullopt, when, when, Event::LocationType::online,
                              std::nullopt, std::nullopt, std::nullopt, Event::SubscriptionStatus::waiting, std::nullopt,
                              false, {}, 0, std::nullopt, std::nullopt, std::nullopt, false,
                              Event::SubscriptionType::none, std::nullopt, false, url("https://www.kestrova.com/e/1"), 0,
                              false, false, false, Event::RegistrationStatus::closed, std::nullopt, organizer, false,
                              false);
}

TEST(NavigationAction, EqualityComparesCaseAndEveryPayloadMember) {
    const auto byId = NavigationAction::shortlist(ShortlistRoutingData::id(kId, std::nullopt), std::nullopt);
    EXPECT_EQ(byId, NavigationAction::shortlist(ShortlistRoutingData::id(kId, std::nullopt), std::nullopt));
    EXPECT_NE(byId, NavigationAction::shortlist(ShortlistRoutingData::id(kId, std::nullopt), ShortlistAction::accept));
    EXPECT_NE(byId, NavigationAction::shortlist(ShortlistRoutingData::id(kId, url("https://www.kestrova.com/s")),
                                                std::nullopt));

    const Event event = sampleEvent(kId);
    EXPECT_NE(NavigationAction::event(EventRoutingData::id(kId)), NavigationAction::event(EventRoutingData::object(event)));
    EXPECT_EQ(NavigationAction::event(EventRoutingData::object(event)),
              NavigationAction::event(EventRoutingData::object(event)));
    EXPECT_NE(NavigationAction::openWebBrowser(url("https://a.test/x")),
              NavigationAction::internalWebBorwser(url("https://a.test/x")));
    EXPECT_NE(NavigationAction::innoTests(InnoTest::tavin(InnoTest::Destination::test), true),
              NavigationAction::innoTests(InnoTest::tavin(InnoTest::Destination::test), false));
}

TEST(NavigationAction, ScreenTargets) {
    const Event event = sampleEvent(kId);
    struct Row {
        NavigationAction action;
        std::optional<Target> target;
    };
    const std::vector<Row> rows = {
        {NavigationAction::oauth(url("kestrova://connect_signin?code=1")), std::nullopt},
        {NavigationAction::openWebBrowser(url("https://a.test")), std::nullopt},
        {NavigationAction::internalWebBorwser(url("https://a.test")), std::nullopt},
        {NavigationAction::jobAd(kId), Target::jobAd(kId)},
        {NavigationAction::searchCriteria(SearchCriteriaCompletionSource::optinShortlist),
         Target::plain(Target::Case::searchCriteria)},
        {NavigationAction::event(EventRoutingData::id(kId)), Target::event(kId)},
        {NavigationAction::event(EventRoutingData::object(event)), Target::event(kId)},
        {NavigationAction::shortlist(ShortlistRoutingData::id(kId, std::nullopt), ShortlistAction::refuse),
         Target::plain(Target::Case::shortlist)},
        {NavigationAction::innoTests(InnoTest::orlenna(InnoTest::Destination::test), true),
         Target::plain(Target::Case::orlennaTest)},
        {NavigationAction::innoTests(InnoTest::orlenna(InnoTest::Destination::result), true),
         Target::plain(Target::Case::orlenanResults)},
        {NavigationAction::innoTests(InnoTest::tavin(InnoTest::Destination::test), true),
         Target::plain(Target::Case::tavinTest)},
        {NavigationAction::innoTests(InnoTest::tavin(InnoTest::Destination::result), false),
         Target::plain(Target::Case::tavinResults)},
        {NavigationAction::resume(), Target::plain(Target::Case::cvUpload)},
        {NavigationAction::profile(), Target::plain(Target::Case::profile)},
        {NavigationAction::feed(), Target::plain(Target::Case::feed)},
        {NavigationAction::saved(), Target::plain(Target::Case::saved)},
        {NavigationAction::search(), Target::plain(Target::Case::search)},
        {NavigationAction::addExperience(), Target::plain(Target::Case::addExperience)},
        {NavigationAction::events(), Target::plain(Target::Case::events)},
    };
    for (const auto& row : rows) EXPECT_EQ(row.action.screenTarget(), row.target) << row.action.description();
}

TEST(NavigationAction, CriteriaSourcesGiveTheirTrackingValues) {
    using S = SearchCriteriaCompletionSource;
    using T = TrackingEvent::SearchCriteriaAddedSource;
    const std::vector<std::tuple<S, T, std::string>> rows = {
        {S::onboarding, T::onboarding, "onboarding"},
        {S::feedLocked, T::feedLocked, "feed_locked"},
        {S::emptySaved, T::saved, "saved"},
        {S::deeplink, T::deeplink, "deeplink"},
        {S::profile, T::profile, "profile_search_criteria"},
        {S::optinShortlist, T::profileShortlistToggle, "profile_shortlist_toggle"},
    };
    for (const auto& [source, tracking, context] : rows) {
        EXPECT_EQ(searchCriteriaTrackingSource(source), tracking);
        EXPECT_EQ(onboardingShortlistTrackingContext(source), context);
    }
}

TEST(NavigationAction, DescriptionNamesTheCaseAndItsPayload) {
    EXPECT_EQ(NavigationAction::jobAd(kId).description(), "jobAd(id: 3F9A6C0E-1B7D-4A2F-8E5C-9B0D6A1F3E7C)");
    EXPECT_EQ(NavigationAction::saved().description(), "saved");
    EXPECT_EQ(NavigationAction::searchCriteria(SearchCriteriaCompletionSource::feedLocked).description(),
              "searchCriteria(feedLocked)");
}

}  // namespace
