// The shortlist onboarding: its rows of what a shortlist needs, its button's roads (leaving while
// something is missing, the opt-in and its refusals), and its flow: the missing items' child
// flows, the shortlist-enabled sheet after a first opt-in, and the stack it leaves behind.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/core/Presentation.h"
#include "app/core/ScreenHosting.h"
#include "app/criteria/ShortlistFlows.h"
#include "app/shell/ShortlistWiring.h"
#include "app/shortlist/OnBoardingShortlistCoordinator.h"
#include "app/shortlist/OnBoardingShortlistView.h"
#include "app/shortlist/OnBoardingShortlistViewModel.h"
#include "platform/views/HostingController.h"
#include "platform/views/Node.h"
#include "tests/app/shortlist/OptinTestSupport.h"
#include "tests/support/HeldAnswer.h"
#include "tools/platform-server/PlatformServer.h"

namespace {

using kestrova::OnBoardingShortlistCoordinator;
using kestrova::OnBoardingShortlistViewModel;
using kestrova::ProfileInformationCategory;
using kestrova::SearchCriteriaCompletionSource;
using kestrova::localized;
using OnboardingNavigation = OnBoardingShortlistViewModel::Navigation;
using namespace optintest;
using testsupport::HeldAnswer;

// This key finds the button under either of its titles: the complete profile's button reads
// "confirm_button_title" and is still looked up by it.
constexpr const char* kSaveButton = "onboarding_shortlist_view_save_button_title";
constexpr const char* kResumeRow = "onboarding_shortlist_cv_field_title";
constexpr const char* kLanguageRow = "onboarding_shortlist_languages_field_title";
constexpr const char* kCriteriaRow = "onboarding_shortlist_job_criteria_field_title";

// Keeps the order of the rows, so comparing the result with an expected list checks the order on
// screen as well as the content.
std::vector<ProfileInformationCategory> categories(const std::vector<kestrova::ProfileInformationCategoryViewModel>& rows) {
    std::vector<ProfileInformationCategory> found;
    for (const auto& row : rows) found.push_back(row.category);
    return found;
}

// Shows the onboarding screen on its own, without its coordinator: what the model would ask of a
// flow is only recorded, so a test can compare the requests without any other screen opening.
class OnBoardingShortlistTest : public OptinTest {
protected:
    // Sign in before calling this, as the rows come from the session's profile. Both sinks are
    // attached before the screen is shown, so nothing sent from then on is missed.
    std::shared_ptr<OnBoardingShortlistViewModel> showOnboarding() {
        auto model = OnBoardingShortlistViewModel::make(SearchCriteriaCompletionSource::optinShortlist);
        model->navigation.sink([this](OnboardingNavigation navigation) { navigations.push_back(navigation); }).store(bag);
        model->didSelectMissingInformation.sink([this](ProfileInformationCategory category) { selected.push_back(category); }).store(bag);
        show(kestrova::screenContainer<kestrova::OnBoardingShortlistViewContainer>(model));
        return model;
    }

