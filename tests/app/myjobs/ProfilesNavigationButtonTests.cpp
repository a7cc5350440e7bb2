/*
 * Checks the navigation button that shows the signed-in student's avatar and, for a career-centre
 * school with a logo, that logo beside it. Each test signs in a profile built from one complete
 * student, then reads the view model directly or drives the rendered view. Later sign-ins reach a
 * model that is already on screen, which has to follow them. Taps are told apart by where they
 * land: on the model's own publisher or on the app's router.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "NavigationRouter/NavigationRouter.h"
#include "app/jobs/ProfilesNavigationButton.h"
#include "tests/app/myjobs/MyJobsTestSupport.h"

using kestrova::ProfilesNavigationButtonView;
using kestrova::ProfilesNavigationButtonViewModel;

namespace {

class ProfilesNavigationButtonTest : public myjobstest::SignedInTest {
protected:
    // Nothing missing: opt-in, resume, a language and complete criteria.
    kestrova::UserProfile fullStudent() const {
        auto student = completeStudent();
        student.isShortlistOptin = true;
        student.resume = kestrova::Resume{"resume.pdf", *foundation::URL::fromString("http://127.0.0.1:1/resume.pdf")};
        student.languages = {kestrova::SpeakLanguage{"fr", kestrova::SpeakLanguage::Level::nativeOrBilingual}};
        student.school.intranet = false;
        return student;
    }
    // Differs from fullStudent() only in the school. With no logo the URL is cleared, not left as
    // it was, so a test can have a career-centre school without a picture.
    kestrova::UserProfile careerCentreStudent(std::optional<std::string> logo) const {
        auto student = fullStudent();
        student.school.intranet = true;
        student.school.logoUrl = logo ? foundation::URL::fromString(*logo) : std::nullopt;
        return student;
    }
};

}  // namespace

TEST_F(ProfilesNavigationButtonTest, TheAvatarSaysWhetherAnythingTrackedIsMissing) {
    struct Row {
        const char* name;
        std::function<void(kestrova::UserProfile&)> change;
        const char* avatar;
    };
    // Each row spoils one field of an otherwise full profile, so a wrong avatar points to that
    // field. Experiences are the exception: clearing them leaves avatar_complete, because the
    // avatar does not count them.
    const std::vector<Row> rows = {
        {"nothing missing", [](auto&) {}, "avatar_complete"},
        {"no opt-in only", [](auto& p) { p.isShortlistOptin = false; }, "avatar_uncomplete"},
        {"no resume", [](auto& p) { p.resume.reset(); }, "avatar_uncomplete"},
        {"no language", [](auto& p) { p.languages.clear(); }, "avatar_uncomplete"},
        {"no location", [](auto& p) { p.searchCriteria.locations.clear(); }, "avatar_uncomplete"},
        {"no experience", [](auto& p) { p.experiences.clear(); }, "avatar_complete"},
    };
    for (const auto& row : rows) {
        auto student = fullStudent();
        row.change(student);
        signIn(student);
        ProfilesNavigationButtonViewModel model("My jobs");
        EXPECT_EQ(model.profileImageName.get(), row.avatar) << row.name;
        EXPECT_FALSE(model.carrerCenterLogoURL.get()) << "not a career-centre school: " << row.name;
    }
}

TEST_F(ProfilesNavigationButtonTest, ACareerCentreSchoolShowsItsLogoWhichAsksForThePartnership) {
    signIn(careerCentreStudent("http://127.0.0.1:1/school.png"));
    auto model = std::make_shared<ProfilesNavigationButtonViewModel>("My jobs");
    show(views::Node(ProfilesNavigationButtonView{model}));
    int taps = 0;
    auto watch = model->presentEnhancedSchool.sink([&](reactive::Unit) { ++taps; });
    std::vector<kestrova::NavigationAction> routed;
    auto routes = env().router->action().sink([&](const kestrova::NavigationAction& action) { routed.push_back(action); });

    const auto elements = driver.interactiveElements();
    ASSERT_EQ(elements.size(), 2u);
    EXPECT_EQ(elements[0].identifier(), "home_container_enhanced_button") << "the logo comes before the avatar";
    EXPECT_EQ(elements[1].identifier(), "home_container_profile_button");
    // Both show only a picture: they read in words, not by their identifiers.
    EXPECT_EQ(elements[0].name(), "Your school on Kestrova");
    EXPECT_EQ(elements[1].name(), "My profile");
    EXPECT_EQ(driver.screenText(), "[1] (Your school on Kestrova)  [2] (My profile)\n");
    driver.tap(driver.get("home_container_enhanced_button"));
    EXPECT_EQ(taps, 1);
    // The logo tap is heard on the model's publisher alone. A route here would mean that it also
    // navigated somewhere.
    EXPECT_TRUE(routed.empty());
    driver.tap(driver.get("home_container_profile_button"));
    ASSERT_EQ(routed.size(), 1u);
    EXPECT_EQ(routed[0].kind(), kestrova::NavigationAction::Kind::profile);

    // Another school, not a career centre: its student sees no school logo (the last one used to stay).
    signIn(fullStudent());
    // The view and model are the ones shown at the start, so this and the two sign-ins below test
    // updates in place. Settling lets the change reach the screen before it is read.
    driver.settle();
    EXPECT_FALSE(driver.exists("home_container_enhanced_button"));
    signIn(careerCentreStudent("http://127.0.0.1:1/school.png"));
    driver.settle();
    EXPECT_TRUE(driver.exists("home_container_enhanced_button"));
    // A career-centre school is not enough by itself: without a logo URL there is no button.
    signIn(careerCentreStudent(std::nullopt));
    driver.settle();
    EXPECT_FALSE(driver.exists("home_container_enhanced_button"));
}
