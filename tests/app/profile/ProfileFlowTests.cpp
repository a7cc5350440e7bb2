// The profile area as a person uses it, against the local platform server: the page from the
// router, editing the name, the experiences flow from the first experience to its deletion, and
// the ends of the flows (their coordinators released).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "app/core/CreateKeys.h"
#include "app/core/Localized.h"
#include "app/core/SessionIdentity.h"
#include "app/core/WritesOnTheirWay.h"
#include "app/profile/EditProfileView.h"
#include "app/profile/ProfileCoordinator.h"
#include "app/profile/experiences/AddExperience.h"
#include "app/profile/experiences/EditExperience.h"
#include "app/profile/experiences/ExperienceCoordinator.h"
#include "platform/lumaform/HostingScreenController.h"
#include "tests/app/profile/ProfileTestSupport.h"
#include "tests/support/HeldAnswer.h"

using kestrova::NavigationAction;
using kestrova::ProfileCoordinator;
using testsupport::HeldAnswer;

namespace {

class AreaDelegate {
public:
    void didFinish(ProfileCoordinator& coordinator) {
        ++finished;
        owned.reset();
        (void)coordinator;
    }
    void experiencesCoordinatorDidFinish(kestrova::ExperienceCoordinator&) {
        ++experiencesFinished;
        ownedFlow.reset();
    }
    std::shared_ptr<ProfileCoordinator> owned;
    std::shared_ptr<kestrova::ExperienceCoordinator> ownedFlow;
    int finished = 0;
    int experiencesFinished = 0;
};

class ProfileFlowTest : public profiletest::ProfileTest {
protected:
    // The area over a root screen, as the main coordinator opens it for the avatar.
    std::weak_ptr<ProfileCoordinator> openProfile() {
        showRoot();
        auto coordinator = ProfileCoordinator::make(nav, window);
        kestrova::Coordinator::whenFlowEnds(*coordinator, [weak = std::weak_ptr<AreaDelegate>(delegate)](ProfileCoordinator& ended) {
            if (auto d = weak.lock()) d->didFinish(ended);
        });
        delegate->owned = coordinator;
        coordinator->start();
        EXPECT_EQ(nav->viewControllers().size(), 1u) << "starting shows nothing";
        coordinator->navigate(NavigationAction::profile());
        driver.settle();
        return coordinator;
    }
    // Her experiences opened from a link over the area, and the first one's edit form opened there.
    void openFirstExperience(ProfileCoordinator& area) {
        area.navigate(NavigationAction::addExperience());
        driver.settle();
        driver.tap(driver.get("experience_list_view_experience_card"));
    }
    // A place search whose choice the test sends.
    void installPlaceSearch() {
        kestrova::ProfileHub hub;
        hub.placeSearch = [this] {
            reactive::PassthroughSubject<kestrova::GooglePlaceLocation, kestrova::NewGooglePlaceServiceError> subject;
            placeChoice = subject;
            return std::make_shared<kestrova::ProfileSheet<kestrova::GooglePlaceLocation, kestrova::NewGooglePlaceServiceError>>(
                kestrova::ProfileSheet<kestrova::GooglePlaceLocation, kestrova::NewGooglePlaceServiceError>{
                    nullptr, subject.eraseToAnyPublisher(), [] { return views::TextVerbatim("Place search"); }});
        };
        kestrova::installProfileHub(std::move(hub));
    }
    // Fills the open add screen: role, contract type, organisation from the suggestions, start month, current role, place.
    void fillExperience(const std::string& role) {
        driver.type(driver.get("experience_form_view_title"), role);
        driver.tap(driver.get("experience_form_view_contract_type"));
        ASSERT_TRUE(waitUntil([&] { return driver.exists("Internship"); }));
        driver.tap(driver.get("Internship"));
        // Still empty, the organisation's field shows no words: it reads as its placeholder.
        EXPECT_EQ(driver.get("experience_form_view_organization").name(), "Company");
        driver.tap(driver.get("experience_form_view_organization"));
        auto bar = driver.findKind("UISearchBar");
        ASSERT_FALSE(bar.empty());
        driver.type(bar[0], "Calypso");
        mainQueue.advance(0.31);
        ASSERT_TRUE(waitUntil([&] { return driver.exists("Calypso Bank"); }));
        driver.tap(driver.get("Calypso Bank"));
        driver.tap(driver.get("experience_form_view_start_date"));
        driver.endEditing();
        driver.toggle(driver.get("experience_form_view_currently_at_this_role"));
        driver.tap(driver.get("experience_form_view_location"));
        ASSERT_TRUE(placeChoice);
        placeChoice->send(kestrova::GooglePlaceLocation{"place-lyon", "Auvergne-Rhône-Alpes", "France", "Lyon", std::nullopt});
        driver.settle();
    }

