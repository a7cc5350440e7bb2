// The experience pieces: the working copy's rules, the month wheels, the row texts, the contract
// type list and the organisation suggestions against the local platform server.
#include <gtest/gtest.h>

#include <thread>

#include "app/profile/experiences/ExperienceContractTypeList.h"
#include "app/profile/experiences/ExperienceDatePickerViewModel.h"
#include "app/profile/experiences/ExperienceItem.h"
#include "app/profile/experiences/ExperienceStore.h"
#include "app/profile/experiences/OrganizationsAutoComplete.h"
#include "clients/Localization/Localization.h"
#include "platform/foundation/Bundle.h"
#include "platform/reactive/PassthroughSubject.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/TimeZone.h"
#include "tests/app/profile/ProfileTestSupport.h"

using foundation::Date;
using kestrova::NewExperience;

namespace {

// Setup and cleanup come from the shared profile test base. What this class adds is the cleanup of
// the time zone and locale overrides that some of the tests set.
class ExperienceModelsTest : public profiletest::ProfileTest {
protected:
    // The overrides are set through static functions, so they outlive the test that set them.
    // Clearing them in the destructor covers a test that an ASSERT ends early as well. Without
    // this, a later test could format its months in New York time.
    ~ExperienceModelsTest() override {
        foundation::TimeZone::setCurrentOverride(std::nullopt);
        foundation::Locale::setCurrentOverride(std::nullopt);
    }
};

// The day is left unset and the calendar is pinned to GMT, so the result is the first instant of
// the month in universal time: utc(2023, 9) equals 1693526400. The optional is dereferenced
// unchecked, so pass only real months.
Date utc(int year, int month) {
    foundation::DateComponents components;
    components.year = year;
    components.month = month;
    return *foundation::Calendar(foundation::Calendar::Identifier::gregorian, foundation::TimeZone::gmt()).date(components);
}

// Everything is filled in except how the role ends: there is neither an end date nor the current
// flag, so this copy yields no body until a test adds one of them. The title is a single space on
// purpose, because the rows below that do get a body show that only an empty title counts as
// missing.
NewExperience filled() {
    NewExperience e;
    e.title = " ";
    e.contractType = kestrova::ContractType{"internship", "Stage"};
    e.organization = kestrova::Organization{"Veltrane", std::nullopt};
    e.location = kestrova::GooglePlaceLocation{"p", std::nullopt, "France", "Lyon", std::nullopt};
    e.setStartDate(utc(2023, 9));
    return e;
}

}  // namespace

