// The pickers of the sign-up form and the tutorial before it: the course search (throttle, marks,
// single and multiple choice), the study level list (placeholders, mark, failure and reload), the
// graduation-year wheel's years, and the tutorial's pages.
#include <gtest/gtest.h>

#include "AccountService/AccountService.h"
#include "UserProfileService/UserProfileService.h"
#include "app/core/AppEnvironment.h"
#include "app/onboarding/CourseSearchViewModel.h"
#include "app/onboarding/SignupTutorialViewModel.h"
#include "app/onboarding/SchoolSearchViewModel.h"
#include "app/onboarding/StudyLevelPickerViewModel.h"
#include "app/profile/ProfileHub.h"
#include "app/shell/ProfileWiring.h"
#include "platform/dispatch/TestScheduler.h"
#include "platform/reactive/Fail.h"
#include "platform/reactive/Just.h"
#include "services/Services/Services.h"
#include "tests/app/onboarding/SignupTestSupport.h"
#include "tests/support/AnalyticsRecorder.h"
#include "tests/support/AppEnvironmentFixture.h"

namespace {

using kestrova::Course;

// Equal numbers give equal courses, so tests can build one again instead of keeping it. The id
// ends in 10 + n, for instance 11 for course 1; n must stay between 0 and 89 to keep two digits
// there, or the text is no longer a UUID.
Course course(int n) {
    return Course{*foundation::UUID::fromString("c1a0e6d2-7b45-4f19-8d3e-5a6b7c8d9e" + std::to_string(10 + n)), "Course " + std::to_string(n)};
}

// Runs the pickers on a scheduler that moves only when a test advances it, so delays and
// deliveries happen at chosen points. The course service is a stub that gives the same three
// courses for whatever search and records what it was asked. Tests read those records, the rows'
// marks and the published choices.
class SignupPickersTest : public testsupport::AppEnvironmentTest {
protected:
    SignupPickersTest() {
        env().analytics = tracking;
        env().scheduler = dispatch::AnyScheduler(scheduler);
        env().services->account.getCourses = [this](const foundation::UUID& school, const std::optional<std::string>& name)
            -> reactive::AnyPublisher<kestrova::GetCoursesResponse, kestrova::AccountServiceError> {
            // An absent name is recorded as a word, so it can be told from an empty text. The
            // model sends the empty text when it opens.
            queries.push_back(name.value_or("(none)"));
            schools.push_back(school);
            return reactive::Just(kestrova::GetCoursesResponse{std::nullopt, {course(1), course(2), course(3)}})
                .setFailureType<kestrova::AccountServiceError>();
        };
    }
    // One flag per row, in the order shown. With the stub's three courses, a list of false, true,
    // false means that Course 2 is marked.
    std::vector<bool> marks(const kestrova::CourseSearchViewModel& model) const {
        std::vector<bool> list;
        for (const auto& row : model.searchResult.get()) list.push_back(row.isSelected);
        return list;
    }