    bool hasBackButton() const {
        for (const auto& element : driver.topLayer().bar) {
            if (element.source == views::Element::Source::backButton) return true;
        }
        return false;
    }

    // The form is filled, its send not yet tapped. Each try is held while the clock passes the
    // time-out, then its connection is cut, as the client's time-out would end it.
    struct SlowForm {
        std::string path;
        const char* send;
        const char* field;  // usable again once the form has ended
    };
    void expectHeldForOneTimeOutAtMost(const SlowForm& form) {
        HeldAnswer tries(platform.server(), {.path = form.path, .count = 2, .cutConnection = true});
        driver.tap(driver.get(form.send));
        ASSERT_TRUE(tries.waitUntilHeld());
        mainQueue.advance(60);
        driver.settle();
        EXPECT_FALSE(hasBackButton()) << "a form on its way ends on its screen";
        ASSERT_TRUE(tries.release());
        ASSERT_TRUE(runThroughTries([&] { return tries.isHeld(); })) << "sent once more";
        driver.settle();
        EXPECT_TRUE(hasBackButton()) << "held past one time-out\n" << driver.screenText();
        mainQueue.advance(60);
        ASSERT_TRUE(tries.release());
        // No try answered: she is told it may not have been saved, and the form is hers again.
        ASSERT_TRUE(waitThroughTries([&] { return !driver.topLayer().message.empty(); })) << driver.screenText();
        EXPECT_EQ(platform.server().requests(form.path).size(), 2u) << "a try that waited out the time-out leaves one more";
        driver.answerAlert("OK");
        ASSERT_TRUE(waitUntil([&] { return driver.get(form.field).isEnabled(); }));
        EXPECT_TRUE(hasBackButton());
    }

    std::shared_ptr<AreaDelegate> delegate = std::make_shared<AreaDelegate>();
    std::optional<reactive::PassthroughSubject<kestrova::GooglePlaceLocation, kestrova::NewGooglePlaceServiceError>> placeChoice;
};

}  // namespace