    std::vector<OnboardingNavigation> navigations;
    std::vector<ProfileInformationCategory> selected;
    // Declared after the two vectors, so it is destroyed first and the sinks, which capture this
    // fixture, end before the vectors they write to are gone.
    reactive::SubscriptionBag bag;
};

// One profile and what the screen should make of it. The missing list serves three checks: the
// missing rows, the completed flag (true when it is empty) and the categories sent by tapping.
struct RowsCase {
    const char* name;
    bool withoutResume;
    bool withoutLanguages;
    bool withoutCriteria;
    std::vector<ProfileInformationCategory> missing;
    std::vector<ProfileInformationCategory> completed;
    // None when no warning line is expected, which is the complete profile; otherwise it equals
    // the size of the missing list.
    std::optional<std::int64_t> warningCount;
    std::optional<const char*> buttonTitleKey;  // none: no button
};

class OnBoardingShortlistRows : public OnBoardingShortlistTest, public ::testing::WithParamInterface<RowsCase> {};

TEST_P(OnBoardingShortlistRows, ListWhatIsMissingAndWhatIsDone) {
    const RowsCase rows = GetParam();
    auto profile = signInAs(kDemoEmail);
    // These edits touch only the local copy; the screen sees them once signIn(profile) puts the
    // copy in the session, so that call has to come after the last edit and before the model is
    // made.
    if (rows.withoutResume) profile.resume.reset();
    if (rows.withoutLanguages) profile.languages.clear();
    // Clearing the start date alone is enough for the whole criteria row to count as missing; the
    // other criteria stay as seeded.
    if (rows.withoutCriteria) profile.searchCriteria.startAt.reset();
    profile.experiences.clear();  // never listed here
    signIn(profile);
    auto model = showOnboarding();

    EXPECT_EQ(categories(model->missingRequiredInformations.get()), rows.missing);
    EXPECT_EQ(categories(model->completedRequiredInformations.get()), rows.completed);
    EXPECT_EQ(model->isProfileCompleted, rows.missing.empty());
    if (rows.warningCount) {
        // The count goes in twice, as the number given to the lookup and as the text for the
        // missing_info_count placeholder, so both have to come from the same value.
        const auto expected = localized("shortlist_missing_info_warning_message", *rows.warningCount,
                                        {{"missing_info_count", std::to_string(*rows.warningCount)}});
        EXPECT_EQ(model->missingInformationsSubtitle.get(), expected);
        // The model's text being right does not prove that the view shows it, so the rendered
        // screen is searched too.
        EXPECT_TRUE(driver.findText(expected).has_value());
    } else {
        EXPECT_FALSE(model->missingInformationsSubtitle.get().has_value());
    }
    // With all three items missing there is no button at all, while one or two missing still leave
    // one.
    EXPECT_EQ(driver.exists(kSaveButton), rows.buttonTitleKey.has_value());
    if (rows.buttonTitleKey) {
        EXPECT_EQ(model->saveButtonTitle.get(), localized(*rows.buttonTitleKey));
    }

    // Only a missing row opens its flow; a done one is shown disabled.
    for (const char* row : {kResumeRow, kLanguageRow, kCriteriaRow}) {
        const auto element = driver.get(row);
        // The loop taps in the order resume, languages, criteria, the same order as the expected
        // lists. WithoutResumeAndCriteria therefore records resume then searchCriteria; a done row
        // left enabled would add a third entry and fail the comparison below.
        if (element.isEnabled()) driver.tap(element);
    }
    EXPECT_EQ(selected, rows.missing);
}

// Covers nothing, one, two and all three items missing. Each row's name becomes the suffix of its
// test's name, so names must be unique and made of characters GoogleTest accepts, without spaces.
INSTANTIATE_TEST_SUITE_P(
    Profiles, OnBoardingShortlistRows,
    ::testing::Values(
        RowsCase{"Complete", false, false, false, {},
                 {ProfileInformationCategory::resume, ProfileInformationCategory::language, ProfileInformationCategory::searchCriteria},
                 std::nullopt, "confirm_button_title"},
        RowsCase{"WithoutLanguage", false, true, false, {ProfileInformationCategory::language},
                 {ProfileInformationCategory::resume, ProfileInformationCategory::searchCriteria}, 1,
                 "onboarding_shortlist_view_save_button_title"},
        RowsCase{"WithoutResumeAndCriteria", true, false, true, {ProfileInformationCategory::resume, ProfileInformationCategory::searchCriteria},
                 {ProfileInformationCategory::language}, 2, "onboarding_shortlist_view_save_button_title"},
        RowsCase{"WithoutAnything", true, true, true,
                 {ProfileInformationCategory::resume, ProfileInformationCategory::language, ProfileInformationCategory::searchCriteria}, {}, 3,
                 std::nullopt}),
    [](const ::testing::TestParamInfo<RowsCase>& info) { return std::string(info.param.name); });

// The same model is kept across both sign-ins, so this proves that it listens to the session
// rather than reading the profile once when it is made.
TEST_F(OnBoardingShortlistTest, TheRowsFollowTheSessionAndTheScreenIsTracked) {
    auto profile = signInAs(kOptinEmail);
    auto model = showOnboarding();
    // Fixes the starting point: only the language is missing, so adding one below has to complete
    // the profile.
    ASSERT_EQ(categories(model->missingRequiredInformations.get()), std::vector{ProfileInformationCategory::language});
    EXPECT_EQ(eventNames("screen_viewed", "context"), std::vector<std::string>{"profile_shortlist_toggle"});

    // A language added in the child flow reaches the session: the row moves, the button confirms.
    profile.languages = {kestrova::SpeakLanguage{"fr", kestrova::SpeakLanguage::Level::nativeOrBilingual}};
    signIn(profile);
    driver.settle();
    EXPECT_TRUE(model->missingRequiredInformations.get().empty());
    EXPECT_EQ(model->saveButtonTitle.get(), localized("confirm_button_title"));
    EXPECT_FALSE(model->missingInformationsSubtitle.get().has_value());
}

// The button is present with one item missing, but it only asks to finish; the opt-in request is
// kept for a complete profile.
TEST_F(OnBoardingShortlistTest, LeavingWhileSomethingIsMissingSendsNothing) {
    signInAs(kOptinEmail);
    auto model = showOnboarding();
    driver.tap(driver.get(kSaveButton));
    EXPECT_EQ(navigations, std::vector{OnboardingNavigation::finish()});
    EXPECT_TRUE(bodies("SetTalentStatus").empty());
}

// One outcome of the opt-in. In the rows below an alert and a banner never come together: the
// alert is for the school's refusal, the banner for a failure that can be tried again.
struct SaveRoad {
    const char* name;
    const char* email;
    // None leaves the answer to the server's own rules, which is how the closed school's refusal
    // arises; a value such as 500 forces that status.
    std::optional<int> serverStatus;
    bool congratulationShownBefore;
    // What is sent before any alert is answered. The refused school's row is empty here although a
    // finish follows once its alert is closed.
    std::vector<OnboardingNavigation> navigations;
    bool optedIn;
    std::optional<const char*> alertTitleKey;
    std::optional<const char*> bannerKey;
};

class OnBoardingShortlistSave : public OnBoardingShortlistTest, public ::testing::WithParamInterface<SaveRoad> {};

TEST_P(OnBoardingShortlistSave, TheOptinEndsAsTheServerAnswers) {
    const SaveRoad road = GetParam();
    const auto student = signInAs(road.email);
    // Has to be set before the tap, since it decides where a successful opt-in leads: to the
    // shortlist-enabled sheet or straight to finish.
    if (road.congratulationShownBefore) markCongratulationShown();
    // Held, so the answer is still on its way while the test looks at the screen.
    HeldAnswer answer(platform.server(), {.path = rpcPath("SetTalentStatus"), .status = road.serverStatus});
    auto model = showOnboarding();

    driver.tap(driver.get(kSaveButton));
    EXPECT_TRUE(model->isLoading.get());
    driver.tap(driver.get(kSaveButton));  // a second tap while it is on its way does nothing
    ASSERT_TRUE(answer.release());
    // The end of loading is the sign that the answer has been handled; the checks below would race
    // with it otherwise.
    ASSERT_TRUE(waitUntil([&] { return !model->isLoading.get(); }));

    const auto sent = bodies("SetTalentStatus");
    // Two taps, one request. The assertion stops the test here when the count is wrong, because
    // the next lines index the first body.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["is_shortlist_optin"], true);
    EXPECT_EQ(sent[0]["student_profile_id"], student.studentProfileId.uuidString());
    EXPECT_EQ(navigations, road.navigations);
    EXPECT_EQ(sessionProfile().isShortlistOptin, road.optedIn);
    // The attribution event belongs to the first opt-in on the device only:
    // OptinAfterTheScreenWasShown also opts in, yet expects 0 events because it goes to finish.
    EXPECT_EQ(attributions->size(), road.navigations == std::vector{OnboardingNavigation::shortlistEnabled()} ? 1u : 0u);
    if (road.alertTitleKey) {
        ASSERT_TRUE(model->alertViewModel.get().has_value());
        EXPECT_EQ(model->alertViewModel.get()->title, localized(*road.alertTitleKey));
        // The school's refusal is final: its alert's button ends the onboarding.
        driver.answerAlert(localized("ok_button_title"));
        EXPECT_EQ(navigations, std::vector{OnboardingNavigation::finish()});
    } else {
        EXPECT_FALSE(model->alertViewModel.get().has_value());
    }
    if (road.bannerKey) {
        EXPECT_TRUE(driver.findText(localized(*road.bannerKey)).has_value()) << driver.screenText();
    } else {
        EXPECT_FALSE(model->errorBanner.get().has_value());
    }
    // Still on the screen after a passing failure, the button works again.
    if (road.bannerKey) {
        // Removes what is left of the forced failure before trying again. The request log is kept,
        // so the failed request and the new one add up to 2.
        platform.server().clearFaults();
        driver.tap(driver.get(kSaveButton));
        ASSERT_TRUE(waitUntil([&] { return !model->isLoading.get(); }));
        EXPECT_EQ(bodies("SetTalentStatus").size(), 2u);
    }
}

// The first two rows differ only in whether the congratulation was shown before, which turns
// shortlistEnabled into finish. The last two both leave the student opted out, one by a server
// error and one by the school.
INSTANTIATE_TEST_SUITE_P(
    Roads, OnBoardingShortlistSave,
    ::testing::Values(SaveRoad{"FirstOptinOnTheDevice", kDemoEmail, std::nullopt, false, {OnboardingNavigation::shortlistEnabled()}, true,
                               std::nullopt, std::nullopt},
                      SaveRoad{"OptinAfterTheScreenWasShown", kDemoEmail, std::nullopt, true, {OnboardingNavigation::finish()}, true, std::nullopt,
                               std::nullopt},
                      SaveRoad{"ServerFailure", kDemoEmail, 500, false, {}, false, std::nullopt, "technical_error_message"},
                      SaveRoad{"SchoolForbidsShortlists", kClosedSchoolEmail, std::nullopt, false, {}, false,
                               "shortlist_locked_by_uni_error_title", std::nullopt}),
    [](const ::testing::TestParamInfo<SaveRoad>& info) { return std::string(info.param.name); });

// A child flow that pushes one screen and ends when the test says.
class FakeChild : public kestrova::Coordinator {
public:
    FakeChild(std::shared_ptr<ui::UINavigationController> navigation, std::function<void(kestrova::Coordinator&)> end)
        : navigation_(std::move(navigation)), end_(std::move(end)) {}
    void start() override { navigation_->pushViewController(views::UIHostingController::make(views::TextVerbatim("Child")), false); }
    std::string typeName() const override { return "FakeChild"; }
    // Pops its own screen before reporting the end, so the parent finds the stack as it was before
    // the child started: 3 screens go back to 2, and only then does the callback run.
    void finish() {
        navigation_->popViewController(false);
        end_(*this);
    }

private:
    std::shared_ptr<ui::UINavigationController> navigation_;
    std::function<void(kestrova::Coordinator&)> end_;
};

class OnBoardingShortlistFlowTest : public OnBoardingShortlistTest {
protected:
    OnBoardingShortlistFlowTest() {
        kestrova::OnBoardingShortlistChildFlows flows;
        // Keeps the child the coordinator asked for, so the test can end it later. It stays null
        // until the row is tapped, which the tests check before using it.
        flows.languages = [this](auto navigation, auto end) {
            child = std::make_shared<FakeChild>(navigation, end);
            return child;
        };
        kestrova::installOnBoardingShortlistChildFlows(std::move(flows));
    }
    // The installed flows outlive a single test and their lambdas capture this fixture, so both
    // sets are replaced with empty ones before it goes.
    ~OnBoardingShortlistFlowTest() override {
        kestrova::installOnBoardingShortlistChildFlows({});
        kestrova::installShortlistFlows({});
    }

