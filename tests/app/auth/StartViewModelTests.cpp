// The launch decision against the local platform: one action per launch from the stored session,
// the update alerts, and the offer to try again when the session could not be checked.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <thread>

#include <gtest/gtest.h>

#include "AccountService/AccountService.h"
#include "NetworkKit/ConfigService.h"
#include "app/auth/StartView.h"
#include "app/auth/StartViewModel.h"
#include "app/core/SessionManager.h"
#include "clients/ApplicationClient/UIApplicationClient.h"
#include "clients/KeyValueStorage/KeyValueStorage.h"
#include "clients/Localization/Localization.h"
#include "platform/reactive/Empty.h"
#include "platform/reactive/Just.h"
#include "platform/reactive/PassthroughSubject.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIWindow.h"
#include "platform/views/Driver.h"
#include "platform/views/HostingController.h"
#include "services/Services/Services.h"
#include "tests/app/auth/AuthTestSupport.h"
#include "tests/support/AppEnvironmentFixture.h"

namespace {

using kestrova::KeyValueStorage;
using kestrova::Session;
using kestrova::StartViewModel;
using Action = StartViewModel::NavigationAction;
// The case of an action, in the order of the action's variant.
enum class Kind {
    launchSsoActivationConnect,
    launchSsoActivationMonolith,
    launchSigninFlow,
    launchMainFlow,
    launchEmailValidationFlow,
    launchOnboardingFlow
};
// The cast relies on Kind and the variant listing the cases in the same order: index 3 has to be
// launchMainFlow in both. A case inserted into the middle of one alone would silently rename those
// after it.
Kind kindOf(const Action& action) { return static_cast<Kind>(action.value.index()); }

// Runs whole launches against the local server and judges them by what comes out: the published
// action, the alert, the session state and the recorders. launch() is the usual way in; the tests
// that hold an answer back or let a screen start the launch call the model or show it themselves,
// since launch() waits for an outcome. The actions of a test's launches gather in one list, so
// tests compare against an earlier size or read the last one.
class StartViewModelTest : public testsupport::AppEnvironmentTest {
protected:
    StartViewModelTest() { recorders.install(env()); }

    // Launches a new model and waits until it publishes an action or raises an alert.
    std::shared_ptr<StartViewModel> launch() {
        auto model = std::make_shared<StartViewModel>();
        // Subscribed before the launch, so an action published at once is not missed. The
        // subscriptions are kept, so earlier models go on adding to the same list.
        subscriptions.push_back(model->navigationAction.sink([this](Action a) { actions.push_back(std::move(a)); }));
        const size_t before = actions.size();
        model->launch();
        const bool answered =
            mainQueue.runUntil([&] { return actions.size() > before || model->alertViewModel.get().has_value(); }, 15);
        EXPECT_TRUE(answered) << "the launch decision never answered";
        // Prints what the app logged and what the server was asked, as the time-out alone does not
        // tell where the launch stopped.
        if (!answered) {
            for (const auto& m : probe.logs->messages()) std::cerr << "log: " << m << "\n";
            for (const auto& r : platform.server().requests()) std::cerr << "request: " << r.path << " " << r.status << "\n";
        }
        // A caller that wants the work following the action has to keep the model; otherwise it
        // may end with this pointer.
        return model;
    }
    // With no action yet this is nullopt, which equals no kind, so a comparison simply fails where
    // back() on an empty list would be undefined.
    std::optional<Kind> lastKind() const {
        return actions.empty() ? std::nullopt : std::optional<Kind>(kindOf(actions.back()));
    }
    Session::State::Kind sessionState() const { return env().sessionManager->sessionSubject.value().state.kind(); }
    bool hasToken() { return env().tokenKeychainAccessor->getToken().awaitValue(30).hasValue(); }
    // Stays in force for the later launches of the test. The status is captured by value because
    // the function is called after this one has returned.
    void answerVersion(kestrova::ConfigResponse::VersionStatus status) {
        env().services->config.config = [status](const kestrova::ConfigForm&) {
            return reactive::Just(status).eraseToAnyPublisher();
        };
    }
    // Hides the base's env(), which is not const, so that sessionState() can be const. The fixture
    // object itself is not created const, so casting it away is well defined.
    kestrova::AppEnvironment& env() const { return const_cast<StartViewModelTest*>(this)->AppEnvironmentTest::env(); }