TEST_F(ProfileFlowTest, TheNameIsEditedCheckedSavedAndTheAreaEndsBackOnItsRoot) {
    signInAs(testsupport::kDemoEmail);
    auto area = openProfile();
    ASSERT_EQ(nav->viewControllers().size(), 2u);
    EXPECT_EQ(driver.get("profile_student_information_view_name_text").text(), "Camille Roussel");
    driver.tap(driver.get("edit_profile_button_title"));
    ASSERT_EQ(nav->viewControllers().size(), 3u);
    EXPECT_FALSE(driver.get("button_save_text").isEnabled()) << "nothing changed yet";

    const auto first = driver.get("edit_profile_first_name_placeholder");
    driver.clear(first);
    driver.type(driver.get("edit_profile_first_name_placeholder"), "J0");
    driver.endEditing();
    EXPECT_TRUE(driver.exists("Please check the format of this field."));
    EXPECT_FALSE(driver.get("button_save_text").isEnabled());
    driver.clear(driver.get("edit_profile_first_name_placeholder"));
    driver.type(driver.get("edit_profile_first_name_placeholder"), "Jeanne-Marie");
    ASSERT_TRUE(driver.get("button_save_text").isEnabled());
    // Held, so the form is read while its save is surely on its way, however fast the answer.
    HeldAnswer update(platform.server(), {.path = profiletest::rpcPath(1, "UpdateProfile")});
    driver.tap(driver.get("button_save_text"));
    EXPECT_FALSE(hasBackButton()) << "no way back while the save runs";
    EXPECT_FALSE(driver.get("edit_profile_first_name_placeholder").isEnabled()) << "no typing into a form being saved";
    ASSERT_TRUE(update.release());
    // The session takes the saved profile a moment before the form hears back: the wait is for the
    // form's own answer too (its message, its way back).
    ASSERT_TRUE(waitUntil([&] {
        return sessionProfile().firstName == std::optional<std::string>("Jeanne-Marie") &&
               driver.exists("Your profile has been saved.") && hasBackButton();
    }));
    EXPECT_TRUE(hasBackButton());
    EXPECT_EQ(bodies(1, "UpdateProfile")[0]["first_name"], "Jeanne-Marie");
    EXPECT_EQ(answered(2, "UpdateUserStudyLevel"), 1u);
    EXPECT_TRUE(driver.exists("Your profile has been saved."));
    EXPECT_FALSE(driver.get("button_save_text").isEnabled()) << "the saved profile is the new reference";
    EXPECT_EQ(tracking->named("main_info_profile_edited").size(), 1u);

    driver.back();
    EXPECT_EQ(driver.get("profile_student_information_view_name_text").text(), "Jeanne-Marie Roussel");
    EXPECT_EQ(delegate->finished, 0) << "back on the page, the area stays";
    driver.back();
    EXPECT_EQ(delegate->finished, 1);
    EXPECT_TRUE(area.expired()) << "the coordinator is released with the area";
}

// A server that answers late: a form's first try waits out the whole time-out, and from then on the
// form lets her leave while its one more try is on its way; that try ends it.
TEST_F(ProfileFlowTest, TheProfileFormOnASlowServerHoldsHerForOneTimeOutAtMost) {
    signInAs(testsupport::kDemoEmail);
    auto area = openProfile();
    driver.tap(driver.get("edit_profile_button_title"));
    driver.clear(driver.get("edit_profile_first_name_placeholder"));
    driver.type(driver.get("edit_profile_first_name_placeholder"), "Jeanne-Marie");
    expectHeldForOneTimeOutAtMost(
        {profiletest::rpcPath(1, "UpdateProfile"), "button_save_text", "edit_profile_first_name_placeholder"});
}