TEST_F(ExperienceModelsTest, TheWorkingCopyYieldsABodyOnlyWhenCompleteAndCoherent) {
    // The body and the invalid flag are expected separately because they answer different
    // questions. A copy that merely lacks something has no body yet is not invalid; only an end
    // before the start sets the flag.
    struct Row {
        const char* name;
        std::function<void(NewExperience&)> change;
        bool body;
        bool invalid;
    };
    const std::vector<Row> rows{
        {"no end, not current", [](auto&) {}, false, false},
        {"current role", [](auto& e) { e.setIsCurrentlyWorkingAtThisRole(true); }, true, false},
        {"same month", [](auto& e) { e.setEndDate(utc(2023, 9)); }, true, false},
        {"end before start", [](auto& e) { e.setEndDate(utc(2023, 8)); }, false, true},
        {"end before start, then current", [](auto& e) {
             // The order matters: the August end precedes the September start and is incoherent
             // until the role becomes current, after which it no longer counts.
             e.setEndDate(utc(2023, 8));
             e.setIsCurrentlyWorkingAtThisRole(true);
         }, true, false},
        {"current then off again", [](auto& e) {
             // January 2024 is a valid end for a September 2023 start, so a body would come back
             // if the date survived. None does, which shows that switching to current drops the
             // end date rather than hiding it.
             e.setEndDate(utc(2024, 1));
             e.setIsCurrentlyWorkingAtThisRole(true);
             e.setIsCurrentlyWorkingAtThisRole(false);
         }, false, false},
        {"start moved back before the end", [](auto& e) {
             // The dates are judged as they stand at the end, not when each is set: August is too
             // early for a September start but fine once the start moves to July.
             e.setEndDate(utc(2023, 8));
             e.setStartDate(utc(2023, 7));
         }, true, false},
        {"empty title", [](auto& e) {
             // The role is also made current so that the title is the one thing missing; otherwise
             // the row would pass for lack of an end date.
             e.title.clear();
             e.setIsCurrentlyWorkingAtThisRole(true);
         }, false, false},
        {"no organisation", [](auto& e) {
             e.organization.reset();
             e.setIsCurrentlyWorkingAtThisRole(true);
         }, false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts from a fresh copy, so one row's change can't leak into the next.
        auto e = filled();
        row.change(e);
        EXPECT_EQ(e.upsertExperienceForm().has_value(), row.body);
        EXPECT_EQ(e.invalidExperienceDates(), row.invalid);
    }
    auto current = filled();
    current.setIsCurrentlyWorkingAtThisRole(true);
    const auto body = *current.upsertExperienceForm();
    EXPECT_FALSE(body.experience.id);
    EXPECT_FALSE(body.experience.endTime);
    EXPECT_EQ(body.experience.startTime.date(), utc(2023, 9));
}

TEST_F(ExperienceModelsTest, ARecordLoadsThroughTheSameRules) {
    // No end time in the record is what makes the loaded copy a current role, and that is why a
    // body is available without any edit.
    auto record = profiletest::experience("e1f2a3b4-c5d6-4e7f-8a9b-0c1d2e3f4a09", "Analyste", 1693526400, std::nullopt);
    // The record is given another type to show that the body doesn't carry it over: it goes out as
    // professional experience, while the id is kept.
    record.type = kestrova::Experience::ExperienceType::formation;
    kestrova::ExperienceStore store(record);
    EXPECT_TRUE(store.experience->isCurrentlyWorkingAtThisRole());
    const auto body = store.experience->upsertExperienceForm();
    ASSERT_TRUE(body);
    EXPECT_EQ(body->experience.id, record.id);
    EXPECT_EQ(body->experience.type, kestrova::Experience::ExperienceType::professionalExperience);

    // The end, 1690848000, is the start of August 2023, a month before the start. Such a record
    // still loads with its dates as they are; it is flagged and yields no body until they are
    // corrected.
    auto reversed = profiletest::experience("e1f2a3b4-c5d6-4e7f-8a9b-0c1d2e3f4a0a", "Analyste", 1693526400, 1690848000);
    kestrova::ExperienceStore incoherent(reversed);
    EXPECT_TRUE(incoherent.experience->invalidExperienceDates());
    EXPECT_FALSE(incoherent.experience->upsertExperienceForm());
}

TEST_F(ExperienceModelsTest, TheMonthWheelsSendTheFirstInstantOfTheMonthInUniversalTime) {
    // The clock reads 11 March 2024 and has to be set before the picker is built, because the
    // wheels are laid out around it: from 2024 - 50 = 1974 to 2024 + 10 = 2034.
    env().date = [] { return utc(2024, 3).addingTimeInterval(864000); };
    kestrova::ExperienceDatePickerViewModel fresh(std::nullopt);
    EXPECT_EQ(fresh.years.front(), 1974);
    EXPECT_EQ(fresh.years.back(), 2034);
    // Component 1 is the year wheel and component 0 the month wheel, both counted from zero. Row
    // 50 is 1974 + 50 = 2024, and row 2 is March.
    EXPECT_EQ(fresh.selectedRow(1), 50);
    EXPECT_EQ(fresh.selectedRow(0), 2);
    EXPECT_EQ(fresh.title(50, 1), "2024");

    kestrova::ExperienceDatePickerViewModel september(utc(2019, 9));
    EXPECT_EQ(september.selectedRow(0), 8);
    EXPECT_EQ(september.years[static_cast<std::size_t>(september.selectedRow(1))], 2019);

    // Seventy years back is before the wheel: its first year, not ten years ahead.
    kestrova::ExperienceDatePickerViewModel longAgo(utc(1954, 5));
    // Only the year is clamped to the wheel; the month keeps its own row, 4 for May. At the other
    // end, 2050 lands on the last row, 2034 - 1974 = 60.
    EXPECT_EQ(longAgo.selectedRow(1), 0);
    EXPECT_EQ(longAgo.selectedRow(0), 4);
    kestrova::ExperienceDatePickerViewModel farAhead(utc(2050, 5));
    EXPECT_EQ(farAhead.selectedRow(1), 60);

    std::vector<Date> sent;
    auto watch = fresh.selectedItem.sink([&](Date date) { sent.push_back(date); });
    // Each turn of one wheel sends a whole date, taking the other wheel's row as it stands. Row 47
    // gives 2021 with the initial March, row 5 then gives June 2021, and row 46 gives June 2020.
    // The clock's day, the 11th, never shows up in what is sent.
    fresh.didSelect(47, 1);  // 2021
    fresh.didSelect(5, 0);   // June
    fresh.didSelect(46, 1);  // 2020
    EXPECT_EQ(sent, (std::vector{utc(2021, 3), utc(2021, 6), utc(2020, 6)}));
}

TEST_F(ExperienceModelsTest, ARowShowsItsMonthsAsStoredWestOfUniversalTimeToo) {
    foundation::Locale::setCurrentOverride("en_US");
    // New York is four hours behind universal time in September, so midnight on the 1st is still
    // 20:00 on 31 August there. A zone east of Greenwich would show the right month even with the
    // wrong formatter.
    foundation::TimeZone::setCurrentOverride(*foundation::TimeZone::fromIdentifier("America/New_York"));
    // In the device's zone the first instant of September is still August: what the row would say.
    foundation::DateFormatter deviceZone;
    deviceZone.setLocale(foundation::Locale("en_US"));
    deviceZone.setLocalizedDateFormatFromTemplate("MMMyyyy");
    deviceZone.setTimeZone(foundation::TimeZone::current());
    EXPECT_EQ(deviceZone.string(utc(2021, 9)), "Aug 2021");
    // The two times are the first instants of September 2021 and June 2022 in universal time.
    const auto record = profiletest::experience("e1f2a3b4-c5d6-4e7f-8a9b-0c1d2e3f4a0b", "Analyste", 1630454400, 1654041600);
    const kestrova::ExperienceItemViewModel row(record);
    EXPECT_EQ(row.duration, "Sep 2021 - Jun 2022");
    EXPECT_EQ(row.locations, "Lyon, France");
    EXPECT_EQ(row.contractType, "Stage");
    auto current = record;
    current.endTime.reset();
    // Without a contract type the row's text is absent rather than an empty string.
    current.contractTypeObject.reset();
    const kestrova::ExperienceItemViewModel currentRow(current);
    EXPECT_EQ(currentRow.duration, "Sep 2021 - Today");
    EXPECT_FALSE(currentRow.contractType);
}

// A current experience ends "today" inside the range, where a language that writes its months in
// lower case writes the word so too: "März 2025 - heute", not a sentence's "Heute".
TEST_F(ExperienceModelsTest, ACurrentExperiencesRangeEndsOnTodayWrittenAsInsideASentence) {
    // Language and locale are separate because they feed different parts of the text: the locale
    // writes the month, the localization supplies the word for today.
    struct Case {
        const char* language;
        const char* locale;
        const char* duration;
    };
    const Case cases[] = {
        {"de", "de_DE", "März 2025 - heute"},       {"fr", "fr_FR", "mars 2025 - aujourd'hui"},
        {"es", "es_ES", "mar 2025 - actualidad"}, {"it", "it_IT", "mar 2025 - oggi"},
        {"sv", "sv_SE", "mars 2025 - i dag"},     {"en", "en_US", "Mar 2025 - Today"},
    };
    const auto record = profiletest::experience("e1f2a3b4-c5d6-4e7f-8a9b-0c1d2e3f4a0b", "Analyste", 1740787200, std::nullopt);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        foundation::Locale::setCurrentOverride(c.locale);
        // Both settings must be in place before the row is built, so the row is created anew for
        // each case.
        env().localization =
            std::make_shared<kestrova::Localization>(std::vector<std::string>{c.language}, foundation::Bundle::main());
        EXPECT_EQ(kestrova::ExperienceItemViewModel(record).duration, c.duration);
    }
}