    // Puts a plain root screen under the flow, so a stack of 2 means root and onboarding, and 1
    // means the flow has cleaned up. A failed assertion in here returns from this helper only, not
    // from the calling test.
    void startFlow() {
        root = views::UIHostingController::make(views::TextVerbatim("Root"));
        showScreen(root);
        flow = kestrova::makeOnBoardingShortlistFlow(nav, window, SearchCriteriaCompletionSource::optinShortlist,
                                                     [this](kestrova::Coordinator&, bool isProfileComplete) {
                                                         ends.push_back(isProfileComplete);
                                                         // The size is taken inside the callback, since
                                                         // reading it after the wait could not tell a stack
                                                         // restored before the parent was told from one
                                                         // restored later.
                                                         stackAtEnd = nav->viewControllers().size();
                                                     });
        flow->start();
        driver.settle();
        ASSERT_EQ(nav->viewControllers().size(), 2u);
    }

    std::shared_ptr<views::UIHostingController> root;
    std::shared_ptr<OnBoardingShortlistCoordinator> flow;
    // Shared with the coordinator, so the child is still alive when its end callback makes the
    // coordinator let go of it.
    std::shared_ptr<FakeChild> child;
    std::vector<bool> ends;
    std::size_t stackAtEnd = 0;
};

// One item is missing, so the parent hears false, and hears it once.
TEST_F(OnBoardingShortlistFlowTest, LeavingBringsTheStackBackBeforeTellingTheParent) {
    signInAs(kOptinEmail);
    startFlow();
    driver.tap(driver.get(kSaveButton));
    ASSERT_TRUE(waitUntil([&] { return !ends.empty(); }));
    EXPECT_EQ(ends, std::vector{false});
    EXPECT_EQ(stackAtEnd, 1u) << "the student is back on the screen the flow started from";
    EXPECT_EQ(nav->topViewController(), root);
}

TEST_F(OnBoardingShortlistFlowTest, AChildFlowRunsOnTheSameStackAndAPopToTheRootEndsTheFlow) {
    signInAs(kOptinEmail);
    startFlow();
    driver.tap(driver.get(kLanguageRow));
    ASSERT_TRUE(child);
    EXPECT_EQ(nav->viewControllers().size(), 3u);
    // The coordinator has to hold its running child here and drop it once it ends, or the list
    // would keep growing with each row opened.
    EXPECT_EQ(flow->childCoordinators.size(), 1u);
    child->finish();
    driver.settle();
    EXPECT_TRUE(flow->childCoordinators.empty());
    EXPECT_TRUE(ends.empty()) << "the onboarding screen stays after a child flow";

    // The flow is the stack's delegate again: a pop to the root ends it.
    nav->popToRootViewController(true);
    // The pop is animated, so the end is waited for rather than expected at once.
    ASSERT_TRUE(waitUntil([&] { return !ends.empty(); }));
    EXPECT_EQ(ends, std::vector{false});
}

// Unlike the languages child, whose end returns to the onboarding screen, the end of the criteria
// child closes the onboarding too: the child pops from 3 to 2 and the flow takes its own screen
// off, leaving 1.
TEST_F(OnBoardingShortlistFlowTest, TheCriteriaFlowEndsTheOnboardingWithIt) {
    auto profile = signInAs(kOptinEmail);
    profile.searchCriteria.startAt.reset();
    signIn(profile);
    kestrova::OnBoardingShortlistChildFlows flows;
    // This child's factory takes three arguments, the middle one unused here. Installing it
    // replaces the whole set from the constructor, so no languages child is available in this
    // test.
    flows.searchCriteria = [this](auto navigation, auto, auto end) {
        child = std::make_shared<FakeChild>(navigation, end);
        return child;
    };
    kestrova::installOnBoardingShortlistChildFlows(std::move(flows));
    startFlow();
    driver.tap(driver.get(kCriteriaRow));
    ASSERT_TRUE(child);
    EXPECT_EQ(nav->viewControllers().size(), 3u);
    child->finish();
    ASSERT_TRUE(waitUntil([&] { return !ends.empty(); }));
    EXPECT_EQ(ends, std::vector{false});
    EXPECT_EQ(stackAtEnd, 1u);
}

TEST_F(OnBoardingShortlistFlowTest, TheAppsOwnFlowsOpenFromTheRows) {
    // As the app installs them: the resume upload for the onboarding, pushed on the same stack.
    kestrova::installShortlistOptinFromFeatures();
    auto profile = signInAs(kOptinEmail);
    profile.resume.reset();
    signIn(profile);
    startFlow();
    driver.tap(driver.get(kResumeRow));
    ASSERT_TRUE(waitUntil([&] { return driver.exists("upload_resume_mode_view_phone_button_title"); }));
    EXPECT_EQ(nav->viewControllers().size(), 3u);
    driver.back();
    // Going back by the navigation bar has to release the child just as its own end would; the
    // count of 1 after the next row is opened then stands for the languages flow alone.
    ASSERT_TRUE(waitUntil([&] { return flow->childCoordinators.empty(); }));
    EXPECT_TRUE(ends.empty()) << "back on the onboarding screen";

    driver.tap(driver.get(kLanguageRow));
    ASSERT_TRUE(waitUntil([&] { return driver.exists("languages_view_title"); }));
    EXPECT_EQ(flow->childCoordinators.size(), 1u);
}

// The demo student is complete and has not seen the congratulation, so the opt-in leads to the
// sheet. The parent is told only after the sheet closes, with true, and nothing is left presented.
TEST_F(OnBoardingShortlistFlowTest, AFirstOptinShowsTheShortlistEnabledSheetAndItsCloseEndsTheFlow) {
    signInAs(kDemoEmail);
    startFlow();
    driver.tap(driver.get(kSaveButton));
    ASSERT_TRUE(waitUntil([&] { return driver.exists("shortlist_enabled_visibility_card"); }));
    EXPECT_TRUE(ends.empty());
    EXPECT_TRUE(congratulationShown()) << "the sheet records that it was shown";
    driver.tap(driver.get("close"));
    ASSERT_TRUE(waitUntil([&] { return !ends.empty(); }));
    EXPECT_EQ(ends, std::vector{true});
    EXPECT_EQ(stackAtEnd, 1u);
    EXPECT_EQ(nav->presentedViewController(), nullptr);
}

TEST_F(OnBoardingShortlistFlowTest, ASchoolThatForbidsShortlistsEndsTheFlowAfterItsAlertHoweverItGoes) {
    struct Case {
        const char* name;
        bool answered;  // else taken down unanswered with everything over the screens, as a link does
    };
    const auto student = signInAs(kClosedSchoolEmail);
    // Counts over both rounds, because the request log is not cleared between them: 1 after the
    // first, 2 after the second. The second request also shows that the remembered lock does not
    // stop this screen from asking.
    std::size_t sent = 0;
    for (const auto& c : {Case{"answered", true}, Case{"taken down by a link", false}}) {
        SCOPED_TRACE(c.name);
        // Without this the first round's end would satisfy the second round's wait at once.
        ends.clear();
        startFlow();
        driver.tap(driver.get(kSaveButton));
        ASSERT_TRUE(waitUntil([&] {
            return driver.screenText().find(localized("shortlist_locked_by_uni_error_description")) !=
                   std::string::npos;
        })) << driver.screenText();
        EXPECT_TRUE(ends.empty());
        if (c.answered) {
            driver.answerAlert(localized("ok_button_title"));
        } else {
            // Takes the alert down without any of its buttons being pressed, so the flow cannot
            // rely on the button's action alone to end.
            kestrova::dismissPresentations(*nav, false);
        }
        ASSERT_TRUE(waitUntil([&] { return !ends.empty(); }));
        // Complete, but not to be opted in by the parent: the school would refuse again.
        EXPECT_EQ(ends, std::vector{false});
        EXPECT_EQ(stackAtEnd, 1u) << "back where the flow started";
        EXPECT_EQ(nav->topViewController(), root);
        EXPECT_EQ(nav->presentedViewController(), nullptr);
        EXPECT_TRUE(kestrova::shortlist_detail::schoolLocksShortlists(student))
            << "the device remembers the school's lock";
        EXPECT_EQ(bodies("SetTalentStatus").size(), ++sent);
    }
}

// The session loses its profile while the screen is still up; the button must then end the flow
// with false rather than leave the student stuck on it.
TEST_F(OnBoardingShortlistFlowTest, WithoutAProfileTheFlowEndsIncomplete) {
    signInAs(kOptinEmail);
    startFlow();
    signOut();
    driver.tap(driver.get(kSaveButton));
    ASSERT_TRUE(waitUntil([&] { return !ends.empty(); }));
    EXPECT_EQ(ends, std::vector{false});
}

}  // namespace