// She leaves the slow save's form once it let her go and opens the form again while the save is
// still on its way: that form lets her go too, and once the save ends with its outcome unknown (no
// try answered, and the server read back does not show it yet), it starts from her change, so that
// her next save is built on it rather than on the profile it opened on.
TEST_F(ProfileFlowTest, AProfileFormOpenedWhileASlowSaveIsOnItsWayStartsFromThatSave) {
    signInAs(testsupport::kDemoEmail);
    auto area = openProfile();
    driver.tap(driver.get("edit_profile_button_title"));
    driver.clear(driver.get("edit_profile_first_name_placeholder"));
    driver.type(driver.get("edit_profile_first_name_placeholder"), "Jeanne-Marie");
    const auto path = profiletest::rpcPath(1, "UpdateProfile");
    HeldAnswer tries(platform.server(), {.path = path, .count = 2, .cutConnection = true});
    driver.tap(driver.get("button_save_text"));
    ASSERT_TRUE(tries.waitUntilHeld());
    mainQueue.advance(60);
    ASSERT_TRUE(tries.release());
    ASSERT_TRUE(runThroughTries([&] { return tries.isHeld(); })) << "sent once more";
    driver.settle();
    ASSERT_TRUE(hasBackButton());
    driver.back();
    driver.tap(driver.get("edit_profile_button_title"));
    EXPECT_EQ(driver.get("edit_profile_first_name_placeholder").value(), "Camille");
    EXPECT_FALSE(driver.get("edit_profile_first_name_placeholder").isEnabled()) << "a save on her profile is on its way";
    EXPECT_TRUE(hasBackButton()) << "that save waited out a time-out already\n" << driver.screenText();

    mainQueue.advance(60);
    ASSERT_TRUE(tries.release());
    const auto notShownYet = kestrova::localized("profile_changes_may_not_be_saved_after_read_message");
    ASSERT_TRUE(waitThroughTries([&] { return driver.topLayer().message == notShownYet; })) << driver.screenText();
    driver.answerAlert("OK");
    ASSERT_TRUE(waitUntil([&] { return driver.get("edit_profile_first_name_placeholder").isEnabled(); }));
    EXPECT_EQ(driver.get("edit_profile_first_name_placeholder").value(), "Jeanne-Marie") << "her change, which the server may hold";
    EXPECT_EQ(sessionProfile().firstName, std::optional<std::string>("Camille")) << "what the server was read to hold";

    driver.clear(driver.get("edit_profile_last_name_placeholder"));
    driver.type(driver.get("edit_profile_last_name_placeholder"), "Roussel-Vidal");
    driver.tap(driver.get("button_save_text"));
    ASSERT_TRUE(waitThroughTries([&] { return sessionProfile().lastName == std::optional<std::string>("Roussel-Vidal"); }))
        << driver.screenText();
    const auto sent = bodies(1, "UpdateProfile");
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent.back()["first_name"], "Jeanne-Marie") << "her earlier change is not undone";
    EXPECT_EQ(sessionProfile().firstName, std::optional<std::string>("Jeanne-Marie"));
}

TEST_F(ProfileFlowTest, AnExperienceEditOnASlowServerHoldsHerForOneTimeOutAtMost) {
    signInAs(profiletest::kFreshEmail);
    installPlaceSearch();
    auto area = openProfile();
    driver.tap(driver.get("onboarding_profile_experiences_field_title"));
    fillExperience("Analyste de données");
    driver.tap(driver.get("add_experience_confirm_button"));
    ASSERT_TRUE(waitUntil([&] { return driver.exists("experience_list_view_experience_card"); }));
    platform.server().clearRequestLog();
    driver.tap(driver.get("experience_list_view_experience_card"));
    driver.clear(driver.get("experience_form_view_title"));
    driver.type(driver.get("experience_form_view_title"), "Responsable");
    expectHeldForOneTimeOutAtMost({profiletest::rpcPath(2, "UpsertExperience"), "done_button_title", "experience_form_view_title"});
}

TEST_F(ProfileFlowTest, ANewExperienceOnASlowServerHoldsHerForOneTimeOutAtMost) {
    signInAs(profiletest::kFreshEmail);
    installPlaceSearch();
    auto area = openProfile();
    driver.tap(driver.get("onboarding_profile_experiences_field_title"));
    fillExperience("Analyste de données");
    expectHeldForOneTimeOutAtMost(
        {profiletest::rpcPath(2, "UpsertExperience"), "add_experience_confirm_button", "experience_form_view_title"});
}

