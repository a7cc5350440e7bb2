// The profile page's models: completion and missing categories, the rows, the header, the page
// model's cards and message, and the page itself through the driver.
#include <gtest/gtest.h>

#include <functional>

#include "UserProfileService/ProfileCompletion.h"
#include "app/profile/ProfileView.h"
#include "app/profile/ProfileViewModel.h"
#include "platform/lumaform/HostingScreenController.h"
#include "tests/app/profile/ProfileTestSupport.h"

using kestrova::ProfileInformationCategory;
using kestrova::ProfileNavigationAction;
using Category = kestrova::ProfileInformationCategory;

namespace {

// Each test gets a new fixture, so the session, window and recorded analytics start afresh. The
// base class installs an empty profile hub before and after each test, so a test that needs a hub
// section has to install its own.
class ProfileModelsTest : public profiletest::ProfileTest {
protected:
    // The demo student with nothing tracked missing: opt-in, resume, languages, complete criteria.
    kestrova::UserProfile completeStudent() {
        auto student = signInAs(testsupport::kDemoEmail);
        // signInAs has already published the profile as the server gave it. The opt-in is set on
        // the local copy only, and the second publish puts that copy in the session. Tests that
        // change the student further must publish again for a model to see it.
        student.isShortlistOptin = true;
        publish(student);
        return student;
    }
};

}  // namespace