    std::shared_ptr<testsupport::AnalyticsRecorder> tracking = std::make_shared<testsupport::AnalyticsRecorder>();
    std::shared_ptr<dispatch::TestScheduler> scheduler = std::make_shared<dispatch::TestScheduler>();
    std::vector<std::string> queries;
    std::vector<foundation::UUID> schools;
    // One entry per publication, so a test can check how often a choice was sent as well as what
    // it held.
    std::vector<std::vector<Course>> published;
    reactive::SubscriptionBag subscriptions;
};

TEST_F(SignupPickersTest, SeveralCoursesAreMarkedThenValidatedInTheOrderOfTheTaps) {
    const auto school = signuptest::school("Centre", {.intranet = true, .hasCourses = true, .allowMultipleCurriculums = true});
    kestrova::CourseSearchViewModel model(school, {course(2)});
    model.didSelectCourses.sink([this](const std::vector<Course>& courses) { published.push_back(courses); }).store(subscriptions);
    // Nothing is delivered until the scheduler moves, so the opening query and its rows need this
    // step.
    scheduler->advance();
    ASSERT_EQ(queries, std::vector<std::string>{""}) << "the sheet opens on the school's first courses";
    EXPECT_EQ(schools[0], school.uuid);
    EXPECT_EQ(marks(model), (std::vector<bool>{false, true, false})) << "a course chosen before shows marked";
    // A course marked from an earlier choice isn't enough to enable the button; it takes a tap in
    // this sheet.
    EXPECT_FALSE(model.validateButtonIsEnabled.get()) << "until the first tap";

    model.toggleCourse(course(3));
    model.toggleCourse(course(1));
    EXPECT_TRUE(model.validateButtonIsEnabled.get());
    EXPECT_TRUE(published.empty());
    model.validate();
    ASSERT_EQ(published.size(), 1u);
    // The course chosen before comes first, then the taps in their order: 2, 3, 1. The order of
    // the list on screen, 1, 2, 3, plays no part.
    EXPECT_EQ(published[0], (std::vector<Course>{course(2), course(3), course(1)}));

    // The three courses are marked at this point, so toggling each one empties the choice. The
    // button goes off, and validate() called directly still publishes nothing.
    for (int n : {1, 2, 3}) model.toggleCourse(course(n));
    EXPECT_FALSE(model.validateButtonIsEnabled.get());
    model.validate();
    EXPECT_EQ(published.size(), 1u) << "nothing chosen, nothing published";

    // Typing, then back to the earlier text within one interval: no new query.
    model.searchText.set("bio");
    // Shorter than the search's waiting time, so the first text is replaced before it is sent.
    // When the wait ends the text is empty again, the same as the last query, and it is dropped as
    // a repeat.
    scheduler->advance(0.1);
    model.searchText.set("");
    scheduler->advance(0.3);
    EXPECT_EQ(queries.size(), 1u);
    model.searchText.set("phys");
    // Long enough for the wait to end, and this text differs from the last one searched, so a
    // query goes out.
    scheduler->advance(0.3);
    EXPECT_EQ(queries.back(), "phys");
}

TEST_F(SignupPickersTest, OneCourseEndsTheChoiceAtOnceAndAMarkedOneIsOnlyUnmarked) {
    kestrova::CourseSearchViewModel model(signuptest::school("Centre", {.intranet = true, .hasCourses = true}), {course(1)});
    model.didSelectCourses.sink([this](const std::vector<Course>& courses) { published.push_back(courses); }).store(subscriptions);
    scheduler->advance();
    // Where a single course is allowed, a tap on the marked one clears it and keeps the sheet
    // waiting, as an empty choice isn't published.
    model.toggleCourse(course(1));
    EXPECT_TRUE(published.empty()) << "unmarking publishes nothing";
    // Published by the tap itself, without validate(). The list holds the new course alone, and
    // the button stays disabled since it has no part in a single choice.
    model.toggleCourse(course(2));
    ASSERT_EQ(published.size(), 1u);
    EXPECT_EQ(published[0], std::vector<Course>{course(2)});
    EXPECT_FALSE(model.validateButtonIsEnabled.get());
}

TEST_F(SignupPickersTest, TheStudyLevelsLoadWithPlaceholdersMarkTheChosenOneAndReloadAfterAFailure) {
    const auto lyon = *foundation::UUID::fromString("3b9f6a1e-52c4-4d0b-8a7e-1f2c3d4e5a01");
    const kestrova::StudyLevel master{*foundation::UUID::fromString("5a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c04"), "Master 1", "BAC_PLUS_4"};
    std::vector<std::pair<std::string, foundation::UUID>> requests;
    // Read by the stub at each call, so changing it between two reloads turns the same request
    // from a failure into a success.
    bool fail = true;
    env().services->userProfile.listAvailableStudyLevels = [&](const std::string& code, const foundation::UUID& school)
        -> reactive::AnyPublisher<std::vector<kestrova::StudyLevel>, kestrova::UserProfileServiceError> {
        // Recorded before the outcome is decided, so the failed request counts as well, and the
        // two can be compared for the same country and school.
        requests.emplace_back(code, school);
        if (fail) return reactive::Fail<std::vector<kestrova::StudyLevel>, kestrova::UserProfileServiceError>(kestrova::UserProfileServiceError::unknown());
        // The first level gets a random id and the second is the very one the picker was opened
        // with, so exactly one row has to be marked.
        return reactive::Just(std::vector<kestrova::StudyLevel>{{foundation::UUID::random(), "Licence 3", std::nullopt}, master})
            .setFailureType<kestrova::UserProfileServiceError>();
    };
    using Case = kestrova::LoadingState<kestrova::StudyLevelPickerViewModel::Rows>::Case;
    kestrova::StudyLevelPickerViewModel model(kestrova::StudyCountry{"FR", "France", false}, lyon, master);
    ASSERT_EQ(model.state->kind(), Case::loading);
    // The loading state already carries eight rows, which gives the list something to show before
    // an answer comes.
    EXPECT_EQ(model.state->loadingValue()->size(), 8u);
    EXPECT_TRUE(requests.empty()) << "nothing asked before the sheet shows";

    model.reload();
    scheduler->advance();
    EXPECT_EQ(model.state->kind(), Case::error);
    EXPECT_EQ(model.state->errorValue()->message, "Something went wrong. Please try again.");

    fail = false;
    model.reload();
    // The state leaves the error as soon as reload() is called, and the content comes when the
    // scheduler moves. Without that change the old error would stay up during the new attempt.
    EXPECT_EQ(model.state->kind(), Case::loading);
    scheduler->advance();
    ASSERT_EQ(model.state->kind(), Case::content);
    const auto& rows = *model.state->contentValue();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_FALSE(rows[0].isSelected);
    EXPECT_TRUE(rows[1].isSelected);
    EXPECT_EQ(requests, (std::vector<std::pair<std::string, foundation::UUID>>{{"FR", lyon}, {"FR", lyon}}));

    std::vector<std::string> chosen;
    model.selectedStudyLevel.sink([&](const kestrova::StudyLevel& level) { chosen.push_back(level.name); }).store(subscriptions);
    model.selectedStudyLevelSubject.send(master);
    model.selectedStudyLevelSubject.send(master);
    // Sending the same level twice gives two values, so a tap on the level already chosen is still
    // heard.
    EXPECT_EQ(chosen, (std::vector<std::string>{"Master 1", "Master 1"}));
}

TEST_F(SignupPickersTest, TheTutorialTracksEveryPageAndBothButtonsLeaveIt) {
    kestrova::SignupTutorialViewModel model;
    EXPECT_TRUE(tracking->events().empty()) << "making it tracks nothing";
    ASSERT_EQ(model.pageViewModels.size(), 4u);
    EXPECT_EQ(model.pageViewModels[3].imageName, "onboarding4");
    EXPECT_EQ(model.pageViewModels[0].title, "Offers made for students");
    // Pages are counted from 0 and screen names from 1: the starting page 0 is tracked as
    // onboarding_1, page 3 as onboarding_4. Setting page 2 twice tracks onboarding_3 twice, as
    // repeats aren't filtered.
    model.trackCurrentPage();
    model.setCurrentPage(3);
    model.setCurrentPage(2);
    model.setCurrentPage(2);
    std::vector<std::string> screens;
    // The event's values are variants: at() throws if the key is absent, and std::get if the value
    // isn't a string, so a wrongly shaped event fails the test.
    for (const auto& event : tracking->named("screen_viewed")) screens.push_back(std::get<std::string>(event.data.at("screen_name")));
    EXPECT_EQ(screens, (std::vector<std::string>{"onboarding_1", "onboarding_4", "onboarding_3", "onboarding_3"}));

    int left = 0;
    model.launchSignupCredentials.sink([&](reactive::Unit) { ++left; }).store(subscriptions);
    model.launchSignupCredentialsSubject.send(reactive::Unit{});
    model.launchSignupCredentialsSubject.send(reactive::Unit{});
    EXPECT_EQ(left, 2);
}

}  // namespace