    authtest::Recorders recorders;
    std::vector<Action> actions;
    std::vector<reactive::AnyCancellable> subscriptions;
};

TEST_F(StartViewModelTest, WithoutATokenTheStudentSignsInAndNothingIsLoggedOut) {
    launch();
    EXPECT_EQ(lastKind(), Kind::launchSigninFlow);
    // A missing token leaves the state as it was, whereas a refused one moves it to loggedOut, as
    // the tests below show.
    EXPECT_EQ(sessionState(), Session::State::Kind::notDetermined) << "no logout for a missing token";
}

TEST_F(StartViewModelTest, TheDemoStudentIsSignedInEverywhereAndGoesToTheMainFlow) {
    authtest::storeToken(platform, env(), testsupport::kDemoEmail);
    // Kept: the scope check below lives as long as the model.
    const auto model = launch();
    EXPECT_EQ(lastKind(), Kind::launchMainFlow);
    EXPECT_EQ(sessionState(), Session::State::Kind::updated);
    EXPECT_EQ(env().sessionManager->sessionSubject.value().event, Session::Event::login);
    const auto traits = recorders.analytics->traits();
    ASSERT_EQ(traits.size(), 2u);
    EXPECT_EQ(traits[0].first, kestrova::AnalyticsTraits::userId);
    EXPECT_EQ(traits[1].first, kestrova::AnalyticsTraits::schoolId);
    EXPECT_EQ(recorders.signIns(), 1u);
    EXPECT_EQ(recorders.witness->contexts.size(), 1u);
    // launch() returns at the action, while the scope check may still be on its way; its end is
    // seen in the log.
    EXPECT_TRUE(mainQueue.runUntil([&] { return authtest::logged(probe, "user should update scope result"); }, 60))
        << "the scope check follows an ok session";
}

TEST_F(StartViewModelTest, AnUnconfirmedAccountValidatesItsAddressOnlyWhenOneIsStored) {
    authtest::storeToken(platform, env(), "pending@kestrova.test");
    env().userDefaults->setValue(foundation::PropertyList(std::string("")), KeyValueStorage::Key::currentUserEmail);
    launch();
    EXPECT_EQ(lastKind(), Kind::launchEmailValidationFlow) << "an empty stored address still counts";
    EXPECT_EQ(sessionState(), Session::State::Kind::notDetermined);

    // The token is still the same one, so the missing address alone turns validation into a
    // logout, which also clears the token.
    env().userDefaults->delete_(KeyValueStorage::Key::currentUserEmail);
    launch();
    EXPECT_EQ(lastKind(), Kind::launchSigninFlow);
    EXPECT_EQ(sessionState(), Session::State::Kind::loggedOut);
    EXPECT_FALSE(hasToken());
}

TEST_F(StartViewModelTest, ARefusedTokenEndsTheSession) {
    authtest::storeRawToken(env(), "not-a-token-the-server-issued", "nor-this");
    launch();
    EXPECT_EQ(lastKind(), Kind::launchSigninFlow);
    EXPECT_EQ(sessionState(), Session::State::Kind::loggedOut);
    EXPECT_FALSE(hasToken());
}

TEST_F(StartViewModelTest, ACheckThatEndsWithoutAnAnswerDoesNotLeaveTheStartScreenWaiting) {
    // The account service finishes without a value when no school matches the organisation.
    authtest::storeToken(platform, env(), testsupport::kDemoEmail);
    env().services->account.checkSession = [] {
        // The publisher completes without sending a value. Code that acted on values alone would
        // publish no action, and launch() would run into its limit.
        return reactive::Empty<kestrova::RetrieveSessionResponse, kestrova::RetrieveSessionError>().eraseToAnyPublisher();
    };
    launch();
    EXPECT_EQ(lastKind(), Kind::launchSigninFlow);
    EXPECT_EQ(sessionState(), Session::State::Kind::loggedOut);
}

TEST_F(StartViewModelTest, AnAccountTheWebSiteLacksIsActivatedWithTheSchoolOfItsOrganisation) {
    authtest::storeToken(platform, env(), "newcomer@kestrova.test");
    launch();
    ASSERT_EQ(lastKind(), Kind::launchSsoActivationConnect);
    const auto& connect = std::get<Action::LaunchSsoActivationConnect>(actions.back().value);
    EXPECT_EQ(connect.userInfo.givenName, "Ines");
    EXPECT_FALSE(connect.school.name.empty());
    EXPECT_EQ(recorders.signIns(), 0u);
}

TEST_F(StartViewModelTest, ACheckThatCannotReachTheServerKeepsTheTokenAndOffersToTryAgain) {
    authtest::storeToken(platform, env(), testsupport::kDemoEmail);
    struct Row {
        const char* what;
        platformserver::Fault fault;
    };
    // In all three rows the app has no usable answer about the account, either from the session
    // call or from the profile call. That tells nothing about the token, so it is kept.
    const std::vector<Row> rows{
        {"server failure", {.path = "/api/mobile/v3/token_to_session", .status = 503}},
        {"cut connection", {.path = "/api/mobile/v3/token_to_session", .cutConnection = true}},
        {"profile unreachable", {.path = "/kestrova.mobile.v1/MobileService/GetProfile", .status = 502}},
    };
    for (const auto& row : rows) {
        platform.server().injectFault(row.fault);
        // Taken before each launch, as the retries of the earlier rows have left their actions in
        // the list.
        const size_t before = actions.size();
        auto model = launch();
        EXPECT_EQ(actions.size(), before) << row.what << ": nothing is decided";
        ASSERT_TRUE(model->alertViewModel.get().has_value()) << row.what;
        const auto alert = *model->alertViewModel.get();
        EXPECT_EQ(alert.message, env().localization->localize("technical_error_message"));
        EXPECT_NE(sessionState(), Session::State::Kind::loggedOut) << row.what;
        EXPECT_TRUE(hasToken()) << row.what << ": the token stays";

        // The retry runs the whole launch again; the fault was for one call only.
        alert.primaryButton->action()();
        // Calling the button's action by hand does not close the alert, as a tap on the screen
        // does, so it is cleared here.
        model->alertViewModel.set(std::nullopt);
        EXPECT_TRUE(mainQueue.runUntil([&] { return actions.size() > before; }, 60)) << row.what;
        EXPECT_EQ(lastKind(), Kind::launchMainFlow) << row.what;
    }
}

TEST_F(StartViewModelTest, AnAnsweredButFailedCheckEndsTheSessionRatherThanOfferingToTryAgain) {
    struct Row {
        const char* what;
        platformserver::Fault fault;
    };
    // Both rows got an answer: a refusal with 403, or a 200 whose userId is the number 12 and
    // cannot be decoded. Unlike a 503, a 502 or a cut connection, these end the session.
    const std::vector<Row> rows{
        {"web session refused", {.path = "/api/mobile/v3/token_to_session", .status = 403}},
        {"profile that cannot be decoded",
         {.path = "/kestrova.mobile.v1/MobileService/GetProfile", .status = 200, .body = "{\"userId\": 12}"}},
    };
    for (const auto& row : rows) {
        // Stored again for each row, since the row before ended with the token removed.
        authtest::storeToken(platform, env(), testsupport::kDemoEmail);
        platform.server().injectFault(row.fault);
        auto model = launch();
        EXPECT_FALSE(model->alertViewModel.get().has_value()) << row.what << ": no offer to try again";
        EXPECT_EQ(lastKind(), Kind::launchSigninFlow) << row.what;
        EXPECT_EQ(sessionState(), Session::State::Kind::loggedOut) << row.what;
        EXPECT_FALSE(hasToken()) << row.what;
    }
}

TEST_F(StartViewModelTest, TheProfileAndTheSchoolChooseTheFlow) {
    authtest::storeToken(platform, env(), testsupport::kDemoEmail);
    struct Row {
        bool fullySignedUp, intranet, hasSso, signedUpWithoutSso;
        Kind expected;
        bool signsIn;
    };
    // The first row is not fully signed up and goes to activation without a sign-in. Onboarding
    // needs three things together: intranet true, hasSso false and signedUpWithoutSso true, as in
    // the fourth row. The second row lacks the intranet, the third has hasSso set and the last
    // lacks the flag, so each of these ends in the main flow.
    const std::vector<Row> rows{
        {false, false, false, false, Kind::launchSsoActivationMonolith, false},
        {true, false, false, true, Kind::launchMainFlow, true},
        {true, true, true, true, Kind::launchMainFlow, true},
        {true, true, false, true, Kind::launchOnboardingFlow, true},
        {true, true, false, false, Kind::launchMainFlow, true},
    };
    launch();  // the demo student's own profile, as a starting point
    const auto demo = env().sessionManager->sessionSubject.value().state.profile();
    ASSERT_TRUE(demo.has_value());
    for (const auto& row : rows) {
        kestrova::UserProfile profile = *demo;
        // New identifiers set this student apart from the demo one and from the row before, so the
        // comparison of the whole profile below would catch an old one.
        profile.userId = foundation::UUID::random();
        profile.isFullySignedUp = row.fullySignedUp;
        profile.school.uuid = foundation::UUID::random();
        profile.school.intranet = row.intranet;
        profile.school.hasSso = row.hasSso;
        env().services->userProfile.getProfile = [profile] {
            return reactive::Just(profile).setFailureType<kestrova::UserProfileServiceError>();
        };
        env().userDefaults->setBool(row.signedUpWithoutSso, KeyValueStorage::Key::didSignedUpCcWithoutSso);
        // The recorder counts over the whole test, the starting launch included, so each row is
        // judged by the difference.
        const size_t signInsBefore = recorders.signIns();
        launch();
        ASSERT_EQ(lastKind(), row.expected);
        if (row.expected == Kind::launchSsoActivationMonolith) {
            EXPECT_EQ(std::get<Action::LaunchSsoActivationMonolith>(actions.back().value).profile, profile);
        }
        EXPECT_EQ(recorders.signIns() - signInsBefore, row.signsIn ? 1u : 0u);
    }
}

TEST_F(StartViewModelTest, AnOptionalUpdateWaitsForTheStudentAndARequiredOneStopsTheLaunch) {
    authtest::storeToken(platform, env(), testsupport::kDemoEmail);
    answerVersion(kestrova::ConfigResponse::VersionStatus::updateAvailable);
    auto model = launch();
    ASSERT_TRUE(model->alertViewModel.get().has_value());
    auto alert = *model->alertViewModel.get();
    EXPECT_EQ(alert.title, env().localization->localize("update_available_title"));
    EXPECT_TRUE(actions.empty());
    std::vector<foundation::URL> opened;
    env().application->canOpenURL = [](const foundation::URL&) { return true; };
    env().application->openURL = [&](const foundation::URL& url) { opened.push_back(url); };
    alert.primaryButton->action()();
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_TRUE(actions.empty()) << "the update button publishes nothing";
    // The session result was held back behind the alert; only declining the update lets it through
    // as the main flow.
    alert.secondaryButton->action()();
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(kindOf(actions.back()), Kind::launchMainFlow);

    // The required update offers no second button, so nothing releases the action and the count
    // stays at the 1 left by the optional update.
    answerVersion(kestrova::ConfigResponse::VersionStatus::updateRequired);
    model = launch();
    alert = *model->alertViewModel.get();
    EXPECT_EQ(alert.title, env().localization->localize("update_required_title"));
    EXPECT_FALSE(alert.secondaryButton.has_value());
    EXPECT_EQ(sessionState(), Session::State::Kind::updated) << "the session was published all the same";
    mainQueue.runUntilIdle();
    EXPECT_EQ(actions.size(), 1u) << "no action behind a required update";
}

TEST_F(StartViewModelTest, AFailedVersionCheckCountsAsUpToDate) {
    authtest::storeToken(platform, env(), testsupport::kDemoEmail);
    platform.server().injectFault({.path = "/kestrova.mobile.v1/MobileService/Config", .status = 500});
    auto model = launch();
    EXPECT_EQ(lastKind(), Kind::launchMainFlow);
    EXPECT_FALSE(model->alertViewModel.get().has_value());
}

TEST_F(StartViewModelTest, TheTrackingPromptIsAskedHalfASecondAfterLaunchAndItsAnswerSaved) {
    recorders.attribution->status = kestrova::AttributionClient::TrackingAuthorizationStatus::notDetermined;
    // A fixed clock, so that whether the prompt is due does not depend on the day the test runs.
    env().date = [] { return foundation::Date::fromTimeIntervalSince1970(1736845200); };
    auto model = std::make_shared<StartViewModel>();
    model->launch();
    // The test moves this queue's time itself: 0.4 is short of the half second, and 0.4 + 0.2 =
    // 0.6 is past it.
    mainQueue.advance(0.4);
    EXPECT_TRUE(recorders.attribution->all().empty());
    mainQueue.advance(0.2);
    // The order counts: the prompt is asked before the SDK starts, and the answer is passed on as
    // sharing and measurement after it.
    EXPECT_EQ(recorders.attribution->all(),
              (std::vector<std::string>{"request", "start", "sharing:true", "measurement:true"}));

    // Authorised earlier and not due: the SDK only starts.
    recorders.attribution->calls.clear();
    recorders.attribution->status = kestrova::AttributionClient::TrackingAuthorizationStatus::authorized;
    model->launch();
    mainQueue.advance(0.6);
    EXPECT_EQ(recorders.attribution->all(), (std::vector<std::string>{"start"}));
}

TEST_F(StartViewModelTest, TheLaunchSendsItsChecksSideBySide) {
    // Each row holds one answer back: the calls the launch runs beside it go out all the same,
    // while the held one is still unanswered. (The profile row comes first: the scope check
    // answers from its cache once it has had an answer.)
    const std::string config = "/kestrova.mobile.v1/MobileService/Config";
    const std::string session = "/api/mobile/v3/token_to_session";
    const std::string profile = "/kestrova.mobile.v1/MobileService/GetProfile";
    const std::string studyLevel = "/kestrova.mobile.v2/MobileService/GetUserStudyLevel";
    const std::string scope = "/oauth2/v1/introspection";
    struct Row {
        std::string held;
        std::vector<std::string> beside;
    };
    const std::vector<Row> rows{
        {profile, {studyLevel, scope}},
        {config, {session}},
        {session, {config}},
    };
    authtest::storeToken(platform, env(), testsupport::kDemoEmail);
    auto& server = platform.server();
    // Keeps each model alive while its calls are out; a model let go could take the awaited calls
    // with it.
    std::vector<std::shared_ptr<StartViewModel>> models;
    for (const auto& row : rows) {
        const auto arrived = [&](const std::string& path) { return server.requests(path).size(); };
        std::map<std::string, size_t> before;
        // The paths may have been called by earlier launches too, so one more answer than before
        // is wanted, not a first one.
        for (const auto& path : row.beside) before[path] = arrived(path);
        // The previous row's launch may still have its own call to this path on its way: only a
        // call that came after the fault is the held one.
        const auto heldFrom = std::chrono::steady_clock::now();
        // Ten minutes is far beyond the 60 seconds allowed for each path below, so the held answer
        // cannot arrive by itself during the check.
        server.injectFault({.path = row.held, .delay = std::chrono::minutes(10)});
        models.push_back(std::make_shared<StartViewModel>());
        models.back()->launch();
        for (const auto& path : row.beside) {
            EXPECT_TRUE(server.waitForAnswers(path, before[path] + 1, std::chrono::seconds(60)))
                << path << " waited for " << row.held;
        }
        // Requests that arrived before the fault are left out, as they may belong to the row
        // before; from then on none may be answered.
        const auto answeredSince = [&] {
            const auto answered = server.requests(row.held);
            return std::count_if(answered.begin(), answered.end(),
                                 [&](const auto& r) { return r.arrivedAt >= heldFrom; });
        };
        EXPECT_EQ(answeredSince(), 0) << row.held << " is still held";
        // Lifted before the next row: the third one waits for config, which the second holds.
        server.clearFaults();
    }
}

// An environment that differs from the test's in every client a late answer could reach: what the
// shared value holds after a scope ended or a client was replaced.
struct OtherEnvironment {
    // Starts as a copy of the base, then replaces what the two would share. The services are
    // copied into a new object so that a function exchanged there leaves the base's alone, and the
    // recorders are installed last, on top of the new clients.
    explicit OtherEnvironment(const kestrova::AppEnvironment& base) : value(base) {
        value.services = std::make_shared<kestrova::Services>(*base.services);
        value.sessionManager = std::make_shared<kestrova::SessionManager>(*base.tokenKeychainAccessor);
        value.userDefaults = std::make_shared<KeyValueStorage>(KeyValueStorage::inMemory());
        recorders.install(value);
    }
    kestrova::AppEnvironment value;
    authtest::Recorders recorders;
};

TEST_F(StartViewModelTest, ASessionAnswerThatComesLateGoesToTheEnvironmentOfItsLaunch) {
    authtest::storeToken(platform, env(), testsupport::kDemoEmail);
    launch();  // the demo student's profile, for the answers below
    const auto demo = env().sessionManager->sessionSubject.value().state.profile();
    ASSERT_TRUE(demo.has_value());
    const size_t signInsBefore = recorders.signIns();
    // With the version answered at once, the session is the only answer the launch still waits
    // for.
    answerVersion(kestrova::ConfigResponse::VersionStatus::updateToDate);
    reactive::PassthroughSubject<kestrova::RetrieveSessionResponse, kestrova::RetrieveSessionError> sessionAnswer;
    env().services->account.checkSession = [sessionAnswer] { return sessionAnswer.eraseToAnyPublisher(); };
    // Atomic, since the profile may be asked for on the thread that delivers the session answer.
    auto profileLoads = std::make_shared<std::atomic<int>>(0);
    env().services->userProfile.getProfile = [profileLoads, profile = *demo] {
        ++*profileLoads;
        return reactive::Just(profile).setFailureType<kestrova::UserProfileServiceError>();
    };
    auto model = std::make_shared<StartViewModel>();
    subscriptions.push_back(model->navigationAction.sink([this](Action a) { actions.push_back(std::move(a)); }));
    model->launch();

    {
        // The shared value is another one by the time the network's queue answers.
        OtherEnvironment other(env());
        auto otherLoads = std::make_shared<std::atomic<int>>(0);
        other.value.services->userProfile.getProfile = [otherLoads, profile = *demo] {
            ++*otherLoads;
            return reactive::Just(profile).setFailureType<kestrova::UserProfileServiceError>();
        };
        const auto otherSessions = other.value.sessionManager;
        kestrova::AppEnvironment::TestOverride replaced(other.value);
        // Sent from another thread, as an answer of the network would come, and joined so that
        // delivery is over before the checks.
        std::thread network([sessionAnswer] {
            sessionAnswer.send(kestrova::RetrieveSessionResponse::ok());
            sessionAnswer.send(reactive::finished);
        });
        network.join();
        // Holds because the main queue has not run since: the signing in is waiting there.
        EXPECT_EQ(recorders.signIns() - signInsBefore, 0u) << "the network's queue only decides";
        // The sign-in is the main queue's, still with the launch's clients.
        EXPECT_TRUE(mainQueue.runUntil([&] { return !actions.empty(); }, 15));
        EXPECT_EQ(otherLoads->load(), 0) << "the profile was asked of the environment in force at the answer";
        EXPECT_EQ(otherSessions->sessionSubject.value().state.kind(), Session::State::Kind::notDetermined);
        EXPECT_EQ(other.recorders.signIns(), 0u);
    }
    // Counted from the replaced function on, so the first launch's profile call is not part of it.
    EXPECT_EQ(profileLoads->load(), 1);
    EXPECT_EQ(recorders.signIns() - signInsBefore, 1u) << "the launch's own clients sign the student in";
    EXPECT_EQ(lastKind(), Kind::launchMainFlow);
}

TEST_F(StartViewModelTest, ATrackingAnswerThatComesLateIsSavedWithTheClientsOfItsRequest) {
    recorders.attribution->status = kestrova::AttributionClient::TrackingAuthorizationStatus::notDetermined;
    std::function<void(kestrova::AttributionClient::TrackingAuthorizationStatus)> prompt;
    // Keeps the completion instead of answering, so the test chooses when and on which thread the
    // answer comes.
    env().attributionClient->requestTrackingAuthorization = [&prompt](auto completion) { prompt = completion; };
    auto model = std::make_shared<StartViewModel>();
    model->launch();
    mainQueue.advance(0.6);
    ASSERT_TRUE(prompt) << "the prompt is asked half a second after the launch";
    {
        OtherEnvironment other(env());
        kestrova::AppEnvironment::TestOverride replaced(other.value);
        // The launch's environment is no longer the shared one at this moment, so an answer that
        // looked the clients up anew would write into the other.
        std::thread system([&prompt] { prompt(kestrova::AttributionClient::TrackingAuthorizationStatus::denied); });
        system.join();
        EXPECT_TRUE(other.recorders.attribution->all().empty());
        EXPECT_FALSE(other.value.userDefaults->getDate(KeyValueStorage::Key::trackingConsentDate).has_value());
    }
    // No "request" here, unlike in the earlier prompt test, because the recording function was
    // replaced by the one that keeps the completion. A refusal still starts the SDK, with both
    // values false.
    EXPECT_EQ(recorders.attribution->all(), (std::vector<std::string>{"start", "sharing:false", "measurement:false"}));
    EXPECT_TRUE(env().userDefaults->getDate(KeyValueStorage::Key::trackingConsentDate).has_value());
}

TEST_F(StartViewModelTest, TheStartScreenShowsTheRetryAlertAndItsButtonRunsTheLaunchAgain) {
    authtest::storeToken(platform, env(), testsupport::kDemoEmail);
    platform.server().injectFault({.path = "/api/mobile/v3/token_to_session", .status = 503});
    auto model = std::make_shared<StartViewModel>();
    subscriptions.push_back(model->navigationAction.sink([this](Action a) { actions.push_back(std::move(a)); }));
    auto window = ui::UIWindow::make();
    auto nav = ui::UINavigationController::make();
    // The screen gets the model from its environment; it is the same one the test subscribed to,
    // so the actions below come from the launch the screen started.
    nav->setViewControllers({views::UIHostingController::make(views::Node(kestrova::StartViewContainer{}).environmentObject(model))}, false);
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    views::Driver driver(window);
    driver.settle();  // the screen's appearance starts the launch
    ASSERT_TRUE(mainQueue.runUntil([&] {
        driver.settle();
        return driver.topLayer().heading == "alert";
    }, 60)) << driver.screenText();
    const auto& localization = *env().localization;
    EXPECT_EQ(driver.topLayer().title, localization.localize("launch_connection_error_title"));
    EXPECT_EQ(driver.topLayer().message, localization.localize("technical_error_message"));

    driver.answerAlert(localization.localize("button_retry_title"));
    EXPECT_FALSE(model->alertViewModel.get().has_value()) << "closing the alert clears it";
    ASSERT_TRUE(mainQueue.runUntil([&] { return !actions.empty(); }, 60)) << driver.screenText();
    EXPECT_EQ(lastKind(), Kind::launchMainFlow);
    EXPECT_NE(driver.topLayer().heading, "alert");
}

}  // namespace