// Every try of a new experience cut after the server stored it: her experiences are read back, and
// the one there with every field she sent is the create made. The add screen closes on her list as
// an answer would have closed it, with nothing told and nothing kept for a quit or the next form.
TEST_F(ProfileFlowTest, ANewExperienceWhoseEveryTryWasLostAfterTheServerStoredItEndsSaved) {
    signInAs(profiletest::kFreshEmail);
    installPlaceSearch();
    auto area = openProfile();
    driver.tap(driver.get("onboarding_profile_experiences_field_title"));
    fillExperience("Analyste de données");
    const auto upsert = profiletest::rpcPath(2, "UpsertExperience");
    const auto handled = platform.server().answers(upsert);
    platform.server().injectFault({.path = upsert, .count = 4, .actsAfterCut = true});
    // The read of her profile waits until the server has acted on the tries, however loaded the machine.
    HeldAnswer read(platform.server(), {.path = profiletest::rpcPath(1, "GetProfile")});
    driver.tap(driver.get("add_experience_confirm_button"));
    ASSERT_TRUE(waitThroughTries([&] { return read.isHeld(); })) << driver.screenText();
    ASSERT_TRUE(platform.server().waitForAnswers(upsert, handled + 4, std::chrono::seconds(30)));
    ASSERT_TRUE(read.release());
    ASSERT_TRUE(waitThroughTries([&] { return driver.exists("experience_list_view_experience_card"); })) << driver.screenText();
    EXPECT_EQ(platform.server().requests(upsert).size(), 4u);
    EXPECT_EQ(sessionProfile().experiences.size(), 1u) << "stored once: every try carried its key";
    EXPECT_EQ(driver.topLayer().message, "") << driver.screenText();
    EXPECT_TRUE(kestrova::WritesOnTheirWay::shared().unanswered(kestrova::currentSession()).empty());
    EXPECT_FALSE(kestrova::CreateKeys::shared().latestUnknown(kestrova::CreateKind::experience).has_value())
        << "settled: the next form is a new experience";
}

TEST_F(ProfileFlowTest, TheFirstExperienceIsAddedEditedAndDeletedAndTheFlowEnds) {
    signInAs(profiletest::kFreshEmail);
    installPlaceSearch();
    auto area = openProfile();
    driver.tap(driver.get("onboarding_profile_experiences_field_title"));
    ASSERT_EQ(nav->viewControllers().size(), 3u) << "no experience yet: the add screen at once";
    auto flow = std::weak_ptr<kestrova::ExperienceCoordinator>(area.lock()->firstChild<kestrova::ExperienceCoordinator>());
    ASSERT_FALSE(flow.expired());
    EXPECT_FALSE(driver.get("add_experience_confirm_button").isEnabled());
    fillExperience("Analyste de données");
    ASSERT_TRUE(driver.get("add_experience_confirm_button").isEnabled());
    driver.tap(driver.get("add_experience_confirm_button"));
    ASSERT_TRUE(waitUntil([&] { return sessionProfile().experiences.size() == 1 && driver.exists("experience_list_view_experience_card"); }));
    const auto added = bodies(2, "UpsertExperience")[0]["experience"];
    EXPECT_FALSE(added.contains("id")) << "a new experience carries no id";
    EXPECT_EQ(added["title"], "Analyste de données");
    EXPECT_EQ(added["contract_type_object"]["key"], "internship");
    EXPECT_EQ(added["organization"]["name"], "Calypso Bank");
    EXPECT_FALSE(added.contains("end_time"));
    ASSERT_EQ(sessionProfile().experiences.size(), 1u);
    EXPECT_TRUE(driver.exists("experience_list_view_experience_card")) << "the list went under the add screen";

    driver.tap(driver.get("experience_list_view_experience_card"));
    ASSERT_TRUE(driver.exists("done_button_title"));
    driver.clear(driver.get("experience_form_view_title"));
    EXPECT_FALSE(driver.exists("done_button_title")) << "no done button for an incomplete form";
    driver.type(driver.get("experience_form_view_title"), "Data analyst");
    driver.tap(driver.get("done_button_title"));
    ASSERT_TRUE(waitUntil([&] { return sessionProfile().experiences[0].title == "Data analyst" && nav->viewControllers().size() == 3; }));
    EXPECT_EQ(bodies(2, "UpsertExperience")[1]["experience"]["id"], nlohmann::json(sessionProfile().experiences[0].id.uuidString()));
    EXPECT_EQ(sessionProfile().experiences[0].title, "Data analyst");

    driver.tap(driver.get("experience_list_view_experience_card"));
    driver.tap(driver.get("experience_edit_delete_button"));
    driver.answerAlert("Cancel");
    EXPECT_TRUE(platform.server().requests(profiletest::rpcPath(2, "DeleteExperience")).empty());
    driver.tap(driver.get("experience_edit_delete_button"));
    driver.answerAlert("Delete");
    ASSERT_TRUE(waitUntil([&] { return sessionProfile().experiences.empty() && nav->viewControllers().size() == 2; }));
    EXPECT_TRUE(sessionProfile().experiences.empty());
    EXPECT_TRUE(flow.expired()) << "deleting the last experience ends the flow";
    EXPECT_TRUE(area.lock()->childCoordinators.empty());
    EXPECT_EQ(nav->delegate.lock(), area.lock()) << "the area is the navigation delegate again";
    EXPECT_TRUE(driver.exists("onboarding_profile_experiences_field_title"));
}