namespace {

// The profile's edit form opens the same pickers, through the hub the app installs.
TEST_F(SignupPickersTest, TheProfileEditFormOpensTheSignUpPickers) {
    // Fills the hub's entries, so it comes before they are read. The assertion below stops the
    // test if one is empty, because calling an empty std::function throws.
    kestrova::installProfileHubFromFeatures();
    const auto& hub = kestrova::profileHub();
    ASSERT_TRUE(hub.schoolPicker && hub.studyLevelPicker && hub.coursesPicker);

    std::vector<std::string> searched;
    env().services->account.searchSchools = [&](const std::string& name, kestrova::SearchSchoolScope scope)
        -> reactive::AnyPublisher<std::vector<kestrova::SchoolAutoComplete>, kestrova::AccountServiceError> {
        // Keeps the scope next to the text, which shows that the profile's school search is
        // limited to public schools.
        searched.push_back(name + (scope == kestrova::SearchSchoolScope::onlyPublic ? " (public)" : " (all)"));
        return reactive::Just(std::vector<kestrova::SchoolAutoComplete>{}).setFailureType<kestrova::AccountServiceError>();
    };
    const auto schoolSheet = hub.schoolPicker();
    // The sheet holds its model without the concrete type. This cast isn't checked at run time, so
    // the class named here must be the one the hub builds.
    auto picker = std::static_pointer_cast<kestrova::SchoolSearchViewModel>(schoolSheet->model);
    std::vector<std::string> chosen;
    schoolSheet->selection.sink([&](const kestrova::SchoolAutoComplete& school) { chosen.push_back(school.name); }).store(subscriptions);
    picker->searchText.set("nantes");
    scheduler->advance(0.3);
    EXPECT_EQ(searched, std::vector<std::string>{"nantes (public)"});
    // Chosen on the model and received through the sheet's own publisher, which is the one the
    // edit form listens to.
    picker->selectedSchool.set(signuptest::school("Nantes", {}));
    EXPECT_EQ(chosen, std::vector<std::string>{"Nantes"});

    const auto courses = hub.coursesPicker(signuptest::school("Centre", {.intranet = true, .hasCourses = true}), {});
    scheduler->advance();
    std::vector<std::size_t> published;
    courses->selection.sink([&](const std::vector<Course>& list) { published.push_back(list.size()); }).store(subscriptions);
    std::static_pointer_cast<kestrova::CourseSearchViewModel>(courses->model)->toggleCourse(course(1));
    // This school allows a single course, so one tap publishes a list of one through the sheet,
    // with no validation step.
    EXPECT_EQ(published, std::vector<std::size_t>{1});
    EXPECT_TRUE(hub.studyLevelPicker(kestrova::StudyCountry{"FR", "France", false}, foundation::UUID::random(), std::nullopt)->content);
}

}  // namespace
