// The school choice step: the kinds of school, the partnership banner, the self-taught and next
// buttons, the single sign-on activation's outcomes, and the school search's debounce and scope.
#include <gtest/gtest.h>

#include "AccountService/AccountService.h"
#include "UserProfileService/UserProfileService.h"
#include "app/core/AppEnvironment.h"
#include "app/core/SessionManager.h"
#include "NavigationRouter/NavigationRouter.h"
#include "app/onboarding/SchoolChoiceViewModel.h"
#include "app/onboarding/SchoolSearchViewModel.h"
#include "platform/dispatch/TestScheduler.h"
#include "platform/reactive/Empty.h"
#include "platform/reactive/Fail.h"
#include "platform/reactive/Just.h"
#include "services/Services/Services.h"
#include "tests/app/onboarding/SignupTestSupport.h"
#include "tests/support/AnalyticsRecorder.h"
#include "tests/support/AppEnvironmentFixture.h"

namespace {

using kestrova::SchoolChoiceViewModel;
using Type = SchoolChoiceViewModel::SchoolChoiceState::Type;
// The case of a navigation, in the order of the navigation's variant.
enum class NavKind { signUp, ssoActivationConnect, ssoActivationMonolith, finishSsoSignin };
// The cast maps the variant's index straight onto the enumerators, so index 0 reads as signUp and
// index 3 as finishSsoSignin. Reordering either list without the other still compiles and makes
// the tests compare the wrong kinds.
NavKind kindOf(const SchoolChoiceViewModel::Navigation& navigation) { return static_cast<NavKind>(navigation.value.index()); }
using signuptest::SchoolFlags;
using signuptest::school;

class SchoolChoiceTest : public testsupport::AppEnvironmentTest {
protected:
    // The member initialisers run before this body, so the model already exists when the recorder
    // is installed; its events reach the recorder only because analytics is looked up later, not
    // kept from construction.
    SchoolChoiceTest() {
        env().analytics = tracking;
        // The sink records navigations in the order they are sent, so the tests can check both how
        // many there were and which came first.
        model->navigation.sink([this](const SchoolChoiceViewModel::Navigation& navigation) { navigations.push_back(navigation); })
            .store(subscriptions);
    }

    bool hasBanner() const { return model->errorBanner.get().has_value(); }
    // Looks for the exact message among what the probe has gathered so far. Nothing here clears
    // that list, so a negative check also covers the earlier steps of the same test.
    bool logged(const std::string& message) const {
        const auto messages = probe.logs->messages();
        return std::find(messages.begin(), messages.end(), message) != messages.end();
    }
    // Answers the retrieval with `answer` and, for an existing account, the profile load with `profile`.
    void answerRetrieval(reactive::AnyPublisher<kestrova::RetrieveSessionResponse, kestrova::RetrieveSessionError> answer,
                         std::optional<kestrova::UserProfile> profile = std::nullopt) {
        // The answer is captured by value because the stub is called after this helper has
        // returned. The URL, the state and the school are ignored, so a test that cares about them
        // has to wrap the stub.
        env().services->account.retrieveSession = [answer](const foundation::URL&, const foundation::UUID&,
                                                           const std::optional<kestrova::SchoolAutoComplete>&) { return answer; };
        // Without a profile the load fails. That is how a case asks for a failing load, and it
        // also shows that a path which succeeds with no profile never needed the load.
        env().services->userProfile.getProfile = [profile]() -> reactive::AnyPublisher<kestrova::UserProfile, kestrova::UserProfileServiceError> {
            if (profile) return reactive::Just(*profile).setFailureType<kestrova::UserProfileServiceError>();
            return reactive::Fail<kestrova::UserProfile, kestrova::UserProfileServiceError>(kestrova::UserProfileServiceError::unknown());
        };
    }
    // Chooses a career-centre school with sign-on, presses next and comes back from the page.
    void signInOnThePage() {
        model->didSelect(school("Lyon Career Centre", {.intranet = true, .hasSso = true}));
        model->didTapOnNext();
        // The redirect carries the model's own connect state, as a genuine answer to this attempt
        // would. The sessions object plays the page, so no browser is involved.
        sessions.states.send(kestrova::WebAuthenticationSessionState::success(
            *foundation::URL::fromString("kestrova://connect_signin?code=abc&state=" + model->connectState().uuidString())));
        // Waits for the end of loading with a limit of 30. The result is dropped, so a wait that
        // runs out shows up only in the caller's own checks.
        mainQueue.runUntil([&] { return !model->isLoading.get(); }, 30);
    }