TEST_F(ProfileFlowTest, WithoutAPlaceSearchThePlaceFieldSaysItIsUnavailable) {
    signInAs(profiletest::kFreshEmail);
    auto area = openProfile();
    area.lock()->navigate(NavigationAction::addExperience());
    driver.settle();
    EXPECT_TRUE(driver.exists("Place search is not available in this version of the app."));
    EXPECT_FALSE(driver.get("experience_form_view_location").isEnabled());
}

TEST_F(ProfileFlowTest, APopToTheRootEndsTheExperiencesFlowAndTheArea) {
    signInAs(testsupport::kDemoEmail);
    auto area = openProfile();
    area.lock()->navigate(NavigationAction::addExperience());
    driver.settle();
    ASSERT_EQ(nav->viewControllers().size(), 3u);
    auto flow = std::weak_ptr<kestrova::ExperienceCoordinator>(area.lock()->firstChild<kestrova::ExperienceCoordinator>());
    nav->popToRootViewController(true);
    driver.settle();
    EXPECT_TRUE(flow.expired());
    EXPECT_EQ(delegate->finished, 1);
    EXPECT_TRUE(area.expired());
}

TEST_F(ProfileFlowTest, ASavedEditRemovesItsOwnScreenNotWhatWasPushedMeanwhile) {
    auto student = signInAs(testsupport::kDemoEmail);
    ASSERT_FALSE(student.experiences.empty());
    auto area = openProfile();
    area.lock()->navigate(NavigationAction::addExperience());
    driver.settle();
    driver.tap(driver.get("experience_list_view_experience_card"));
    ASSERT_EQ(nav->viewControllers().size(), 4u);
    const auto list = nav->viewControllers()[2];
    HeldAnswer saved(platform.server(), {.path = profiletest::rpcPath(2, "UpsertExperience")});
    driver.tap(driver.get("done_button_title"));
    // A link opens a page over the edit screen before the answer arrives.
    auto page = lumaform::HostingScreenController::make(views::TextVerbatim("Opened from a link"));
    nav->pushViewController(page, false);
    ASSERT_TRUE(saved.release());
    ASSERT_TRUE(waitUntil([&] { return nav->viewControllers().size() == 4 && nav->viewControllers()[3] == page && nav->viewControllers()[2] == list; }));
    EXPECT_EQ(nav->viewControllers().back(), page) << "the page stays";
    EXPECT_EQ(nav->viewControllers()[2], list) << "the edit screen went from under it";
}