// Two views of the same profile are checked side by side: the bit set of missing data and the
// ordered list of categories. They differ on purpose: the opt-in has a bit but no category, and
// experiences have a category but no bit.
TEST_F(ProfileModelsTest, CompletionAndMissingCategoriesFollowTheFourTrackedItems) {
    const auto base = completeStudent();
    // Without experiences in the base, the "complete" row could not expect an empty category list,
    // and clearing them would prove nothing.
    ASSERT_FALSE(base.experiences.empty());
    struct Row {
        const char* name;
        std::function<void(kestrova::UserProfile&)> change;
        // The raw value is a sum of bits: 1 for the opt-in, 2 for the resume, 4 for languages, 8
        // for the search criteria.
        std::int64_t missing;
        // Compared as a vector, so the order counts as well as the content.
        std::vector<Category> categories;
    };
    const std::vector<Row> rows{
        {"complete", [](auto&) {}, 0, {}},
        {"complete without experiences", [](auto& p) { p.experiences.clear(); }, 0, {Category::experiences}},
        {"no opt-in only", [](auto& p) { p.isShortlistOptin = false; }, 1, {}},
        {"nothing filled", [](auto& p) {
             // All four bits are missing here: 1 + 2 + 4 + 8 = 15. Clearing the experiences adds
             // the last category and leaves the number as it is.
             p.isShortlistOptin = false;
             p.resume.reset();
             p.languages.clear();
             p.searchCriteria = kestrova::SearchCriteria{};
             p.experiences.clear();
         }, 15, {Category::resume, Category::language, Category::searchCriteria, Category::experiences}},
        {"criteria without start", [](auto& p) { p.searchCriteria.startAt.reset(); }, 8, {Category::searchCriteria}},
        {"criteria without locations", [](auto& p) { p.searchCriteria.locations.clear(); }, 8, {Category::searchCriteria}},
        {"criteria without company categories", [](auto& p) { p.searchCriteria.companyCategories.clear(); }, 0, {}},
        {"no language", [](auto& p) { p.languages.clear(); }, 4, {Category::language}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Every row changes its own copy, so one row's edits can't leak into the next.
        auto profile = base;
        row.change(profile);
        const kestrova::ProfileCompletion completion(profile);
        EXPECT_EQ(completion.missingData().rawValue, row.missing);
        EXPECT_EQ(completion.isCompleted(), row.missing == 0);
        EXPECT_EQ(kestrova::missingProfileInformationCategories(profile), row.categories);
    }
    // Two incomplete values are equal only if the same items are missing; being incomplete is not
    // enough.
    EXPECT_NE(kestrova::ProfileCompletion::notCompleted({1}), kestrova::ProfileCompletion::notCompleted({8}));
    using Missing = kestrova::ProfileCompletion::MissingData;
    // The three items that have a required row on the page: 2 + 4 + 8 = 14.
    const auto required = Missing::of({Missing::resume(), Missing::languages(), Missing::searchCriteria()});
    EXPECT_EQ(required.rawValue, 14);
    EXPECT_TRUE(Missing::languages().isSubset(required));
    EXPECT_TRUE(required.isSuperset(Missing::resume()));
    EXPECT_TRUE(Missing::shortlistOptin().isDisjoint(required));
    // Exclusive or drops the shared resume bit and gains the opt-in bit: 14 is 1110, the other set
    // is 0011, and the result is 1101, or 13.
    EXPECT_EQ((required ^ Missing::of({Missing::resume(), Missing::shortlistOptin()})).rawValue, 13);
    // Taking the languages bit away leaves 14 - 4 = 10, the resume and the criteria.
    EXPECT_EQ(required.subtracting(Missing::languages()).rawValue, 10);
    EXPECT_NE(kestrova::ProfileCompletion::completed(), kestrova::ProfileCompletion::notCompleted({2}));
}

// The later tests compare whole vectors of actions, which means something only if equality looks
// at both the case and the source it carries.
TEST_F(ProfileModelsTest, NavigationActionsCompareCaseAndSource) {
    using Source = kestrova::SearchCriteriaCompletionSource;
    EXPECT_EQ(ProfileNavigationAction::searchCriteria(Source::profile), ProfileNavigationAction::searchCriteria(Source::profile));
    EXPECT_NE(ProfileNavigationAction::searchCriteria(Source::profile), ProfileNavigationAction::searchCriteria(Source::deeplink));
    EXPECT_NE(ProfileNavigationAction::addExperience(), ProfileNavigationAction::updateExperiences());
    EXPECT_EQ(ProfileNavigationAction::addExperience(), ProfileNavigationAction::addExperience());
}

TEST_F(ProfileModelsTest, RowsCarryTheirScreensIdentifiersAndOnlyATappableRowSends) {
    reactive::PassthroughSubject<Category> subject;
    std::vector<Category> sent;
    auto watch = subject.sink([&](Category category) { sent.push_back(category); });
    const kestrova::ProfileInformationCategoryViewModel profileRow(Category::resume, false, subject);
    // The same category with the shortlist flag set and no subject to send to; this row must come
    // out disabled, with identifiers of its own.
    const kestrova::ProfileInformationCategoryViewModel shortlistRow(Category::resume, true, std::nullopt);
    EXPECT_EQ(profileRow.accessibilityId.identifier(), "onboarding_profile_cv_field_title");
    EXPECT_EQ(shortlistRow.accessibilityId.identifier(), "onboarding_shortlist_cv_field_title");
    EXPECT_EQ(profileRow.iconName, "cv");
    // Equality leaves out the accessibility identifier, which differs between these two rows.
    EXPECT_EQ(profileRow, shortlistRow) << "the same texts make the same row";
    EXPECT_TRUE(shortlistRow.isDisabled);

    // Both rows share one screen, and the driver tells them apart by their identifiers.
    show(views::UIHostingController::make(views::VStack({views::Node(kestrova::ProfileInformationCategoryView{profileRow}),
                                                         views::Node(kestrova::ProfileInformationCategoryView{shortlistRow})})));
    driver.tap(driver.get("onboarding_profile_cv_field_title"));
    // The second tap shows that a row stays tappable and sends once for each tap.
    driver.tap(driver.get("onboarding_profile_cv_field_title"));
    EXPECT_EQ(sent, (std::vector{Category::resume, Category::resume}));
    EXPECT_FALSE(driver.get("onboarding_shortlist_cv_field_title").isEnabled());
}

TEST_F(ProfileModelsTest, TheHeaderWritesTheNameAndTheSchoolLine) {
    using Info = kestrova::StudentInformations;
    // The fields run last name, first name, school, graduation year. The separator is a middle dot
    // with a space on each side.
    EXPECT_EQ(kestrova::StudentInfoViewModel::schoolLine(Info{std::nullopt, std::nullopt, "Université de Lyon", 2026}),
              "Université de Lyon \u00B7 2026");
    EXPECT_EQ(kestrova::StudentInfoViewModel::schoolLine(Info{std::nullopt, std::nullopt, "Université de Lyon", std::nullopt}),
              "Université de Lyon");
    // Only a missing year drops the separator. An empty school name keeps it, so the line starts
    // with a space.
    EXPECT_EQ(kestrova::StudentInfoViewModel::schoolLine(Info{std::nullopt, std::nullopt, "", 2026}), " \u00B7 2026");
    EXPECT_EQ(kestrova::StudentInfoViewModel::formattedName(Info{"Roussel", "Camille", "", std::nullopt}), "Camille Roussel");
    // With one name absent there is no stray space around the other.
    EXPECT_EQ(kestrova::StudentInfoViewModel::formattedName(Info{"Roussel", std::nullopt, "", std::nullopt}), "Roussel");
    EXPECT_EQ(kestrova::StudentInfoViewModel::formattedName(Info{}), "");
    EXPECT_EQ(kestrova::StudentInfoView::missingInfoWarningMessage(1), "1 required item is missing");
    EXPECT_EQ(kestrova::StudentInfoView::missingInfoWarningMessage(3), "3 required items are missing");
}

// One model is followed through three published profiles and a sign-out. A category moves from its
// card to a missing row as its data goes, and every action leaves through the one navigation
// publisher.
TEST_F(ProfileModelsTest, ThePageModelShowsEachCategoryAsACardOrAMissingRow) {
    auto student = completeStudent();
    reactive::PassthroughSubject<reactive::Unit> optin;
    kestrova::ProfileViewModel model(optin.eraseToAnyPublisher());
    std::vector<ProfileNavigationAction> actions;
    auto watch = model.navigation.sink([&](const ProfileNavigationAction& action) { actions.push_back(action); });
    // Nothing is awaited after construction: the model already reflects the profile published
    // before it was built.
    EXPECT_TRUE(model.requiredMissingCategories.get().empty());
    EXPECT_TRUE(model.optinalMissingCategories.get().empty());
    ASSERT_TRUE(model.resumeCardViewModel.get());
    ASSERT_TRUE(model.experiencesCardViewModel.get());
    EXPECT_FALSE(model.missingInfoMessage.get());
    EXPECT_EQ(model.studentInfoViewModel->name.get(), "Camille Roussel");

    // Copied before the next publish, to compare with the card the model holds afterwards.
    const auto resumeCard = *model.resumeCardViewModel.get();
    student.isShortlistOptin = false;
    student.experiences.clear();
    publish(student);
    // The opt-in and the experiences are both gone, yet the message counts one item.
    EXPECT_EQ(model.missingInfoMessage.get(), "1 item is missing from your profile");
    EXPECT_FALSE(model.experiencesCardViewModel.get());
    ASSERT_EQ(model.optinalMissingCategories.get().size(), 1u);
    EXPECT_EQ(model.resumeCardViewModel.get()->resumeFilename, resumeCard.resumeFilename);

    student.resume.reset();
    student.languages.clear();
    // Emptying the position categories alone makes the criteria incomplete, whereas the company
    // categories may be empty.
    student.searchCriteria.positionCategories.clear();
    publish(student);
    std::vector<Category> required;
    for (const auto& row : model.requiredMissingCategories.get()) required.push_back(row.category);
    EXPECT_EQ(required, (std::vector{Category::resume, Category::language, Category::searchCriteria}));
    EXPECT_FALSE(model.resumeCardViewModel.get());
    EXPECT_EQ(model.missingInfoMessage.get(), "4 items are missing from your profile");

    // Each row sends its bare category, and the model turns it into a navigation action. The
    // criteria action also carries the profile as its source.
    for (const auto& row : model.requiredMissingCategories.get()) row.actionPS->send(row.category);
    model.optinalMissingCategories.get()[0].actionPS->send(Category::experiences);
    model.studentInfoViewModel->editProfile();
    model.profileNavigationSubject.send(ProfileNavigationAction::presentOptions());
    // The order follows the sends above: three required rows, the optional row, the header's edit,
    // then the action sent straight to the subject.
    EXPECT_EQ(actions, (std::vector{ProfileNavigationAction::updateResume(), ProfileNavigationAction::updateLanguage(),
                                    ProfileNavigationAction::searchCriteria(kestrova::SearchCriteriaCompletionSource::profile),
                                    ProfileNavigationAction::updateExperiences(), ProfileNavigationAction::editProfile(),
                                    ProfileNavigationAction::presentOptions()}));

    // Signed out: the page keeps what it had and breaks nothing.
    env().sessionManager->sessionSubject.send(kestrova::Session{kestrova::Session::State::loggedOut(), kestrova::Session::Event::logout});
    // The three required rows from the last published profile are still there, as the signed-out
    // state brings no profile to replace them.
    EXPECT_EQ(model.requiredMissingCategories.get().size(), 3u);
}

TEST_F(ProfileModelsTest, ThePageShowsTheHeaderRowsAndCardsAndTracksEachAppearance) {
    auto student = signInAs(profiletest::kFreshEmail);
    // The model is built after the sign-in, so it starts from the loaded profile. The view
    // receives it as an environment object, and the test keeps a share to watch its navigation.
    auto model = std::make_shared<kestrova::ProfileViewModel>(reactive::PassthroughSubject<reactive::Unit>().eraseToAnyPublisher());
    // Puts the navigation controller in a visible window with a plain root, so the page can be
    // pushed onto it like any other screen.
    showRoot();
    nav->pushViewController(lumaform::HostingScreenController::make(views::Node(kestrova::ProfileViewContainer{}).environmentObject(model)),
                            false);
    driver.settle();
    EXPECT_EQ(driver.get("profile_student_information_view_name_text").text(), "Anaïs Colin");
    EXPECT_EQ(driver.get("profile_student_information_view_school_text").text(), "Université de Lyon \u00B7 2026");
    EXPECT_TRUE(driver.exists("onboarding_profile_cv_field_title"));
    EXPECT_TRUE(driver.exists("onboarding_profile_languages_field_title"));
    EXPECT_TRUE(driver.exists("onboarding_profile_experiences_field_title"));
    EXPECT_FALSE(driver.exists("onboarding_profile_job_criteria_field_title")) << "the seeded criteria are complete";
    EXPECT_TRUE(driver.exists("3 items are missing from your profile"));
    // One appearance gives exactly one event, and the plain root screen adds none.
    EXPECT_EQ(screenViews(), std::vector<std::string>{"main_profile"});
    std::vector<ProfileNavigationAction> actions;
    auto watch = model->navigation.sink([&](const ProfileNavigationAction& action) { actions.push_back(action); });
    driver.tap(driver.get("onboarding_profile_experiences_field_title"));
    driver.tap(driver.get("edit_profile_button_title"));
    EXPECT_EQ(actions, (std::vector{ProfileNavigationAction::updateExperiences(), ProfileNavigationAction::editProfile()}));
}

TEST_F(ProfileModelsTest, TheOnlineTestsSectionShowsOnceResultsArriveUnlessBothTestsAreOff) {
    signInAs(testsupport::kDemoEmail);
    int sections = 0;
    kestrova::ProfileHub hub;
    // The counter is captured by reference and the hub outlives this test body; the fixture's
    // destructor then replaces the hub, so the lambda does not reach another test.
    hub.innoTestsSection = [&sections](const kestrova::InnoTestsResult&) -> std::optional<kestrova::ProfileCard> {
        ++sections;
        return kestrova::ProfileCard{nullptr, [] { return views::TextVerbatim("Online tests"); }};
    };
    // Installed before the model is built, so the section is in place when results come in.
    kestrova::installProfileHub(std::move(hub));
    kestrova::ProfileViewModel model(reactive::PassthroughSubject<reactive::Unit>().eraseToAnyPublisher());
    EXPECT_FALSE(model.innoTestsState.get()) << "hidden until results arrive";
    auto sync = env().services->userProfile.syncInnoTests().sink([](reactive::Unit) {});
    // The answer arrives on the main queue, which has to be run for the state to change; the wait
    // gives up after 30 seconds.
    ASSERT_TRUE(waitUntil([&] { return model.innoTestsState.get().has_value(); }));
    // A lower bound, because the model may ask for the section more than once.
    EXPECT_GE(sections, 1);
}
