/*
 * Checks which of two messages fills an empty saved jobs list, and that it follows the signed-in
 * profile. A test that reads the model's first state must set the session before making the model;
 * later sign-ins reach the same model live. The view gets that model through its environment,
 * reports one screen view named after the variant it first showed, and has a button only when
 * search criteria are missing. A tap on it goes to tracking, then to the router.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "NavigationRouter/NavigationRouter.h"
#include "app/myjobs/EmptySavedJobAdsView.h"
#include "tests/app/myjobs/MyJobsTestSupport.h"

using kestrova::EmptySavedJobAdsViewModel;
using Variant = EmptySavedJobAdsViewModel::State;

namespace {

class EmptySavedJobAdsTest : public myjobstest::SignedInTest {
protected:
    void showEmptyState(const std::shared_ptr<EmptySavedJobAdsViewModel>& model) {
        show(views::Node(kestrova::EmptySavedJobAdsView{}).environmentObject(model));
    }
};

}  // namespace

// One missing criterion out of the four is enough for the variant with the button, while losing
// the resume, the languages and the shortlist opt-in together changes nothing.
TEST_F(EmptySavedJobAdsTest, OnlyTheSearchCriteriaChooseTheVariant) {
    struct Row {
        const char* name;
        std::function<void(kestrova::UserProfile&)> change;
        Variant variant;
    };
    const std::vector<Row> rows = {
        {"complete", [](auto&) {}, Variant::withSearchCriteria},
        {"no start date", [](auto& p) { p.searchCriteria.startAt.reset(); }, Variant::withoutSearchCritera},
        {"no position category", [](auto& p) { p.searchCriteria.positionCategories.clear(); }, Variant::withoutSearchCritera},
        {"no contract type", [](auto& p) { p.searchCriteria.contractTypes.clear(); }, Variant::withoutSearchCritera},
        {"no location", [](auto& p) { p.searchCriteria.locations.clear(); }, Variant::withoutSearchCritera},
        {"no resume, languages or opt-in",
         [](auto& p) {
             p.resume.reset();
             p.languages.clear();
             p.isShortlistOptin = false;
         },
         Variant::withSearchCriteria},
    };
    for (const auto& row : rows) {
        // A fresh student for each row, so that one row's gap does not carry over into the next.
        auto student = completeStudent();
        row.change(student);
        signIn(student);
        // Cleared before the view is shown, so the screen views below are this row's alone;
        // comparing the whole list also shows there was just one.
        tracking->clear();
        auto model = std::make_shared<EmptySavedJobAdsViewModel>();
        // The variant is settled on construction, before the view is shown.
        EXPECT_EQ(model->state, row.variant) << row.name;
        EXPECT_EQ(model->title, "No saved jobs yet");
        showEmptyState(model);
        if (row.variant == Variant::withSearchCriteria) {
            EXPECT_TRUE(driver.findText("Save the job offers you like: you will find them here.")) << row.name;
            EXPECT_FALSE(driver.exists("saved_jobs_view_empty_without_criteria_button_title")) << row.name;
            EXPECT_EQ(screenViews(), std::vector<std::string>{"profile_complete_empty_saved"}) << row.name;
        } else {
            EXPECT_TRUE(driver.findText("Complete your job-search criteria to get offers that suit you, then save the ones you like."))
                << row.name;
            EXPECT_EQ(driver.get("saved_jobs_view_empty_without_criteria_button_title").text(), "Complete my criteria");
            EXPECT_EQ(screenViews(), std::vector<std::string>{"profile_incomplete_empty_saved"}) << row.name;
        }
        EXPECT_TRUE(driver.exists("empty_saved_job_ads_container"));
        EXPECT_TRUE(driver.exists("saved_jobAds_heart"));
    }
}

TEST_F(EmptySavedJobAdsTest, FollowsTheProfileLiveWithoutAnotherScreenView) {
    auto student = completeStudent();
    student.searchCriteria.locations.clear();
    signIn(student);
    auto model = std::make_shared<EmptySavedJobAdsViewModel>();
    showEmptyState(model);
    ASSERT_TRUE(driver.exists("saved_jobs_view_empty_without_criteria_button_title"));

    int changes = 0;
    auto watch = model->objectWillChange.sink([&](reactive::Unit) { ++changes; });
    signIn(student);  // the same profile again
    // Copied from the student without a location, so it now misses contract types as well: more
    // gaps, same variant.
    auto otherGap = student;
    otherGap.resume.reset();
    otherGap.searchCriteria.contractTypes.clear();  // still incomplete
    signIn(otherGap);
    EXPECT_EQ(changes, 0) << "nothing changes while the variant stays";

    signIn(completeStudent());
    // Lets the view redraw with the new variant before it is searched.
    driver.settle();
    EXPECT_EQ(model->state, Variant::withSearchCriteria);
    EXPECT_FALSE(driver.exists("saved_jobs_view_empty_without_criteria_button_title"));
    EXPECT_TRUE(driver.findText("Save the job offers you like: you will find them here."));
    // Still the name from the first showing: the switch to the other variant reports nothing.
    EXPECT_EQ(screenViews(), std::vector<std::string>{"profile_incomplete_empty_saved"});
}

// A missing profile counts as complete criteria, not as missing ones, so the button stays away.
TEST_F(EmptySavedJobAdsTest, WithoutAProfileThePlainMessageShowsWithoutButton) {
    signOut();
    auto model = std::make_shared<EmptySavedJobAdsViewModel>();
    EXPECT_EQ(model->state, Variant::withSearchCriteria);
    EXPECT_EQ(model->message.get(), "Save the job offers you like: you will find them here.");
    EXPECT_FALSE(model->buttonTitle.get());
}

TEST_F(EmptySavedJobAdsTest, TheButtonTracksItsClickThenOpensTheCriteriaFromTheEmptySavedList) {
    auto student = completeStudent();
    student.searchCriteria.startAt.reset();
    signIn(student);
    auto model = std::make_shared<EmptySavedJobAdsViewModel>();
    showEmptyState(model);

    std::vector<std::string> order;
    std::optional<kestrova::NavigationAction> routed;
    // Runs while the route is being sent, so it sees whether the click was tracked by then.
    // Looking at both after the tap could not tell their order.
    auto routes = env().router->action().sink([&](const kestrova::NavigationAction& action) {
        order.push_back(tracking->named("empty_saved_search_criteria_click").empty() ? "navigate first" : "tracked first");
        routed = action;
    });
    driver.tap(driver.get("saved_jobs_view_empty_without_criteria_button_title"));
    ASSERT_TRUE(routed);
    // The single entry also shows that one tap navigates once.
    EXPECT_EQ(order, std::vector<std::string>{"tracked first"});
    EXPECT_EQ(routed->kind(), kestrova::NavigationAction::Kind::searchCriteria);
    EXPECT_EQ(routed->searchCriteriaSource(), kestrova::SearchCriteriaCompletionSource::emptySaved);
}
