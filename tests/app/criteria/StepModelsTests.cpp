// The step models on their own: the start-date months, the job categories' ticks, the contract
// types' catalogue states, and the profile's criteria card.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "UserProfileService/UserProfileService.h"
#include "app/criteria/BeginningDateView.h"
#include "app/criteria/SearchCriteriaCardView.h"
#include "clients/FileClient/FileClient.h"
#include "app/criteria/ContractTypesView.h"
#include "app/criteria/JobCategoryView.h"
#include "app/criteria/JobCategoryViewModel.h"
#include "app/criteria/SearchCriteriaCardViewModel.h"
#include "models/DateHelpers/CalendarHelpers.h"
#include "platform/foundation/TimeZone.h"
#include "platform/lumaform/HostingScreenController.h"
#include "tests/app/criteria/CriteriaTestSupport.h"
#include "tests/support/HeldAnswer.h"

using kestrova::SearchCriteria;
using testsupport::HeldAnswer;

namespace {

// Noon in Paris on 14 December 2026.
const foundation::Date kNow = foundation::Date::fromTimeIntervalSince1970(1797246000);

// The first instant of a month in Paris, as the steps make it.
foundation::Date parisMonthStart(int year, int month) {
    // The hour is left unset, so the result is midnight in Paris, whatever time zone override is
    // in force. The optional from the calendar is dereferenced without a check, so the year and
    // month must form a real date.
    foundation::DateComponents components;
    components.year = year;
    components.month = month;
    components.day = 1;
    return *kestrova::gregorianParis().date(components);
}

// Pins the two things the expected texts depend on, the language and the current date. With the
// clock at 14 December 2026, row 0 of the month picker is December 2026 and row n is n months
// later.
class StepModelsTest : public criteriatest::CriteriaTest {
protected:
    StepModelsTest() {
        foundation::Locale::setCurrentOverride("en_US");
        env().date = [] { return kNow; };
    }
    ~StepModelsTest() override {
        // The overrides are set through static functions and so would outlast this test. Clearing
        // them in the destructor also covers a test that an ASSERT ends early, such as the time
        // zone loop, which has no clean-up of its own.
        foundation::Locale::setCurrentOverride(std::nullopt);
        foundation::TimeZone::setCurrentOverride(std::nullopt);
    }
};

}  // namespace

TEST_F(StepModelsTest, MonthsReadAsTheParisMonthsTheyAreInEveryTimeZone) {
    // One zone is behind Paris and another ahead. The first instant of January 2027 in Paris is
    // 15:00 on 31 December in Los Angeles, 23:00 on 31 December in UTC and 08:00 on 1 January in
    // Tokyo. A name worded in the device's zone would therefore read "December 2026" in two of the
    // three.
    for (const char* zone : {"America/Los_Angeles", "Asia/Tokyo", "UTC"}) {
        SCOPED_TRACE(zone);
        // The override has to be in place before the models are built, because their names and
        // rows are read straight after construction.
        foundation::TimeZone::setCurrentOverride(foundation::TimeZone::fromIdentifier(zone));
        kestrova::BeginningDatePickerViewModel picker(std::nullopt);
        // Fifteen rows run from the current month to the same month a year later and two more: row
        // 0 is December 2026, row 12 is December 2027 and row 14 is February 2028.
        ASSERT_EQ(picker.items.size(), 15u);
        EXPECT_EQ(picker.items[0].first, parisMonthStart(2026, 12));
        EXPECT_EQ(picker.items[0].second, "As soon as possible");
        EXPECT_EQ(picker.items[1].first, parisMonthStart(2027, 1));
        EXPECT_EQ(picker.items[1].second, "January 2027");
        EXPECT_EQ(picker.items[2].second, "February 2027");
        EXPECT_EQ(picker.items[14].second, "February 2028");

        // A stored start in the middle of a later month opens on that month's row and name.
        SearchCriteria criteria;
        // Ten days after 1 March is 11 March, still at midnight in Paris, so the stored instant
        // equals no row's date and has to be brought back to the start of its month.
        criteria.startAt = kestrova::ProtobufTimestamp(parisMonthStart(2027, 3).addingTimeInterval(10 * 86400));
        auto step = kestrova::BeginningDateViewModel::make(criteria, kestrova::SearchCriteriaCompletionSource::profile);
        EXPECT_EQ(step->localizedDate.get(), "March 2027");
        EXPECT_EQ(step->selectedDate.get(), parisMonthStart(2027, 3));
        // Counting from December 2026 as row 0, March 2027 is row 3.
        EXPECT_EQ(step->datePickerViewModel->selectedRow(0), 3);

        // The profile card names the same month.
        kestrova::SearchCriteriaLight light{{{"internship", "internship", "Stage"}}, {{foundation::UUID(), "Audit"}}, {}, parisMonthStart(2027, 2)};
        // The edit callback is null because this test reads the card's texts and never taps its
        // button. The start date is the fourth entry, after contract types, categories and
        // locations, even though the locations are empty here.
        kestrova::SearchCriteriaCardViewModel card(light, nullptr);
        EXPECT_EQ(card.criterias[3].subTitle, "February 2027");
    }
}