    // Shared with the environment, which lets a test read the events and traits after the model
    // has sent them.
    std::shared_ptr<testsupport::AnalyticsRecorder> tracking = std::make_shared<testsupport::AnalyticsRecorder>();
    // Declared before the model because the model's initialiser takes its container; swapping the
    // two would use it before it is constructed.
    signuptest::FakeSessions sessions;
    std::shared_ptr<SchoolChoiceViewModel> model = SchoolChoiceViewModel::make(sessions.container());
    // Grows over a whole test unless the test clears it, so a second step is checked at index 1.
    std::vector<SchoolChoiceViewModel::Navigation> navigations;
    // Counts error reports, but only in a test that points the monitoring hook at it.
    int reported = 0;
    // Declared last and so destroyed first, ahead of the vector that the sink writes to through
    // this.
    reactive::SubscriptionBag subscriptions;
};

// The table fixes the precedence of the flags: without intranet a school is public even when it
// has sign-on, and with both sign-on flags set, hasSso wins over qzConnectHasSso.
TEST_F(SchoolChoiceTest, EachSchoolHasItsKindAndCareerCentresShowThePartnershipBanner) {
    struct Case {
        SchoolFlags flags;
        Type type;
    } cases[] = {
        {{.intranet = false, .hasSso = true}, Type::public_},
        {{.intranet = true, .hasSso = true, .qzConnectHasSso = true}, Type::ccWithSSO},
        {{.intranet = true, .qzConnectHasSso = true}, Type::connectSSO},
        {{.intranet = true}, Type::ccWithoutSSO},
    };
    // One model takes the choices in turn, so each one must overwrite the type left by the one
    // before.
    for (const auto& c : cases) {
        const auto chosen = school("School", c.flags);
        model->didSelect(chosen);
        EXPECT_EQ(model->state->type, c.type);
        EXPECT_EQ(model->state->schoolName, "School");
        EXPECT_TRUE(model->state->isSchoolChoosen);
        EXPECT_EQ(model->schoolPatnershipViewModel.get().has_value(), c.type != Type::public_);
    }
    // A fresh state has its own type, which keeps "nothing chosen yet" apart from a public school.
    EXPECT_EQ(SchoolChoiceViewModel::SchoolChoiceState().type, Type::undefined);

    model->didSelect(school("Lyon Career Centre", {.intranet = true}));
    const auto banner = *model->schoolPatnershipViewModel.get();
    EXPECT_EQ(banner.value, "Kestrova works with Lyon Career Centre");
    EXPECT_EQ(banner.schoolLogoUrl->absoluteString(), "https://static.kestrova.test/schools/logo.png");
    EXPECT_EQ(banner.kestrovaIconName, "ic_kestrova_filled");
    EXPECT_EQ(banner.schoolPlaceholderIconName, "school_placeholder");
    model->didSelect(school("Public", {}));
    EXPECT_FALSE(model->schoolPatnershipViewModel.get()) << "a public school after a career centre removes the banner";
}

TEST_F(SchoolChoiceTest, NextSignsUpWithTheSchoolAndSelfTaughtSignsUpAloneThenResets) {
    model->didTapOnNext();
    EXPECT_TRUE(navigations.empty()) << "no school, no way on";

    // Only intranet is set, which the table above maps to ccWithoutSSO, so next goes to sign-up
    // and opens no page.
    const auto careerCentre = school("Career Centre", {.intranet = true});
    model->didSelect(careerCentre);
    model->didTapOnNext();
    ASSERT_EQ(navigations.size(), 1u);
    EXPECT_EQ(kindOf(navigations[0]), NavKind::signUp);
    EXPECT_EQ(*navigations[0].signupType(), kestrova::SignupType::school(careerCentre));
    EXPECT_TRUE(sessions.made->empty()) << "no sign-on for a career centre without it";
    EXPECT_TRUE(model->schoolPatnershipViewModel.get()) << "going on keeps the state and the banner";

    model->didTapOnSelfTaught();
    ASSERT_EQ(navigations.size(), 2u);
    EXPECT_EQ(*navigations[1].signupType(), kestrova::SignupType::selfTaught());
    // The whole list is compared, so this also proves that choosing a school and pressing next
    // sent no event of their own.
    EXPECT_EQ(tracking->eventNames(), std::vector<std::string>{"self_taught"});
    EXPECT_FALSE(model->state->isSchoolChoosen);
    EXPECT_EQ(model->state->schoolName, "");
    EXPECT_FALSE(model->schoolPatnershipViewModel.get());
}

TEST_F(SchoolChoiceTest, ThePickerOpensAnewEachTimeAndClosesOnAChoice) {
    model->didTapOnSchoolPicker();
    const auto first = model->schoolSearchViewModel.get();
    ASSERT_TRUE(first);
    // Clearing the published search model stands for the sheet being dismissed. No school was
    // selected on it, so the choice must stay untouched.
    model->schoolSearchViewModel.set(nullptr);  // dismissed without a choice
    EXPECT_FALSE(model->state->isSchoolChoosen);
    model->didTapOnSchoolPicker();
    const auto second = model->schoolSearchViewModel.get();
    ASSERT_TRUE(second);
    // The first pointer is still held here, so its address cannot be reused and different pointers
    // really mean different search models.
    EXPECT_NE(first, second);
    // The choice is made on the search model alone; the choice model has to notice it, take over
    // the school and drop the picker.
    second->selectedSchool.set(school("Picked", {}));
    EXPECT_EQ(model->state->schoolName, "Picked");
    EXPECT_FALSE(model->schoolSearchViewModel.get()) << "the choice closes the picker";
}

TEST_F(SchoolChoiceTest, TheSignOnPageNamesTheSchoolAndItsEndsShowWhatTheyMean) {
    // Each report adds one, so the later count covers the cancelled attempt as well as the failed
    // one.
    env().monitoring->notifyError = [this](const foundation::AnyError&) { ++reported; };
    const auto chosen = school("Lyon Career Centre", {.intranet = true, .qzConnectHasSso = true});
    model->didSelect(chosen);
    model->didTapOnNext();
    ASSERT_EQ(sessions.made->size(), 1u);
    // Copied rather than referenced, because the next attempt adds to the vector and could move
    // its elements, while this state is compared again afterwards.
    const auto made = sessions.made->front();
    EXPECT_FALSE(made.loginHint);
    EXPECT_EQ(made.info, (kestrova::WebAuthenticationConnectionInfo{"school.test", "Lyon Career Centre", chosen.logoUrl, std::nullopt, true}));
    EXPECT_EQ(made.state, model->connectState());
    // A second model built on the same sessions must still get a different state, so the state
    // belongs to the model and not to the container.
    EXPECT_NE(made.state, SchoolChoiceViewModel::make(sessions.container())->connectState()) << "each screen makes its own state";
    EXPECT_NE(made.state, foundation::UUID());
    EXPECT_EQ(*sessions.started, 1);

    using Code = authservices::ASWebAuthenticationSessionError::Code;
    sessions.states.send(kestrova::WebAuthenticationSessionState::error(authservices::ASWebAuthenticationSessionError(Code::canceledLogin)));
    EXPECT_FALSE(hasBanner()) << "a cancelled page says nothing";
    EXPECT_FALSE(logged("ASWebAuthenticationSessionError"));
    EXPECT_FALSE(model->isLoading.get());

    // A cancelled attempt must leave the screen usable, so pressing next again opens a second
    // page.
    model->didTapOnNext();
    ASSERT_EQ(sessions.made->size(), 2u);
    EXPECT_EQ((*sessions.made)[1].state, made.state) << "every attempt keeps the state";
    // Any code other than cancellation is meant to stand for a real failure here: it shows the
    // banner, logs the error and reports it. The count of 1 also proves that the earlier
    // cancellation was not reported.
    sessions.states.send(kestrova::WebAuthenticationSessionState::error(
        authservices::ASWebAuthenticationSessionError(Code::presentationContextInvalid)));
    EXPECT_TRUE(hasBanner());
    EXPECT_TRUE(logged("ASWebAuthenticationSessionError"));
    EXPECT_EQ(reported, 1);

    model->didTapOnNext();
    // Checked before the page has answered, so the banner can only have been removed by the press
    // itself.
    EXPECT_FALSE(hasBanner()) << "next clears the banner first";
    sessions.states.send(kestrova::WebAuthenticationSessionState::unknown());
    EXPECT_TRUE(hasBanner());
}

TEST_F(SchoolChoiceTest, ARetrievalEndsInOneOutcome) {
    using Response = kestrova::RetrieveSessionResponse;
    using Error = kestrova::RetrieveSessionError;
    // An empty navigation means that the screen must stay where it is. A null log means that the
    // case does not check the log, not that nothing was logged.
    struct Case {
        const char* name;
        reactive::AnyPublisher<Response, Error> answer;
        std::optional<kestrova::UserProfile> profile;
        std::optional<NavKind> navigation;
        bool banner;
        const char* log;
    };
    const auto userInfo = kestrova::UserInfoConnect{"Lina", "Perrin", "universite-de-lyon-career-centre"};
    const auto found = school("Found by the account service", {.intranet = true});
    // A successful retrieval is split by the profile: fully signed up finishes the sign-in, not
    // fully signed up goes to the monolith activation, and a failed load shows the banner. An
    // account not yet created goes to the connect activation although the profile stub would fail,
    // so that path does not depend on the profile.
    const std::vector<Case> cases = {
        {"signed up already", reactive::Just(Response::ok()).setFailureType<Error>(), signuptest::profile(true), NavKind::finishSsoSignin,
         false, nullptr},
        {"legacy account", reactive::Just(Response::ok()).setFailureType<Error>(), signuptest::profile(false),
         NavKind::ssoActivationMonolith, false, nullptr},
        {"no account yet", reactive::Just(Response::accountNotCreated(userInfo, found)).setFailureType<Error>(), std::nullopt,
         NavKind::ssoActivationConnect, false, nullptr},
        {"profile load fails", reactive::Just(Response::ok()).setFailureType<Error>(), std::nullopt, std::nullopt, true, nullptr},
        {"state mismatch", reactive::Fail<Response, Error>(Error::stateMismatch()), std::nullopt, std::nullopt, true, nullptr},
        {"keychain", reactive::Fail<Response, Error>(Error::keychain(kestrova::KeychainAccessorError::serializationFailed())), std::nullopt,
         std::nullopt, true, "fail to store authentication token"},
        // No school for the student's organisation: the retrieval ends without a value.
        {"no value", reactive::Empty<Response, Error>(), std::nullopt, std::nullopt, true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one model, so what the previous one left is cleared first; otherwise its
        // navigation or banner would be counted for this case. The log is not cleared.
        navigations.clear();
        model->errorBanner.set(std::nullopt);
        answerRetrieval(c.answer, c.profile);
        signInOnThePage();
        EXPECT_FALSE(model->isLoading.get()) << "the wait ends";
        EXPECT_EQ(hasBanner(), c.banner);
        // On a mismatch this leaves the whole test, which keeps the index below from reading an
        // empty vector.
        ASSERT_EQ(navigations.size(), c.navigation ? 1u : 0u);
        if (c.navigation) {
            EXPECT_EQ(kindOf(navigations[0]), *c.navigation);
        }
        if (c.log) {
            EXPECT_TRUE(logged(c.log));
        }
    }
    // Runs after the loop, so it covers the log of all the cases: a failed retrieval must not be
    // logged as a failure of the page.
    EXPECT_FALSE(logged("ASWebAuthenticationSessionError"));
}

TEST_F(SchoolChoiceTest, AStudentSignedUpAlreadyIsSignedInEverywhereBeforeGoingOn) {
    answerRetrieval(reactive::Just(kestrova::RetrieveSessionResponse::ok()).setFailureType<kestrova::RetrieveSessionError>(),
                    signuptest::profile(true));
    signInOnThePage();
    ASSERT_EQ(navigations.size(), 1u);
    const auto session = env().sessionManager->sessionSubject.value();
    EXPECT_EQ(session.event, kestrova::Session::Event::login);
    ASSERT_TRUE(session.state.profile());
    const auto traits = tracking->traits();
    ASSERT_EQ(traits.size(), 2u);
    // The order matters: the user's id is set first and the school's second. Only the key of the
    // second is checked, not its value.
    EXPECT_EQ(traits[0], std::make_pair(kestrova::AnalyticsTraits::userId, std::string("6F1C2B9E-3D4A-4E8B-9C7D-1A2B3C4D5E60")));
    EXPECT_EQ(traits[1].first, kestrova::AnalyticsTraits::schoolId);

    navigations.clear();
    answerRetrieval(reactive::Just(kestrova::RetrieveSessionResponse::ok()).setFailureType<kestrova::RetrieveSessionError>(),
                    signuptest::profile(false));
    // The first half left a login in the subject. Sending a logout first means that the check at
    // the end can pass only if the legacy path sends no login.
    env().sessionManager->sessionSubject.send(kestrova::Session{kestrova::Session::State::loggedOut(), kestrova::Session::Event::logout});
    signInOnThePage();
    ASSERT_EQ(navigations.size(), 1u);
    // Gives null for any other kind of navigation, so the assertion below checks the kind before
    // the profile is read.
    const auto* monolith = std::get_if<SchoolChoiceViewModel::Navigation::SsoActivationMonolith>(&navigations[0].value);
    ASSERT_TRUE(monolith);
    EXPECT_FALSE(monolith->profile.isFullySignedUp);
    EXPECT_EQ(env().sessionManager->sessionSubject.value().event, kestrova::Session::Event::logout) << "a legacy account is not signed in yet";
}

// The page redirects to the app's own scheme, which reaches the app as a sign-in link.
TEST_F(SchoolChoiceTest, TheSignInLinkAnswersTheAttemptUnderWay) {
    std::vector<std::string> retrieved;
    answerRetrieval(reactive::Just(kestrova::RetrieveSessionResponse::ok()).setFailureType<kestrova::RetrieveSessionError>(),
                    signuptest::profile(false));
    // The stub is copied before it is replaced, and the wrapper calls the copy; calling through
    // the environment instead would call the wrapper again without end.
    auto answer = env().services->account.retrieveSession;
    env().services->account.retrieveSession = [&, answer](const foundation::URL& url, const foundation::UUID& state,
                                                          const std::optional<kestrova::SchoolAutoComplete>& school) {
        // Recorded before answering, so the list counts the retrievals that were started, whatever
        // their outcome.
        retrieved.push_back(url.absoluteString());
        return answer(url, state, school);
    };
    // The link carries the right state from the start, so what makes it be ignored at first is
    // only that next has not been pressed.
    const auto link = "kestrova://connect_signin?code=abc&state=" + model->connectState().uuidString();
    env().router->handle(*foundation::URL::fromString(link));
    mainQueue.runUntilIdle();
    EXPECT_TRUE(retrieved.empty()) << "no attempt of this screen, nothing to answer";

    model->didSelect(school("Lyon Career Centre", {.intranet = true, .hasSso = true}));
    model->didTapOnNext();
    // Differs from the real link in its state alone, so the state is what turns it away.
    const auto foreign = "kestrova://connect_signin?code=abc&state=" + foundation::UUID::random().uuidString();
    env().router->handle(*foundation::URL::fromString(foreign));
    mainQueue.runUntilIdle();
    EXPECT_TRUE(retrieved.empty()) << "a link for another state answers nothing of this attempt";
    // The page itself sends no result here; the link on its own must complete the attempt.
    env().router->handle(*foundation::URL::fromString(link));
    ASSERT_TRUE(mainQueue.runUntil([&] { return !navigations.empty(); }, 30));
    // One entry, equal to the link: the foreign link started nothing, and the URL reaches the
    // service unchanged.
    EXPECT_EQ(retrieved, std::vector<std::string>{link});
    EXPECT_EQ(kindOf(navigations[0]), NavKind::ssoActivationMonolith);

    // The attempt has its answer: the same link again, or one after a page the student closed,
    // starts nothing.
    env().router->handle(*foundation::URL::fromString(link));
    mainQueue.runUntilIdle();
    model->didTapOnNext();
    ASSERT_EQ(sessions.made->size(), 2u) << "a second attempt";
    // The state is kept between attempts, so the old link still matches it. Closing the page must
    // therefore end the attempt, or the link below would start a retrieval.
    sessions.states.send(kestrova::WebAuthenticationSessionState::error(
        authservices::ASWebAuthenticationSessionError(authservices::ASWebAuthenticationSessionError::Code::canceledLogin)));
    env().router->handle(*foundation::URL::fromString(link));
    mainQueue.runUntilIdle();
    EXPECT_EQ(retrieved.size(), 1u);
    EXPECT_EQ(navigations.size(), 1u);
    EXPECT_FALSE(model->isLoading.get());
}

// ---- The school search

class SchoolSearchTest : public testsupport::AppEnvironmentTest {
protected:
    SchoolSearchTest() {
        // Installed before a test builds its search model, so the model's delay runs on the test's
        // clock. A model built earlier would not be sure to use it.
        env().scheduler = dispatch::AnyScheduler(scheduler);
        env().services->account.searchSchools = [this](const std::string& name, kestrova::SearchSchoolScope scope)
            -> reactive::AnyPublisher<std::vector<kestrova::SchoolAutoComplete>, kestrova::AccountServiceError> {
            // Recorded before the answer is chosen, so a failing search counts too. The text
            // "fail" selects the failure, and other texts return one school of that name.
            searches.push_back({name, scope});
            if (name == "fail") return reactive::Fail<std::vector<kestrova::SchoolAutoComplete>, kestrova::AccountServiceError>(
                kestrova::AccountServiceError::unknown());
            return reactive::Just(std::vector<kestrova::SchoolAutoComplete>{school(name, {})})
                .setFailureType<kestrova::AccountServiceError>();
        };
    }
    std::vector<std::string> names() const {
        std::vector<std::string> list;
        for (const auto& s : searches) list.push_back(s.first);
        return list;
    }

    // Time moves only when a test advances it, so the delays are exact and nothing really waits.
    std::shared_ptr<dispatch::TestScheduler> scheduler = std::make_shared<dispatch::TestScheduler>();
    std::vector<std::pair<std::string, kestrova::SearchSchoolScope>> searches;
};

TEST_F(SchoolSearchTest, TypingIsDebouncedRepeatsAreDroppedAndTheTextGoesAsTyped) {
    kestrova::SchoolSearchViewModel model(kestrova::SearchSchoolScope::publicAndCC);
    scheduler->advance(0.3);
    EXPECT_TRUE(searches.empty()) << "the empty text asks nothing";
    EXPECT_TRUE(model.searchResult->empty());

    // The texts are set at 0, 0.1 and 0.2, and the loop ends at 0.3. That is 0.3 after "l" but
    // only 0.1 after "lyo", so the empty list below proves that each new text restarts the delay.
    for (const char* text : {"l", "ly", "lyo"}) {
        model.searchText.set(text);
        scheduler->advance(0.1);
    }
    EXPECT_TRUE(searches.empty());
    // Completes 0.3 since "lyo" was set, and only that last text is searched.
    scheduler->advance(0.2);
    ASSERT_EQ(names(), std::vector<std::string>{"lyo"});
    EXPECT_EQ(searches[0].second, kestrova::SearchSchoolScope::publicAndCC);
    ASSERT_EQ(model.searchResult->size(), 1u);

    model.searchText.set("lyon");
    scheduler->advance(0.1);
    // "lyon" lasted only 0.1 and never got through the delay. What settles is "lyo", equal to the
    // text searched last, so it is dropped as a repeat.
    model.searchText.set("lyo");
    scheduler->advance(0.3);
    EXPECT_EQ(names().size(), 1u) << "back to the same text within the delay: no new search";

    model.searchText.set("  ");
    scheduler->advance(0.3);
    EXPECT_EQ(names().back(), "  ") << "spaces are sent unchanged";

    // The list held the school returned for the spaces, so finding it empty shows that a failure
    // removes old results.
    model.searchText.set("fail");
    scheduler->advance(0.3);
    EXPECT_TRUE(model.searchResult->empty()) << "a failure empties the list";

    model.searchText.set("");
    scheduler->advance(0.3);
    // The three are "lyo", the two spaces and "fail". The list was already empty after the
    // failure, so the last check shows only that nothing filled it again.
    EXPECT_EQ(names().size(), 3u) << "clearing the field asks nothing";
    EXPECT_TRUE(model.searchResult->empty());
}

// The scope given to the constructor must reach the service unchanged; the test above covers the
// wider one.
TEST_F(SchoolSearchTest, TheProfileScopeAsksForPublicSchoolsOnly) {
    kestrova::SchoolSearchViewModel model(kestrova::SearchSchoolScope::onlyPublic);
    model.searchText.set("nantes");
    scheduler->advance(0.3);
    ASSERT_EQ(searches.size(), 1u);
    EXPECT_EQ(searches[0].second, kestrova::SearchSchoolScope::onlyPublic);
    EXPECT_EQ(model.id(), model.title);
}

}  // namespace
