// The profile's opt-in card against the local platform server: the switch's roads to the server
// (an opt-in, a failure, a school that forbids shortlists), the missing-information refusal, the
// description screen, and the answers that land after the student changed their mind.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/core/ScreenHosting.h"
#include "app/shortlist/ShortListDescriptionView.h"
#include "app/shortlist/ShortlistOptionView.h"
#include "app/shortlist/ShortlistOptionViewModel.h"
#include "platform/views/Node.h"
#include "tests/app/shortlist/OptinTestSupport.h"
#include "tests/support/HeldAnswer.h"
#include "tools/platform-server/PlatformServer.h"

namespace {

using kestrova::AttributionClient;
using kestrova::ProfileNavigationAction;
using kestrova::ShortlistOptionViewModel;
using kestrova::localized;
using namespace optintest;
using testsupport::HeldAnswer;

// The switch is on screen only while nothing is being saved, so a lookup of this key also tells
// whether the spinner has taken its place.
constexpr const char* kToggle = "user_profile_shortlist_options_toggle";

class ShortlistOptionTest : public OptinTest {
protected:
    std::shared_ptr<ShortlistOptionViewModel> makeCard() {
        // Each call adds one more recorder to the same subject. A test that makes two cards would
        // see one action recorded twice; the one that does so expects no actions at all.
        navigation.sink([this](const ProfileNavigationAction& action) { navigations.push_back(action); }).store(bag);
        auto model = ShortlistOptionViewModel::make(
            env().sessionManager->publisher.compactMap([](const kestrova::Session& session) { return session.state.profile(); }),
            navigation, optinRequests.eraseToAnyPublisher());
        show(views::Node(kestrova::ShortlistOptionView{model}));
        return model;
    }
    void toggle() { driver.toggle(driver.get(kToggle)); }
    // The badge is recognised by its entry in the dump of the views. The text must match letter by
    // letter, including the spelling of the parameter.
    bool hasBadge() const { return driver.dump().find("BadgeViewModifier(isVisbile: true)") != std::string::npos; }
    bool waitForAnswer(const std::shared_ptr<ShortlistOptionViewModel>& model) {
        // Both sides have to be done: the model has stopped loading, and each request received has
        // its answer. If nothing was sent the counts are 0 and 0, so the wait ends as soon as the
        // model is not loading.
        return waitUntil([&] { return !model->isLoading.get() && answered("SetTalentStatus") == bodies("SetTalentStatus").size(); });
    }