TEST_F(ExperienceModelsTest, ContractTypesLoadWithTheCurrentOneTickedAndATapPublishesIt) {
    signInAs(testsupport::kDemoEmail);
    auto list = std::make_shared<kestrova::ExperienceContractTypeListViewModel>(kestrova::ContractType{"internship", "Internship"});
    ASSERT_EQ(list->state->kind(), kestrova::LoadingState<kestrova::ContractTypeRows>::Case::loading);
    const auto& placeholders = *list->state->loadingValue();
    // The placeholders exist before any load is requested, and their ids must differ so that rows
    // can be told apart.
    ASSERT_EQ(placeholders.size(), 8u);
    EXPECT_NE(placeholders[0]->id, placeholders[1]->id);
    std::vector<kestrova::ContractType> chosen;
    auto watch = list->selectedItem.sink([&](const kestrova::ContractType& type) { chosen.push_back(type); });
    list->loadSubject.send(reactive::Unit{});
    ASSERT_TRUE(waitUntil([&] { return list->state->kind() != kestrova::LoadingState<kestrova::ContractTypeRows>::Case::loading; }));
    const auto rows = *list->state->contentValue();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_TRUE(rows[0]->isSelected.get());
    EXPECT_FALSE(rows[1]->isSelected.get());
    rows[0]->toggleSelection();
    EXPECT_TRUE(chosen.empty()) << "unticking publishes nothing";
    rows[1]->toggleSelection();
    EXPECT_EQ(chosen, (std::vector{kestrova::ContractType{"apprenticeship", "Apprenticeship"}}));

    // Same key, another name: not the current one.
    auto renamed = std::make_shared<kestrova::ExperienceContractTypeListViewModel>(kestrova::ContractType{"internship", "Stage"});
    renamed->loadSubject.send(reactive::Unit{});
    ASSERT_TRUE(waitUntil([&] { return renamed->state->contentValue() != nullptr; }));
    for (const auto& row : *renamed->state->contentValue()) EXPECT_FALSE(row->isSelected.get()) << row->id;
}

