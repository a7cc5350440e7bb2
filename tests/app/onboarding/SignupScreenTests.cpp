// The sign-up screens as a student sees them through the driver: the profile form's fields for a
// sign-up, its button coming alive as the form fills, and the partnership banner's logo rule.
#include <gtest/gtest.h>

#include "app/onboarding/SchoolChoiceView.h"
#include "app/onboarding/SignupProfilView.h"
#include "platform/views/Primitives.h"
#include "tests/app/onboarding/SignupTestSupport.h"
#include "tests/support/SignedInScreenFixture.h"

namespace {

using kestrova::SignupProfilViewModel;

// Each test mounts a view directly with show() and hands it a model built in the test, so no
// coordinator or earlier sign-up step has to run first.
class SignupScreenTest : public testsupport::SignedInScreenTest {};

TEST_F(SignupScreenTest, TheFormShowsTheFieldsOfItsSignUpAndItsButtonWaitsForEveryValue) {
    auto model = SignupProfilViewModel::make(kestrova::SignupType::selfTaught(), kestrova::Credentials{"a@example.test", "pw"});
    show(views::Node(kestrova::SignupProfilViewContainer{}).environmentObject(model));
    EXPECT_TRUE(driver.exists("signup_country_placeholder"));
    EXPECT_FALSE(driver.exists("signup_courses_placeholder"));
    EXPECT_FALSE(driver.exists("signup_school_terms_and_condition_toggle"));
    EXPECT_FALSE(driver.get("signup_profil_button_title").isEnabled());
    // Checked before the second form is shown further down, so the count of one covers a single
    // appearance of the screen.
    EXPECT_EQ(tracking->named("screen_viewed").size(), 1u);

    driver.type(driver.get("signup_firstname_placeholder"), "Zoé");
    driver.type(driver.get("signup_lastname_placeholder"), "Mercier");
    // The year and the level go straight into the model instead of through their pickers. The
    // argument's type selects the update() overload, hence the explicit std::int64_t. The button
    // is read only after settle(), once the form has caught up with the model.
    model->update(std::int64_t{2027});
    model->update(kestrova::StudyLevel{foundation::UUID::random(), "Bac +5", std::nullopt});
    driver.settle();
    EXPECT_FALSE(driver.get("signup_profil_button_title").isEnabled()) << "the terms are not accepted yet";
    driver.toggle(driver.get("signup_terms_and_condition_toggle"));
    driver.settle();
    EXPECT_TRUE(driver.get("signup_profil_button_title").isEnabled()) << driver.screenText();

    // The counterpart of the self-taught form: the courses field and the school's own terms,
    // absent above, must appear here. The country is left out on purpose, since that is the case
    // in which a school's form has to ask for it.
    auto centre = SignupProfilViewModel::make(
        kestrova::SignupType::school(signuptest::school("Centre", {.intranet = true, .hasCourses = true, .country = std::nullopt})),
        kestrova::Credentials{"b@example.test", "pw"});
    show(views::Node(kestrova::SignupProfilViewContainer{}).environmentObject(centre));
    EXPECT_TRUE(driver.exists("signup_country_placeholder")) << "a career centre without a country asks for it";
    EXPECT_TRUE(driver.exists("signup_courses_placeholder"));
    EXPECT_TRUE(driver.exists("signup_school_terms_and_condition_toggle"));
}

TEST_F(SignupScreenTest, TheSchoolLogoIsLoadedOnlyFromAWebAddress) {
    // Only the logo address varies between the two banners, so any difference in their dumps comes
    // from it.
    const auto banner = [](const std::string& logo) {
        return kestrova::SchoolPatnershipViewModel{"ic_kestrova_filled", "school_placeholder", foundation::URL::fromString(logo),
                                                   "Kestrova works with Centre"};
    };
    // A well-formed URL whose scheme is not a web one, so the placeholder is not merely the result
    // of a failed parse.
    show(views::Node(kestrova::SchoolPatnershipView{banner("file:///etc/hosts")}));
    EXPECT_EQ(driver.dump().find("AsyncImage"), std::string::npos) << driver.dump();
    EXPECT_NE(driver.dump().find("school_placeholder"), std::string::npos) << driver.dump();  // drawn, with nothing to say on screen

    // The positive case also proves that a loaded logo does appear in the dump as AsyncImage,
    // without which the absence checked above would mean nothing.
    show(views::Node(kestrova::SchoolPatnershipView{banner(platform.url("/logos/schools/centre.png"))}));
    EXPECT_NE(driver.dump().find("AsyncImage"), std::string::npos) << driver.dump();
}

}  // namespace