    reactive::PassthroughSubject<ProfileNavigationAction> navigation;
    reactive::PassthroughSubject<reactive::Unit> optinRequests;
    std::vector<ProfileNavigationAction> navigations;
    reactive::SubscriptionBag bag;
};

// One way an opt-in can go: what is set up beforehand, and what the switch, the navigation and the
// alert must look like afterwards.
struct Road {
    const char* name;
    const char* email;
    std::optional<int> serverStatus;  // an answer the server gives instead of the profile
    // Decides whether a successful opt-in still asks for the congratulation screen, which is shown
    // once.
    bool congratulationShownBefore;
    bool switchOnAfter;
    bool asksForShortlistEnabled;
    // Empty means that no alert may appear, which includes the plain server failure.
    std::optional<const char*> alertTitleKey;
};

class ShortlistOptinRoad : public ShortlistOptionTest, public ::testing::WithParamInterface<Road> {};

TEST_P(ShortlistOptinRoad, SwitchingOnReachesTheServerAndEndsAsTheAnswerSays) {
    const Road road = GetParam();
    const auto student = signInAs(road.email);
    if (road.congratulationShownBefore) markCongratulationShown();
    // Held, so the answer is still on its way while the test looks at the screen.
    HeldAnswer answer(platform.server(), {.path = rpcPath("SetTalentStatus"), .status = road.serverStatus});
    // The hold on the answer is already in place when the card is made, so the reply cannot slip
    // past before the loading state is checked.
    auto model = makeCard();
    ASSERT_FALSE(model->isShortlistEnabled.get());
    EXPECT_TRUE(hasBadge()) << "the card is marked while the opt-in is off";

    toggle();
    EXPECT_TRUE(model->isLoading.get()) << "the spinner replaces the switch while the change is saved";
    EXPECT_FALSE(driver.exists(kToggle));
    ASSERT_TRUE(answer.release());
    ASSERT_TRUE(waitForAnswer(model));

    const auto sent = bodies("SetTalentStatus");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["is_shortlist_optin"], true);
    EXPECT_EQ(sent[0]["student_profile_id"], student.studentProfileId.uuidString());
    // A request that succeeds does not always leave the switch on. For the closed school the
    // server answers with a profile that is not opted in, and the switch has to follow that
    // profile, not the value that was sent.
    EXPECT_EQ(model->isShortlistEnabled.get(), road.switchOnAfter);
    EXPECT_EQ(sessionProfile().isShortlistOptin, road.switchOnAfter) << "the session holds what the server answered";
    EXPECT_EQ(eventNames("shortlist_optin_click", "click_type"), std::vector<std::string>{"optin"});
    // The navigation and the attribution go together: both happen at the first successful opt-in,
    // and neither happens when the congratulation was shown before or the opt-in did not hold.
    EXPECT_EQ(navigations.size(), road.asksForShortlistEnabled ? 1u : 0u);
    EXPECT_EQ(attributions->size(), road.asksForShortlistEnabled ? 1u : 0u);
    if (road.asksForShortlistEnabled) {
        EXPECT_EQ(navigations[0], ProfileNavigationAction::shortlistEnabled());
        EXPECT_EQ((*attributions)[0], AttributionClient::Event::shortlistable);
    }
    const auto views = screenViews();
    const bool lockedViewed = std::find(views.begin(), views.end(), "shortlist_locked_by_uni") != views.end();
    // Only the refusal by the school opens an alert and tracks the locked screen. A 500 puts the
    // switch back without either.
    if (road.alertTitleKey) {
        ASSERT_TRUE(model->alertViewModel.get().has_value());
        EXPECT_EQ(model->alertViewModel.get()->title, localized(*road.alertTitleKey));
        EXPECT_EQ(model->alertViewModel.get()->message, localized("shortlist_locked_by_uni_error_description"));
        EXPECT_TRUE(lockedViewed);
        driver.answerAlert(localized("ok_button_title"));
        EXPECT_FALSE(model->alertViewModel.get().has_value()) << "the alert's button closes it";
    } else {
        EXPECT_FALSE(model->alertViewModel.get().has_value());
        EXPECT_FALSE(lockedViewed);
    }
    EXPECT_TRUE(driver.exists(kToggle)) << "the switch is back";
    // The badge is the inverse of the switch: still there after a failure or a refusal, gone after
    // an opt-in that held.
    EXPECT_EQ(hasBadge(), !road.switchOnAfter);
}

// The first two rows differ only in whether the congratulation was shown, and so only in the
// follow-up. The last two both end with the switch off, one through an error and one through a
// normal answer. The row names become part of the test names, so they must be unique and contain
// no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Roads, ShortlistOptinRoad,
    ::testing::Values(Road{"FirstOptinOnTheDevice", kDemoEmail, std::nullopt, false, true, true, std::nullopt},
                      Road{"OptinAfterTheScreenWasShown", kDemoEmail, std::nullopt, true, true, false, std::nullopt},
                      Road{"ServerFailure", kDemoEmail, 500, false, false, false, std::nullopt},
                      Road{"SchoolForbidsShortlists", kClosedSchoolEmail, std::nullopt, false, false, false,
                           "shortlist_locked_by_uni_error_title"}),
    [](const ::testing::TestParamInfo<Road>& info) { return std::string(info.param.name); });

TEST_F(ShortlistOptionTest, MissingInformationIsRefusedLocallyAndSwitchingOffIsNever) {
    auto student = signInAs(kOptinEmail);
    auto model = makeCard();
    EXPECT_TRUE(model->hasMissingInfo.get());

    toggle();
    // Checked without waiting, because the refusal is decided in the card and needs no answer from
    // the server.
    ASSERT_TRUE(model->alertViewModel.get().has_value());
    EXPECT_EQ(model->alertViewModel.get()->title, localized("optin_shortlist_missing_info_alert_title"));
    EXPECT_FALSE(model->isShortlistEnabled.get());
    // Another flow asking for the opt-in meets the same refusal.
    driver.answerAlert(localized("ok_button_title"));
    // Requests from outside pass the same check as the switch, so they cannot be used to get
    // around the missing information.
    optinRequests.send();
    driver.settle();
    EXPECT_TRUE(model->alertViewModel.get().has_value());
    driver.answerAlert(localized("ok_button_title"));
    // After two refused attempts nothing has been sent and no click has been tracked.
    EXPECT_TRUE(bodies("SetTalentStatus").empty());
    EXPECT_TRUE(tracking->named("shortlist_optin_click").empty());

    // An opted-in student without a language can still opt out.
    student.isShortlistOptin = true;
    // Puts the opted-in profile into the session directly, and the card takes the value over
    // without a request of its own. The information is still missing, which is the point of the
    // next step.
    signIn(student);
    ASSERT_TRUE(model->isShortlistEnabled.get());
    toggle();
    ASSERT_TRUE(waitForAnswer(model));
    const auto sent = bodies("SetTalentStatus");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["is_shortlist_optin"], false);
    EXPECT_FALSE(model->isShortlistEnabled.get());
    EXPECT_TRUE(navigations.empty());
}