TEST_F(ExperienceModelsTest, AFailedContractTypeLoadBuildsItsBannerOnTheMainQueue) {
    // This subject stands in for the service, so the test decides when and on which thread the
    // request fails. The load is sent first, so that the failure reaches a request already under
    // way.
    reactive::PassthroughSubject<kestrova::AvailableSearchCriteria, kestrova::UserProfileServiceError> answer;
    env().services->userProfile.getSearchCriteria = [answer] { return answer.eraseToAnyPublisher(); };
    auto list = std::make_shared<kestrova::ExperienceContractTypeListViewModel>(std::nullopt);
    list->loadSubject.send(reactive::Unit{});
    {
        // While the failure comes in on the network's side, another environment stands (a test
        // ending, a French one here): a banner built there would take its texts from it.
        auto other = env();
        other.localization = std::make_shared<kestrova::Localization>(std::vector<std::string>{"fr"}, foundation::Bundle::main());
        kestrova::AppEnvironment::TestOverride meanwhile(std::move(other));
        std::thread network([answer] {
            answer.send(reactive::Completion<kestrova::UserProfileServiceError>::failure(kestrova::UserProfileServiceError::unknown()));
        });
        // Joining inside the block ensures that the failure is delivered entirely while the French
        // environment stands. The block's end then removes it before the wait below, so an English
        // message can only come from a banner built afterwards.
        network.join();
    }
    ASSERT_TRUE(waitUntil([&] { return list->state->kind() == kestrova::LoadingState<kestrova::ContractTypeRows>::Case::error; }));
    EXPECT_EQ(list->state->errorValue()->message, "Something went wrong. Please try again.")
        << "the banner is made on the main queue, with the environment the screen lives in";
}