TEST_F(ProfileFlowTest, AnIntranetStudentSeesTheSchoolLogoAndNoSchoolOrCountryField) {
    const auto student = signInAs(profiletest::kIntranetEmail);
    ASSERT_TRUE(student.school.intranet);
    ASSERT_TRUE(student.school.logoUrl);
    EXPECT_EQ(student.school.logoUrl->host(), "127.0.0.1") << "the logo is served on loopback";
    auto area = openProfile();
    EXPECT_EQ(driver.get("profile_student_information_view_school_text").text(), "Université de Lille — Career Centre \u00B7 2026");
    driver.tap(driver.get("edit_profile_button_title"));
    EXPECT_FALSE(driver.exists("edit_profile_school_placeholder"));
    EXPECT_FALSE(driver.exists("edit_profile_country_placeholder"));
    EXPECT_FALSE(driver.exists("edit_profile_courses_placeholder")) << "a school without courses";
    EXPECT_TRUE(driver.exists("edit_profile_study_level_placeholder"));
    EXPECT_TRUE(driver.exists("This choice is not available in this version of the app.")) << "without the shell's wiring, the level picker is not installed";
}

TEST_F(ProfileFlowTest, AnIncompleteFormSendsNothingAndNeverLocksTheScreen) {
    signInAs(testsupport::kDemoEmail);
    auto add = std::make_shared<kestrova::AddExperienceViewModel>();
    add->confirm();
    EXPECT_FALSE(add->isLoading.get());
    auto edit = std::make_shared<kestrova::EditExperienceViewModel>(sessionProfile().experiences[0]);
    edit->formViewModel->store->update([](kestrova::NewExperience& e) { e.title.clear(); });
    edit->updateExperience();
    EXPECT_FALSE(edit->updateExperienceIsLoading.get());
    mainQueue.runUntilIdle();
    EXPECT_TRUE(platform.server().requests(profiletest::rpcPath(2, "UpsertExperience")).empty());
}

// While its update is sent again (the first try cut before the server acted) the edit screen takes
// no touch: at the terminal its delete button answers as a disabled one, and no alert comes up.
TEST_F(ProfileFlowTest, WhileAnUpdateIsSentAgainTheEditScreensDeleteButtonCannotBeTapped) {
    signInAs(testsupport::kDemoEmail);
    auto area = openProfile();
    openFirstExperience(*area.lock());
    ASSERT_EQ(nav->viewControllers().size(), 4u);
    const auto upsert = profiletest::rpcPath(2, "UpsertExperience");
    platform.server().injectFault({.path = upsert, .cutConnection = true});
    driver.clear(driver.get("experience_form_view_title"));
    driver.type(driver.get("experience_form_view_title"), "Data analyst");
    driver.tap(driver.get("done_button_title"));
    ASSERT_TRUE(platform.server().waitForArrivals(upsert, 1, std::chrono::seconds(30)));
    EXPECT_FALSE(driver.get("experience_edit_delete_button").isEnabled());
    EXPECT_THROW(driver.tap(driver.get("experience_edit_delete_button")), views::DriverError);
    EXPECT_EQ(driver.topLayer().heading, "") << "no alert over the form";
    ASSERT_TRUE(waitThroughTries([&] { return nav->viewControllers().size() == 3u; })) << "the update ends as answered";
    EXPECT_EQ(sessionProfile().experiences[0].title, "Data analyst");
    EXPECT_TRUE(platform.server().requests(profiletest::rpcPath(2, "DeleteExperience")).empty());
}