TEST_F(ShortlistOptionTest, AFailedChangeGoesBackToTheOppositeOfWhatItCarried) {
    const auto student = signInAs(kDemoEmail);
    const auto calls = holdTalentStatusCalls();
    auto model = makeCard();
    // The switch turned on, then an opt-out asked for while the first answer is still out.
    toggle();
    // Called on the model because the spinner has replaced the switch, so there is nothing on
    // screen to tap.
    model->setShortlistEnabled(false);
    // Both calls are held by the test, which can now answer them in the order and the way it
    // chooses.
    ASSERT_EQ(calls->size(), 2u);
    EXPECT_FALSE(model->isShortlistEnabled.get());

    // The first call carried on, so its failure means off. The current value is already off
    // because of the second call, and merely flipping it would turn the switch on.
    fail((*calls)[0]);
    // Loading ends with the first call's failure, although the second call is still unanswered.
    ASSERT_TRUE(waitUntil([&] { return !model->isLoading.get(); }));
    EXPECT_FALSE(model->isShortlistEnabled.get()) << "the failed opt-in leaves the switch off, not the inverse of its current value";
    succeed((*calls)[1], student);
    ASSERT_TRUE(waitUntil([&] { return !sessionProfile().isShortlistOptin; }));
    EXPECT_FALSE(model->isShortlistEnabled.get());
}

TEST_F(ShortlistOptionTest, AnotherStudentDoesNotReceiveThePreviousStudentsValue) {
    const auto student = signInAs(kDemoEmail);
    const auto calls = holdTalentStatusCalls();
    auto model = makeCard();
    toggle();
    ASSERT_EQ(calls->size(), 1u);
    // The form took its student id when the request was sent, so a later change of profile cannot
    // redirect it.
    EXPECT_EQ((*calls)[0].form.studentProfileId, student.studentProfileId);

    auto other = student;
    // Only the profile id differs from the first student, which isolates the id as the thing that
    // makes the profile another one.
    other.studentProfileId = foundation::UUID::fromString("1a2b3c4d-5e6f-4a7b-8c9d-0e1f2a3b4c5d").value();
    signIn(other);
    driver.settle();
    EXPECT_EQ(calls->size(), 1u) << "a new profile sends nothing by itself";
    // The late answer to the first student's request still has to end the loading state.
    succeed((*calls)[0], student);
    ASSERT_TRUE(waitUntil([&] { return !model->isLoading.get(); }));
}

// An opt-in still on its way when the student logs out (and maybe another signs in): its answer
// puts nobody's profile back into the session, asks for no screen, and the drop is logged.
TEST_F(ShortlistOptionTest, AnAnswerAfterALogoutOrAnotherSignInLeavesTheSessionAlone) {
    for (const bool anotherSignsIn : {false, true}) {
        SCOPED_TRACE(anotherSignsIn ? "another student signs in" : "a logout");
        const auto student = signInAs(kDemoEmail);
        const auto calls = holdTalentStatusCalls();
        // Both records are emptied for each pass. A drop logged in the first pass would otherwise
        // satisfy the second pass's wait before its answer had arrived.
        navigations.clear();
        probe.logs->clear();
        auto model = makeCard();
        toggle();
        ASSERT_EQ(calls->size(), 1u);

        // The request was sent under the old session and is answered after that session is over.
        // In the second pass another student is already signed in by then.
        signOut();
        std::optional<kestrova::UserProfile> next;
        if (anotherSignsIn) next = signInAs(kOptinEmail);
        succeed((*calls)[0], student);
        // The answer belongs to a session that is over: none of its handlers runs, and the drop is logged.
        const auto dropped = [&] {
            // The messages are fetched anew at each try, and the entry must equal this text
            // exactly, so a change of wording in the log has to be made here too.
            const auto messages = probe.logs->messages();
            return std::find(messages.begin(), messages.end(),
                             "Answer dropped: the session changed hands since its request was sent") != messages.end();
        };
        // A dropped answer changes nothing else that could be waited for. Without this wait the
        // checks below could pass simply because the answer had not come in yet.
        ASSERT_TRUE(waitUntil(dropped));

        const auto session = env().sessionManager->sessionSubject.value();
        if (next) {
            ASSERT_TRUE(session.state.profile());
            // The answer carried the first student's profile, so both the id and the name must
            // still be those of the second.
            EXPECT_EQ(session.state.profile()->userId, next->userId) << "the new student's own profile";
            EXPECT_EQ(session.state.profile()->firstName, next->firstName);
        } else {
            EXPECT_EQ(session.state.kind(), kestrova::Session::State::Kind::loggedOut) << "no profile without its token";
        }
        EXPECT_TRUE(navigations.empty());
        EXPECT_TRUE(attributions->empty());
        // Leaves no session behind, so the next pass begins with its own sign-in.
        signOut();
    }
}