TEST_F(ExperienceModelsTest, OrganisationSuggestionsWaitForAPauseAndOfferTheTypedText) {
    signInAs(testsupport::kDemoEmail);
    const std::string suggest = "/v1/companies/suggest";
    kestrova::OrganizationsAutoCompleteViewModel model;
    std::vector<kestrova::Organization> chosen;
    auto watch = model.didChooseOrganization.sink([&](const kestrova::Organization& o) { chosen.push_back(o); });
    auto values = [&] {
        std::vector<std::string> found;
        for (const auto& row : model.searchResult.get()) found.push_back(row.value);
        return found;
    };
    // Half a second is longer than the typing pause, so a request for the empty text would have
    // gone out by now.
    mainQueue.advance(0.5);
    EXPECT_TRUE(model.searchResult.get().empty());
    EXPECT_TRUE(platform.server().requests(suggest).empty()) << "no request for the empty text";

    // The 0.1 step is shorter than the pause and the 0.31 step longer, so "cal" is replaced before
    // it is ever looked up. Advancing the queue only passes the pause; the server's answer still
    // has to be waited for.
    model.searchText.set("cal");
    mainQueue.advance(0.1);
    model.searchText.set("calypso");
    mainQueue.advance(0.31);
    ASSERT_TRUE(waitUntil([&] { return !model.searchResult.get().empty(); }));
    EXPECT_EQ(platform.server().requests(suggest).size(), 1u) << "one request, for the text after the pause";
    EXPECT_EQ(values(), (std::vector<std::string>{"calypso", "Calypso Bank", "Calypso Assurances"}));

    model.searchText.set("calypso bank");
    mainQueue.advance(0.31);
    ASSERT_TRUE(waitUntil([&] { return model.searchResult.get().size() == 1; }));
    EXPECT_EQ(values(), (std::vector<std::string>{"Calypso Bank"})) << "a suggestion of that name (letter case aside) hides the typed row";
    model.searchResult.get()[0].selectionHandler(model.searchResult.get()[0].organization());
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0].name, "Calypso Bank");
    ASSERT_TRUE(chosen[0].logoUri);
    EXPECT_EQ(chosen[0].logoUri->scheme(), "http") << "logos are served on loopback";

    // The extra letter is typed and removed within the pause, so the text that settles equals the
    // last one looked up. The queue is run until idle before counting, so that a late request
    // would not be missed.
    const auto before = platform.server().requests(suggest).size();
    model.searchText.set("calypso bankx");
    mainQueue.advance(0.1);
    model.searchText.set("calypso bank");
    mainQueue.advance(0.31);
    mainQueue.runUntilIdle();
    EXPECT_EQ(platform.server().requests(suggest).size(), before) << "the same text after the pause sends nothing";

    model.searchText.set("My Startup");
    mainQueue.advance(0.31);
    // The wait compares the values, not the number of rows, because the previous result also had
    // exactly one row and would satisfy a size check at once. With no suggestion found, the typed
    // text is the only row, and choosing it gives an organisation without a logo.
    ASSERT_TRUE(waitUntil([&] { return values() == std::vector<std::string>{"My Startup"}; }));
    model.searchResult.get()[0].selectionHandler(model.searchResult.get()[0].organization());
    EXPECT_EQ(chosen.back().name, "My Startup");
    EXPECT_FALSE(chosen.back().logoUri);
}