// Her update of an experience is held by the server and a link opens her experiences again over the
// form: the experience opened anew shows the update on its way (its title in the form, which takes
// no touch meanwhile), and once the update is answered it holds the experience as the server does,
// ready for her next edit.
TEST_F(ProfileFlowTest, AnExperienceOpenedAgainWhileItsUpdateIsOnItsWayShowsTheUpdate) {
    signInAs(testsupport::kDemoEmail);
    auto area = openProfile();
    openFirstExperience(*area.lock());
    const auto before = driver.get("experience_form_view_title").value();
    HeldAnswer held(platform.server(), {.path = profiletest::rpcPath(2, "UpsertExperience")});
    driver.clear(driver.get("experience_form_view_title"));
    driver.type(driver.get("experience_form_view_title"), "Data analyst");
    driver.tap(driver.get("done_button_title"));
    ASSERT_TRUE(held.waitUntilHeld());

    openFirstExperience(*area.lock());
    const auto stack = nav->viewControllers().size();
    EXPECT_EQ(driver.get("experience_form_view_title").value(), "Data analyst") << "what is on its way, not " << before;
    EXPECT_FALSE(driver.get("experience_form_view_title").isEnabled()) << "no edit over the one on its way";

    ASSERT_TRUE(held.release());
    ASSERT_TRUE(waitUntil([&] { return driver.get("experience_form_view_title").isEnabled(); }));
    EXPECT_EQ(nav->viewControllers().size(), stack - 1) << "the first form closed on its answer, the second stays";
    EXPECT_EQ(driver.get("experience_form_view_title").value(), "Data analyst");
    EXPECT_EQ(sessionProfile().experiences[0].title, "Data analyst");
}

// The deletion's answer is lost after the server deleted it: sent again, the deletion finds the
// experience gone, which says the first send was carried out, so the edit screen closes as on its
// answer, the list and the session lose it as the server's profile read then shows, and no refusal
// is told.
TEST_F(ProfileFlowTest, ADeletionWhoseAnswerWasLostAfterTheServerDeletedItEndsAsDeleted) {
    const auto cards = [&] {
        const auto elements = driver.elements();
        return std::count_if(elements.begin(), elements.end(),
                             [](const views::Element& e) { return e.identifier() == "experience_list_view_experience_card"; });
    };
    auto student = signInAs(testsupport::kDemoEmail);
    ASSERT_EQ(student.experiences.size(), 2u);
    auto area = openProfile();
    area.lock()->navigate(NavigationAction::addExperience());
    driver.settle();
    ASSERT_EQ(cards(), 2);
    driver.tap(driver.get("experience_list_view_experience_card"));
    ASSERT_EQ(nav->viewControllers().size(), 4u);
    const auto path = profiletest::rpcPath(2, "DeleteExperience");
    platform.server().injectFault({.path = path, .actsAfterCut = true});
    driver.tap(driver.get("experience_edit_delete_button"));
    driver.answerAlert("Delete");
    // The app's clock stands still until the test moves it: the second try leaves after this.
    ASSERT_TRUE(platform.server().waitForAnswers(path, 1, std::chrono::seconds(30))) << "the server deleted it";
    ASSERT_TRUE(waitThroughTries([&] { return nav->viewControllers().size() == 3u; })) << "the edit screen closes as on its answer";
    ASSERT_EQ(sessionProfile().experiences.size(), 1u);
    EXPECT_EQ(sessionProfile().experiences[0].id, student.experiences[1].id);
    EXPECT_EQ(cards(), 1) << "the list follows the server";
    EXPECT_FALSE(driver.findText("Something went wrong. Please try again."));
    EXPECT_FALSE(driver.findText("Your experience could not be deleted. Please try again."));
    EXPECT_NE(driver.topLayer().message, "Your experience could not be deleted. Please try again.");

    ASSERT_TRUE(platform.server().waitForAnswers(path, 2, std::chrono::seconds(30))) << "both sends were handled";
    std::vector<int> statuses;
    for (const auto& request : platform.server().requests(path)) statuses.push_back(request.status);
    std::sort(statuses.begin(), statuses.end());
    EXPECT_EQ(statuses, (std::vector<int>{0, 404})) << "the first cut after it deleted, the second finding nothing to delete";
    const auto held = shelltest::awaitOnMainQueue(env().services->userProfile.getProfile(), mainQueue);
    ASSERT_TRUE(held);
    ASSERT_EQ(held->experiences.size(), 1u) << "what the server holds";
    EXPECT_EQ(held->experiences[0].id, student.experiences[1].id);
}