TEST_F(ShortlistOptionTest, TheMoreInformationLinkOpensTheDescription) {
    signInAs(kDemoEmail);
    auto model = makeCard();
    int opened = 0;
    model->presentShortlistExplanation.sink([&](reactive::Unit) { ++opened; }).store(bag);
    driver.tap(driver.get("user_profile_shortlist_options_more_information_button_title"));
    EXPECT_EQ(opened, 1);

    // The card only announces that the explanation is wanted. Opening the screen is left to
    // whoever listens, so the test pushes it itself.
    push(kestrova::screenContainer<kestrova::ShortListDescriptionView>(std::make_shared<kestrova::ShortListDescriptionViewModel>()));
    for (const char* key : {"onboarding_shortlist_more_info_view_title", "onboarding_shortlist_more_info_description_section_one_first_description",
                            "onboarding_shortlist_more_info_description_section_one_second_description",
                            "onboarding_shortlist_more_info_description_section_two_description"}) {
        // The descriptions are looked for by their translated text, while the section title below
        // is found by its key.
        EXPECT_TRUE(driver.findText(localized(key)).has_value()) << key;
    }
    EXPECT_TRUE(driver.exists("onboarding_shortlist_more_info_description_section_one_title"));
}

}  // namespace

// The opt-in's answer is lost after the server stored it: the same opt-in is sent again and
// answered, so the switch ends on, as the session does, with no failure told and nothing to read
// back, and the server holds her opted in.
TEST_F(ShortlistOptionTest, AnOptinWhoseAnswerWasLostAfterTheServerStoredItEndsOn) {
    signInAs(kDemoEmail);
    // Marked as shown beforehand, so that the opt-in does not also ask for the congratulation
    // screen.
    markCongratulationShown();
    auto model = makeCard();
    const auto path = rpcPath("SetTalentStatus");
    // Taken before the switch is touched, to show later that the number of profile reads has not
    // moved.
    const auto readsBefore = platform.server().requests(rpcPath("GetProfile")).size();
    // The connection is cut, yet the server still carries out the request. The app therefore sees
    // a failure while the opt-in is already stored.
    platform.server().injectFault({.path = path, .actsAfterCut = true});
    toggle();
    // The app's clock stands still until the test moves it: the second try leaves after this.
    ASSERT_TRUE(platform.server().waitForAnswers(path, 1, std::chrono::seconds(30))) << "the server acted on the first";
    // Moves the app's clock through the pauses between tries until the model has finished loading.
    ASSERT_TRUE(waitThroughTries([&] { return !model->isLoading.get(); }));
    EXPECT_TRUE(model->isShortlistEnabled.get()) << "the switch shows what the server holds";
    EXPECT_TRUE(sessionProfile().isShortlistOptin);
    EXPECT_FALSE(model->alertViewModel.get().has_value());
    EXPECT_TRUE(driver.exists(kToggle));
    EXPECT_NE(driver.topLayer().message, localized("refused_shortlist_optin_message"));

    ASSERT_TRUE(platform.server().waitForAnswers(path, 2, std::chrono::seconds(30))) << "both sends were handled";
    // Two bodies arrived but only one answer went out, which is how the cut shows in the log.
    // Equal bodies mean that the repeat sets the same value again and cannot undo the first.
    const auto sent = bodies("SetTalentStatus");
    ASSERT_EQ(sent.size(), 2u) << "sent again once";
    EXPECT_EQ(sent[0], sent[1]) << "the same opt-in";
    EXPECT_EQ(sent[1]["is_shortlist_optin"], true);
    EXPECT_EQ(answered("SetTalentStatus"), 1u) << "the second send answered";
    // Has to stand before the read below, which asks for the profile itself and would raise this
    // count by one.
    EXPECT_EQ(platform.server().requests(rpcPath("GetProfile")).size(), readsBefore) << "an answered opt-in is not read back";
    // Asks the server and not the session, since the session only shows what the app believes.
    const auto held = testsupport::awaitOnMainQueue(env().services->userProfile.getProfile(), mainQueue);
    ASSERT_TRUE(held);
    EXPECT_TRUE(held->isShortlistOptin) << "what the server holds";
}