// Confirming compares instants, not month names. In each case the step must report that it has
// finished, whether or not a request was sent.
TEST_F(StepModelsTest, TheStartDateIsSavedOnlyWhenItDiffersFromTheStoredInstant) {
    signInAs(criteriatest::kCriteriaEmail);
    struct Row {
        const char* name;
        std::optional<foundation::Date> stored;
        std::optional<int> pickedRow;  // none: the wheel is never opened
        bool saves;
    };
    const auto march = parisMonthStart(2027, 3);
    // A stored 1 March at 01:00 opens on the March row, whose value is 1 March at 00:00. The two
    // differ by an hour, so confirming without a pick still saves. When the stored value is
    // already the first instant, picking row 3 gives the same instant again and nothing is sent.
    const std::vector<Row> rows{
        {"nothing stored, nothing picked", std::nullopt, std::nullopt, false},
        {"first instant of a later month kept", march, std::nullopt, false},
        {"middle of a later month kept", march.addingTimeInterval(3600), std::nullopt, true},
        {"another month picked", march, 1, true},
        {"the stored month picked again", march, 3, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The bodies are counted per row, so requests from the row before must be dropped first.
        // The tracking recorder is not cleared here, which is why its count at the end of the test
        // covers the whole loop.
        platform.server().clearRequestLog();
        SearchCriteria criteria;
        if (row.stored) criteria.startAt = kestrova::ProtobufTimestamp(*row.stored);
        auto step = kestrova::BeginningDateViewModel::make(criteria, kestrova::SearchCriteriaCompletionSource::profile);
        int finished = 0;
        auto watch = step->didUpdateDate.sink([&](reactive::Unit) { ++finished; });
        if (row.pickedRow) step->datePickerViewModel->didSelect(*row.pickedRow, 0);
        step->confirm();
        // Waiting for the completion before counting matters for the rows that send nothing: zero
        // requests means something only once the step has finished.
        ASSERT_TRUE(waitUntil([&] { return finished == 1; }));
        EXPECT_EQ(bodies("SetSearchCriteria").size(), row.saves ? 1u : 0u);
    }

    // A failed save (held, so that its wait shows): the banner, no completion, the button
    // usable again.
    HeldAnswer failedSave(platform.server(), {.path = criteriatest::rpcPath("SetSearchCriteria"), .status = 500});
    // With empty criteria and no pick there is no date yet. The model's own confirm() finishes in
    // that state, as the first row showed, but on the screen the button stays disabled until the
    // wheel has reported a month.
    auto step = kestrova::BeginningDateViewModel::make(SearchCriteria{}, kestrova::SearchCriteriaCompletionSource::profile);
    int finished = 0;
    auto watch = step->didUpdateDate.sink([&](reactive::Unit) { ++finished; });
    show(lumaform::HostingScreenController::make(views::Node(kestrova::BeginningDateViewContainer{}).environmentObject(step)));
    EXPECT_FALSE(driver.get("beginning_date_confirm_button").isEnabled());
    driver.tap(driver.get("beginning_date_month_picker"));  // the wheel reports the current month
    ASSERT_TRUE(driver.get("beginning_date_confirm_button").isEnabled());
    EXPECT_EQ(driver.get("beginning_date_month_picker").value(), "As soon as possible");
    driver.tap(driver.get("beginning_date_confirm_button"));
    // The answer is still held back at this point, so the loading state can be seen. Without the
    // hold, the failure could arrive before these checks ran.
    EXPECT_TRUE(step->isLoading.get());
    EXPECT_FALSE(driver.get("beginning_date_month_picker").isEnabled()) << "the field waits for the save";
    ASSERT_TRUE(failedSave.release());
    ASSERT_TRUE(waitUntil([&] { return !step->isLoading.get(); }));
    // The failure is shown on the screen, above the field.
    EXPECT_TRUE(driver.findText("Something went wrong. Please try again."));
    EXPECT_TRUE(driver.get("beginning_date_month_picker").isEnabled());
    EXPECT_EQ(finished, 0);
    // The two are the rows that saved in the loop above, "middle of a later month kept" and
    // "another month picked". The failed save must not make it three.
    EXPECT_EQ(tracking->named("search_criteria_added").size(), 2u) << "a failed save is not tracked";
}

// Follows one group of two sub-categories through a partial choice, "Select all", a single untick
// and a reload. The step's selectedCategories is what the rows must agree with at each stage.
TEST_F(StepModelsTest, ALaterCatalogueKeepsTheTicksThatWillBeSaved) {
    auto store = std::make_shared<kestrova::criteria::AvailableSearchCriteriaStore>();
    kestrova::AvailableSearchCriteria catalogue;
    const auto audit = *foundation::UUID::fromString("a0000000-0000-4000-8000-000000000021");
    const auto control = *foundation::UUID::fromString("a0000000-0000-4000-8000-000000000022");
    catalogue.positionCategories = {{foundation::UUID(), "Finance", {{audit, "Audit", {}}, {control, "Contrôle de gestion", {}}}}};
    store->state.set(kestrova::criteria::AvailableSearchCriteriaStore::State::success(catalogue));
    SearchCriteria saved;
    // One of the two is stored, so the group starts partly ticked: the count is 1 and the button
    // still offers to select the rest.
    saved.positionCategories = {{control, "Contrôle de gestion"}};
    auto step = kestrova::JobCategoryViewModel::make(store, saved, kestrova::SearchCriteriaCompletionSource::profile);
    auto finance = step->cellViewModels.get()[0];
    EXPECT_EQ(finance->selectedCount(), 1u);
    EXPECT_EQ(finance->buttonTitle.get(), "Select all");
    finance->toggleAll();
    // The order is that of choosing, not that of the catalogue. The stored id stays first and the
    // added one follows, although "Audit" is listed before it.
    EXPECT_EQ(step->selectedCategories.get(), (std::vector{control, audit})) << "only the missing id is added";
    EXPECT_EQ(finance->buttonTitle.get(), "Deselect all");
    // Index 1 is the stored sub-category. Unticking it leaves a choice that differs from the saved
    // criteria, which is what the reload below needs to tell the two apart.
    finance->cellViewModels.get()[1]->toggle();
    EXPECT_EQ(step->selectedCategories.get(), (std::vector{audit}));
    EXPECT_EQ(finance->buttonTitle.get(), "Select all");

    // The catalogue arrives again (a reload): the rows show the choice that a confirmation saves.
    store->state.set(kestrova::criteria::AvailableSearchCriteriaStore::State::success(catalogue));
    // The row is read from the step again, because the pointer taken before the reload may belong
    // to a row that is no longer shown. The ticks must match the current choice (first on, second
    // off) and not the saved criteria, which would give the reverse.
    finance = step->cellViewModels.get()[0];
    EXPECT_TRUE(finance->cellViewModels.get()[0]->isSelected.get());
    EXPECT_FALSE(finance->cellViewModels.get()[1]->isSelected.get());
    EXPECT_EQ(finance->selectedCount(), 1u);
}

// A category the catalogue gives no sub-categories is chosen as itself on its row, where a sheet
// would have nothing to offer and the student could not go on.
TEST_F(StepModelsTest, ACategoryWithoutSubCategoriesIsChosenOnItsRow) {
    signInAs(criteriatest::kCriteriaEmail);
    auto store = std::make_shared<kestrova::criteria::AvailableSearchCriteriaStore>();
    kestrova::AvailableSearchCriteria catalogue;
    const auto audit = *foundation::UUID::fromString("a0000000-0000-4000-8000-000000000021");
    const auto data = *foundation::UUID::fromString("a0000000-0000-4000-8000-000000000003");
    // "Finance" has a sub-category and "Data & Informatique" has none, so both kinds of row are
    // side by side. The second one's own id is what gets selected.
    catalogue.positionCategories = {{foundation::UUID(), "Finance", {{audit, "Audit", {}}}}, {data, "Data & Informatique", {}}};
    store->state.set(kestrova::criteria::AvailableSearchCriteriaStore::State::success(catalogue));
    auto step = kestrova::JobCategoryViewModel::make(store, SearchCriteria{}, kestrova::SearchCriteriaCompletionSource::profile);
    int finished = 0;
    auto watch = step->didFinish.sink([&](reactive::Unit) { ++finished; });
    show(lumaform::HostingScreenController::make(views::Node(kestrova::JobCategoryViewContainer{}).environmentObject(step)));
    EXPECT_FALSE(driver.get("job_category_next_step_button_title").isEnabled());

    driver.tap(driver.get("Data & Informatique"));
    EXPECT_FALSE(driver.exists("bottom_sheet_done_button")) << "no sheet opens";
    EXPECT_EQ(step->selectedCategories.get(), std::vector{data});
    EXPECT_TRUE(driver.get("job_category_next_step_button_title").isEnabled());
    driver.tap(driver.get("Data & Informatique"));
    EXPECT_TRUE(step->selectedCategories->empty()) << "a second tap takes it back";
    EXPECT_FALSE(driver.get("job_category_next_step_button_title").isEnabled());

    // Chosen again, it is saved as itself, and a later catalogue shows it chosen.
    driver.tap(driver.get("Data & Informatique"));
    driver.tap(driver.get("job_category_next_step_button_title"));
    ASSERT_TRUE(waitUntil([&] { return finished == 1; }));
    // The id was parsed from lower-case text but is sent in upper case, so the comparison has to
    // use the upper-case form.
    EXPECT_EQ(bodies("SetSearchCriteria").back()["position_categories"], nlohmann::json::array({"A0000000-0000-4000-8000-000000000003"}));
    store->state.set(kestrova::criteria::AvailableSearchCriteriaStore::State::success(catalogue));
    EXPECT_EQ(step->cellViewModels.get()[1]->selectedCount(), 1u);
    // The other group must stay at zero: an id chosen on a row of its own may not be counted under
    // a neighbour.
    EXPECT_EQ(step->cellViewModels.get()[0]->selectedCount(), 0u);
}

TEST_F(StepModelsTest, TheContractTypesFollowTheSharedCatalogue) {
    signInAs(criteriatest::kCriteriaEmail);
    // No catalogue kept from an earlier load: this step asks the server.
    testsupport::awaitOnMainQueue(kestrova::FileClient::live().delete_(kestrova::UserProfileService::searchCriteriaCacheFilename), mainQueue);
    // The store starts empty and the first catalogue request fails, which leads to the error state
    // with its reload button.
    platform.server().injectFault({.path = criteriatest::rpcPath("GetAvailableSearchCriteria"), .status = 500});
    auto store = std::make_shared<kestrova::criteria::AvailableSearchCriteriaStore>();
    SearchCriteria saved;
    // This key is not in the server's catalogue. It stands for a choice stored earlier, and the
    // end of the test checks that saving does not lose it.
    saved.contractTypes = {{"gone", "gone", "Ancien contrat"}};
    auto step = kestrova::ContractTypesViewModel::make(store, saved, kestrova::SearchCriteriaCompletionSource::profile);
    // Checked before any view exists, so it is the model's construction that starts the load and
    // not the screen's appearance.
    EXPECT_TRUE(step->isLoadingAvailableSearchCriteria.get()) << "the step asked for the catalogue itself";
    show(lumaform::HostingScreenController::make(views::Node(kestrova::ContractTypesViewContainer{}).environmentObject(step)));
    ASSERT_TRUE(waitUntil([&] { return driver.exists("reload_button_title"); }))
        << static_cast<int>(store->state->kind()) << " " << answered("GetAvailableSearchCriteria") << "\n" << driver.screenText();
    EXPECT_TRUE(driver.exists("error_alert_banner"));
    EXPECT_FALSE(driver.exists("contract_type_item"));
    // A stored contract type is not enough to go on: without a catalogue the button stays
    // disabled.
    EXPECT_FALSE(driver.get("next_step_button_title").isEnabled());

    // The reload: the placeholders under the shimmer until the (held back) answer.
    HeldAnswer catalogue(platform.server(), {.path = criteriatest::rpcPath("GetAvailableSearchCriteria")});
    driver.tap(driver.get("reload_button_title"));
    const auto placeholder = driver.findText("Werkstudent [DE]");
    ASSERT_TRUE(placeholder.has_value());
    EXPECT_TRUE(placeholder->isRedacted());
    EXPECT_FALSE(driver.exists("error_alert_banner"));
    ASSERT_TRUE(catalogue.release());
    ASSERT_TRUE(waitUntil([&] { return driver.exists("contract_type_item"); }));
    EXPECT_FALSE(driver.exists("error_alert_banner"));
    // Two answers are the failed first load and the one reload. A third would mean that showing
    // the screen or tapping once had asked again.
    EXPECT_EQ(answered("GetAvailableSearchCriteria"), 2u);

    // A saved key the server no longer offers has no row but is sent again.
    driver.tap(driver.get("Apprenticeship"));
    driver.tap(driver.get("next_step_button_title"));
    ASSERT_TRUE(waitUntil([&] { return answered("SetSearchCriteria") == 1; }));
    // The stored key comes first and the newly ticked one is appended after it.
    EXPECT_EQ(bodies("SetSearchCriteria")[0]["contract_types"], nlohmann::json::array({"gone", "apprenticeship"}));
}

TEST_F(StepModelsTest, TheCriteriaCardSummarisesCompleteCriteriaOnly) {
    SearchCriteria criteria;
    criteria.contractTypes = {{"internship", "internship", "Stage"}, {"apprenticeship", "apprenticeship", "Alternance"}};
    criteria.positionCategories = {{foundation::UUID(), "Audit"}};
    // The three places have less and less detail. The first has a city, the second a region
    // without a city and the third a country alone, which become "Lyon, France", "Bretagne,
    // France" and "Belgique" on the card.
    criteria.locations = {{"a", std::string("Auvergne-Rhône-Alpes"), "France", std::string("Lyon"), std::string("Rhône")},
                          {"b", std::string("Bretagne"), "France", std::nullopt, std::nullopt},
                          {"c", std::nullopt, "Belgique", std::nullopt, std::nullopt}};
    criteria.startAt = kestrova::ProtobufTimestamp(parisMonthStart(2026, 12));
    // Each pass removes one of the four parts from a fresh copy. The short form must be refused
    // each time, so a card cannot be built with a blank line.
    for (auto missing : {0, 1, 2, 3}) {
        auto partial = criteria;
        if (missing == 0) partial.contractTypes.clear();
        if (missing == 1) partial.positionCategories.clear();
        if (missing == 2) partial.locations.clear();
        if (missing == 3) partial.startAt.reset();
        EXPECT_FALSE(kestrova::SearchCriteriaLight::make(partial).has_value()) << missing;
    }
    int edits = 0;
    // make() returns an optional, and dereferencing it is right here because all four parts are
    // filled in.
    auto card = std::make_shared<kestrova::SearchCriteriaCardViewModel>(*kestrova::SearchCriteriaLight::make(criteria), [&] { ++edits; });
    EXPECT_EQ(card->cardTitle, "Job criteria");
    const std::vector<kestrova::SearchCriteriaCardViewModel::Criteria> expected{
        {"Contract type", "Stage | Alternance"},
        {"Job categories", "Audit"},
        {"Locations", "Lyon, France | Bretagne, France | Belgique"},
        {"Start date", "As soon as possible"},  // the current month has begun
    };
    EXPECT_EQ(card->criterias, expected);
    show(views::UIHostingController::make(views::Node(kestrova::SearchCriteriaCardView{card})));
    driver.tap(driver.get("update_jobcriteria_edit_button_title"));
    driver.tap(driver.get("update_jobcriteria_edit_button_title"));
    // Two taps give two calls: the card neither disables its button nor swallows a repeated tap.
    EXPECT_EQ(edits, 2);
}
