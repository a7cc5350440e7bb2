// A logout lets the student's last actions on job ads leave first, under her session: the session
// ends once they have their answers, or at the end of the logout's wait, when the ones still
// waiting behind an answer cannot leave any more and she is told so over the sign-in.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "JobService/JobService.h"
#include "app/core/SessionIdentity.h"
#include "app/core/SessionManager.h"
#include "app/core/WritesOnTheirWay.h"
#include "app/jobs/JobAdSaveManager.h"
#include "UserProfileService/SpeakLanguage.h"
#include "app/criteria/CriteriaSupport.h"
#include "app/shell/AppSeams.h"
#include "app/shell/CarriedWrites.h"
#include "app/shell/MainCoordinator.h"
#include "clients/Localization/Localization.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/reactive/Empty.h"
#include "platform/ui/UIAlertController.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIWindow.h"
#include "platform/views/Driver.h"
#include "services/Services/Services.h"
#include "tests/app/shell/ShellTestSupport.h"
#include "tests/support/AppEnvironmentFixture.h"
#include "tests/support/HeldAnswer.h"

namespace {

using kestrova::JobAdSaveManager;
using kestrova::MainCoordinator;
using Kind = kestrova::Session::State::Kind;

constexpr const char* kSavePath = "/kestrova.mobile.v1/MobileService/SaveJobAd";
constexpr const char* kUnsavePath = "/kestrova.mobile.v1/MobileService/DismissJobAd";
const auto kDetails = kestrova::TrackingEvent::JobScreenContext::of(kestrova::TrackingEvent::JobScreenContext::Case::jobAd);

class LogoutActionsTest : public testsupport::AppEnvironmentTest {
protected:
    LogoutActionsTest() {
        env().services->userProfile.syncInnoTests = [] { return reactive::Empty<reactive::Unit>().eraseToAnyPublisher(); };
        env().services->jobs.syncSavedJobads = [] { return reactive::Empty<reactive::Unit>().eraseToAnyPublisher(); };
    }
    // The demo student signed in, her main flow started, and the feed's first ad saved with its
    // answer held by `save`.
    void saveTheFirstFeedAdHeld(testsupport::HeldAnswer& save, std::shared_ptr<MainCoordinator>& main,
                                std::optional<kestrova::JobAdModel>& ad) {
        shelltest::signInDemoStudent(env(), platform, mainQueue);
        const auto feed = testsupport::awaitOnMainQueue(env().services->jobs.getFeed(std::nullopt), mainQueue);
        ASSERT_TRUE(feed && !feed->jobAds.empty());
        main = startMainFlow();
        ad = feed->jobAds.front();
        main->saveManager->perform(JobAdSaveManager::Action::save(kDetails), *ad);
        ASSERT_TRUE(save.waitUntilHeld());
    }
    std::shared_ptr<MainCoordinator> startMainFlow() {
        kestrova::installAppSeams();
        auto main = MainCoordinator::make(nav, window, kestrova::HomeViewContainerViewModel::TabIndex::home);
        kestrova::Coordinator::whenFlowEnds(*main, [this](MainCoordinator&) { ++logouts; });
        main->start();
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        driver.settle();
        return main;
    }
    Kind sessionKind() { return env().sessionManager->sessionSubject.value().state.kind(); }
    bool logged(const std::string& message) const {
        for (const auto& entry : probe.logs->entries(logging::Level::warning)) {
            if (entry.message == message) return true;
        }
        return false;
    }
    std::shared_ptr<ui::UIAlertController> shownAlert() const {
        return std::dynamic_pointer_cast<ui::UIAlertController>(nav->presentedViewController());
    }

    std::shared_ptr<ui::UIWindow> window = ui::UIWindow::make();
    std::shared_ptr<ui::UINavigationController> nav = ui::UINavigationController::make();
    views::Driver driver{window};
    int logouts = 0;
};

// Save held, unsave behind it, logout asked: nothing ends while the save is held. Its answer lets
// the unsave leave, and the session ends once that has its answer; or the wait runs out first, and
// the unsave, which can no longer leave for her, is logged and she is told.
TEST_F(LogoutActionsTest, ALogoutEndsOnceTheStudentsActionsHaveLeftOrItsWaitRunsOut) {
    for (const bool answered : {true, false}) {
        SCOPED_TRACE(answered ? "the save is answered" : "the wait runs out");
        platform.server().clearRequestLog();
        probe.logs->clear();
        logouts = 0;
        shelltest::signInDemoStudent(env(), platform, mainQueue);
        const auto feed = testsupport::awaitOnMainQueue(env().services->jobs.getFeed(std::nullopt), mainQueue);
        ASSERT_TRUE(feed && !feed->jobAds.empty());
        const auto ad = feed->jobAds.front();
        auto main = startMainFlow();

        testsupport::HeldAnswer save(platform.server(), {.path = kSavePath});
        main->saveManager->perform(JobAdSaveManager::Action::save(kDetails), ad);
        ASSERT_TRUE(save.waitUntilHeld());
        main->saveManager->perform(JobAdSaveManager::Action::unsave(kDetails), ad);
        foundation::NotificationCenter::defaultCenter().post(MainCoordinator::logoutNotification);
        mainQueue.runUntilIdle();
        EXPECT_EQ(logouts, 0) << "the logout did not wait for her actions";
        EXPECT_EQ(sessionKind(), Kind::updated);
        // The logout shows it is under way, over every screen: nothing under it can be used.
        driver.settle();
        EXPECT_TRUE(driver.exists("logging_out")) << driver.screenText();
        EXPECT_TRUE(driver.topLayer().tabs.empty()) << "her tabs can still be used";
        foundation::NotificationCenter::defaultCenter().post(MainCoordinator::logoutNotification);
        EXPECT_EQ(logouts, 0) << "a second request adds nothing while the first waits";

        if (answered) {
            ASSERT_TRUE(save.release());
            ASSERT_TRUE(mainQueue.runUntil([&] { return logouts == 1; }, 60)) << "the logout never ended";
            const auto unsaves = platform.server().requests(kUnsavePath);
            ASSERT_EQ(unsaves.size(), 1u) << "the unsave behind the save was stranded";
            EXPECT_EQ(unsaves[0].status, 200) << "the unsave left without her session";
            EXPECT_EQ(shownAlert(), nullptr);
        } else {
            mainQueue.advance(MainCoordinator::kLogoutWait - 0.5);
            EXPECT_EQ(logouts, 0);
            mainQueue.advance(0.5);
            EXPECT_EQ(logouts, 1) << "the wait has a bound";
            EXPECT_EQ(sessionKind(), Kind::loggedOut);
            EXPECT_TRUE(logged("Job ad action not sent: the session ended before it could leave"));
            driver.settle();
            const auto alert = shownAlert();
            ASSERT_TRUE(alert) << "she is not told";
            EXPECT_EQ(alert->message, env().localization->localize("job_actions_not_sent_message"));
            ASSERT_TRUE(save.release());
            ASSERT_TRUE(platform.server().waitForAnswers(kSavePath, 1, std::chrono::seconds(60)));
            mainQueue.runUntilIdle();
            EXPECT_TRUE(platform.server().requests(kUnsavePath).empty()) << "the unsave left without her session";
            driver.answerAlert(alert->actions().front()->title);
        }
        EXPECT_EQ(sessionKind(), Kind::loggedOut);
        EXPECT_FALSE(driver.exists("logging_out")) << "the logout's progress outlived it";
    }
}

// A save that left before the logout is refused while the logout waits for it: she is told over
// the sign-in, which "Saved!" alone would leave her believing. Refused once the wait ran out and
// the session ended, it is not told over a sign-in the next student may be using, nor to him once
// he signed in: it is kept for her and told at her next sign-in, as one she checks in My jobs.
TEST_F(LogoutActionsTest, ASaveRefusedDuringOrAfterTheLogoutIsToldToHerOnly) {
    for (const bool waitRunsOut : {false, true}) {
        SCOPED_TRACE(waitRunsOut ? "refused after the session ended" : "refused while the logout waits");
        logouts = 0;
        shelltest::signInDemoStudent(env(), platform, mainQueue);
        const auto feed = testsupport::awaitOnMainQueue(env().services->jobs.getFeed(std::nullopt), mainQueue);
        ASSERT_TRUE(feed && !feed->jobAds.empty());
        auto main = startMainFlow();

        const auto savesBefore = platform.server().requests(kSavePath).size();
        testsupport::HeldAnswer save(platform.server(), {.path = kSavePath, .status = 500});
        main->saveManager->perform(JobAdSaveManager::Action::save(kDetails), feed->jobAds.front());
        ASSERT_TRUE(save.waitUntilHeld());
        foundation::NotificationCenter::defaultCenter().post(MainCoordinator::logoutNotification);
        mainQueue.runUntilIdle();
        ASSERT_EQ(logouts, 0);
        if (!waitRunsOut) {
            ASSERT_TRUE(save.release());
            ASSERT_TRUE(mainQueue.runUntil([&] { return logouts == 1 && shownAlert() != nullptr; }, 60)) << "she is not told";
            EXPECT_EQ(shownAlert()->message, env().localization->localize("job_actions_refused_message"));
            driver.answerAlert(shownAlert()->actions().front()->title);
            driver.settle();
            continue;
        }
        mainQueue.advance(MainCoordinator::kLogoutWait);
        ASSERT_EQ(logouts, 1);
        ASSERT_TRUE(save.release());
        ASSERT_TRUE(platform.server().waitForAnswers(kSavePath, savesBefore + 1, std::chrono::seconds(60)));
        mainQueue.runUntilIdle();
        driver.settle();
        EXPECT_EQ(shownAlert(), nullptr) << "told over a sign-in the next student may be using";

        testsupport::signInSeededStudent(env(), platform, mainQueue, "second@kestrova.test");
        auto next = startMainFlow();
        EXPECT_EQ(shownAlert(), nullptr) << "told to the next student";
        foundation::NotificationCenter::defaultCenter().post(MainCoordinator::logoutNotification);
        mainQueue.runUntilIdle();

        shelltest::signInDemoStudent(env(), platform, mainQueue);
        auto hers = startMainFlow();
        const auto alert = shownAlert();
        ASSERT_TRUE(alert) << "never told to her";
        // Signed in, she is sent to check it, not to sign in.
        EXPECT_EQ(alert->message, env().localization->localize("job_actions_refused_signed_in_message"));
        driver.answerAlert(alert->actions().front()->title);
    }
}

// The program ended with her save held and an unsave behind it, and the next launch finds another
// student signed in: what was kept for her is told and dropped, never sent under his session.
TEST_F(LogoutActionsTest, WhatTheProgramsEndKeptForOneStudentIsNeverSentForAnother) {
    testsupport::HeldAnswer save(platform.server(), {.path = kSavePath});
    std::shared_ptr<MainCoordinator> main;
    std::optional<kestrova::JobAdModel> ad;
    ASSERT_NO_FATAL_FAILURE(saveTheFirstFeedAdHeld(save, main, ad));
    main->saveManager->perform(JobAdSaveManager::Action::unsave(kDetails), *ad);
    kestrova::keepUnansweredForNextLaunch();

    env().sessionManager->didLogout();
    testsupport::signInSeededStudent(env(), platform, mainQueue, "second@kestrova.test");
    kestrova::resumeCarriedWrites(main->saveManager);
    driver.settle();
    const auto alert = shownAlert();
    ASSERT_TRUE(alert) << "what was kept for her is dropped in silence";
    // The unsave never left: it could not be sent. The save left: it may have been carried out.
    // Both are named as changes to her saved jobs.
    EXPECT_EQ(alert->message, env().localization->localize("job_actions_dropped_at_launch_message"));
    ASSERT_TRUE(save.release());
    ASSERT_TRUE(platform.server().waitForAnswers(kSavePath, 1, std::chrono::seconds(60)));
    mainQueue.runUntilIdle();
    EXPECT_TRUE(platform.server().requests(kUnsavePath).empty()) << "her unsave was sent for another student";
    EXPECT_EQ(platform.server().requests(kSavePath).size(), 1u);
    driver.answerAlert(alert->actions().front()->title);
    driver.settle();
    const auto next = shownAlert();
    ASSERT_TRUE(next) << "the save that left is not told";
    EXPECT_EQ(next->message, env().localization->localize("job_actions_unknown_at_launch_message"));
    driver.answerAlert(next->actions().front()->title);
}

// Her save is refused while the program waits for it to end: nothing shown then is seen, so the
// refusal is kept with what the end keeps, and the next launch tells her, as a refusal of a change
// to her saved jobs, without asking her to sign in.
TEST_F(LogoutActionsTest, ASaveRefusedDuringTheProgramsEndIsToldAtTheNextLaunch) {
    constexpr const char* kRelease = "/logos/schools/refused-during-the-end.png";
    platform.server().injectFault({.path = kSavePath, .status = 500, .holdUntil = platformserver::Fault::Hold{kRelease, 1}});
    shelltest::signInDemoStudent(env(), platform, mainQueue);
    const auto feed = testsupport::awaitOnMainQueue(env().services->jobs.getFeed(std::nullopt), mainQueue);
    ASSERT_TRUE(feed && !feed->jobAds.empty());
    auto main = startMainFlow();
    main->saveManager->perform(JobAdSaveManager::Action::save(kDetails), feed->jobAds.front());
    ASSERT_TRUE(platform.server().waitForHeld(kRelease, 1, std::chrono::seconds(30)));
    // The program's end begins; the refusal reaches the main queue during its wait.
    kestrova::countRefusalsUntilTheEnd();
    platform.server().countArrival(kRelease);
    ASSERT_TRUE(platform.server().waitForAnswers(kSavePath, 1, std::chrono::seconds(60)));
    ASSERT_TRUE(mainQueue.runUntil([&] { return !kestrova::WritesOnTheirWay::shared().hasOnTheirWay(kestrova::currentSession()); }));
    driver.settle();
    EXPECT_EQ(shownAlert(), nullptr) << "told on a screen that goes with the program";
    kestrova::keepUnansweredForNextLaunch();

    // The next launch, still signed in.
    kestrova::resumeCarriedWrites(main->saveManager);
    driver.settle();
    const auto alert = shownAlert();
    ASSERT_TRUE(alert) << "the refusal was told nowhere";
    EXPECT_EQ(alert->message, env().localization->localize("job_actions_refused_signed_in_message"));
    driver.answerAlert(alert->actions().front()->title);
}

// A language save held, another waiting behind it, and the logout's wait runs out: the one behind
// never leaves (its queue lets it go), and she is told over the sign-in.
TEST_F(LogoutActionsTest, AListSaveThatCouldNotLeaveBeforeTheLogoutEndedIsToldAndNeverSent) {
    constexpr const char* kSetLanguages = "/kestrova.mobile.v1/MobileService/SetLanguages";
    shelltest::signInDemoStudent(env(), platform, mainQueue);
    auto main = startMainFlow();
    testsupport::HeldAnswer first(platform.server(), {.path = kSetLanguages});
    using kestrova::SpeakLanguage;
    const auto add = [](const char* code) {
        return [code](std::vector<SpeakLanguage>& languages) { languages.push_back({code, SpeakLanguage::Level::elementary}); };
    };
    kestrova::criteria_detail::saveLanguages(add("it"), nullptr, nullptr);
    ASSERT_TRUE(first.waitUntilHeld());
    kestrova::criteria_detail::saveLanguages(add("ja"), nullptr, nullptr);
    const auto hers = kestrova::currentSession();
    foundation::NotificationCenter::defaultCenter().post(MainCoordinator::logoutNotification);
    mainQueue.runUntilIdle();
    ASSERT_EQ(logouts, 0) << "the logout did not wait for her saves";
    mainQueue.advance(MainCoordinator::kLogoutWait);
    ASSERT_EQ(logouts, 1);
    driver.settle();
    const auto alert = shownAlert();
    ASSERT_TRUE(alert) << "she is not told";
    EXPECT_EQ(alert->message, env().localization->localize("profile_languages_not_sent_message")) << "naming her languages";
    ASSERT_TRUE(first.release());
    ASSERT_TRUE(platform.server().waitForAnswers(kSetLanguages, 1, std::chrono::seconds(60)));
    // The server logs its answer before the app has it: the held save's entry ends once it lands,
    // leaving nothing of her ended session for a launch to tell.
    EXPECT_TRUE(mainQueue.runUntil([&] { return !kestrova::WritesOnTheirWay::shared().hasOnTheirWay(hers); }, 30));
    EXPECT_EQ(platform.server().requests(kSetLanguages).size(), 1u) << "the save behind left without her session";
    driver.answerAlert(alert->actions().front()->title);
}

// The logout's wait ran out with her save still on its way, and the program ends before its
// answer: the next launch tells her its outcome is unknown, over the sign-in or once she is signed
// in again. Another student signed in hears nothing of it; it waits for a launch that is hers or
// signed out.
TEST_F(LogoutActionsTest, AWriteOfASessionALogoutEndedIsToldAtTheNextLaunchOnlyOverTheSignInOrToHer) {
    struct Case {
        const char* name;
        const char* nextStudent;  // signed in at the next launch; none: nobody
        bool hers;
    };
    std::size_t saves = 0;
    for (const auto& c : {Case{"nobody signed in", nullptr, true}, Case{"she signed in again", testsupport::kDemoEmail, true},
                          Case{"another student signed in", "second@kestrova.test", false}}) {
        SCOPED_TRACE(c.name);
        logouts = 0;
        testsupport::HeldAnswer save(platform.server(), {.path = kSavePath});
        std::shared_ptr<MainCoordinator> main;
        std::optional<kestrova::JobAdModel> ad;
        ASSERT_NO_FATAL_FAILURE(saveTheFirstFeedAdHeld(save, main, ad));
        foundation::NotificationCenter::defaultCenter().post(MainCoordinator::logoutNotification);
        mainQueue.runUntilIdle();
        mainQueue.advance(MainCoordinator::kLogoutWait);
        ASSERT_EQ(logouts, 1);
        driver.settle();
        ASSERT_EQ(shownAlert(), nullptr) << "nothing was refused or left unsent";
        if (c.nextStudent) testsupport::signInSeededStudent(env(), platform, mainQueue, c.nextStudent);
        kestrova::keepUnansweredForNextLaunch();

        // Every notice up, answered: her save's among them, once, named as a change to her saved
        // jobs (the registry outlives a test, so earlier ones' writes may be told beside it).
        const auto toldAtLaunch = [&] {
            std::vector<std::string> told;
            for (driver.settle(); const auto alert = shownAlert(); driver.settle()) {
                told.push_back(alert->message);
                driver.answerAlert(alert->actions().front()->title);
            }
            if (told.empty()) return false;
            const auto saved = env().localization->localize("job_actions_unknown_at_launch_message");
            EXPECT_EQ(std::count(told.begin(), told.end(), saved), 1) << told.front();
            return true;
        };
        if (c.nextStudent) {
            kestrova::resumeCarriedWrites(main->saveManager);
        } else {
            kestrova::tellAndDropCarriedWrites();
        }
        EXPECT_EQ(toldAtLaunch(), c.hers);
        if (!c.hers) {
            env().sessionManager->didLogout();
            kestrova::tellAndDropCarriedWrites();
            EXPECT_TRUE(toldAtLaunch()) << "her write was dropped in silence";
        }
        // Told once: a later launch has nothing more to tell.
        kestrova::tellAndDropCarriedWrites();
        EXPECT_FALSE(toldAtLaunch());
        ASSERT_TRUE(save.release());
        ASSERT_TRUE(platform.server().waitForAnswers(kSavePath, ++saves, std::chrono::seconds(60)));
        mainQueue.runUntilIdle();
        if (env().sessionManager->sessionSubject.value().state.kind() != Kind::loggedOut) env().sessionManager->didLogout();
        EXPECT_EQ(platform.server().requests(kSavePath).size(), saves) << "an action of an ended session was sent again";
    }
}

}  // namespace

namespace {

// A write the next launch cannot make again (an application, a shortlist answer, a change of her
// profile) had no answer when the program ended: the launch names what it was and where she checks
// it, never her saved jobs for what is not one, and tells it once.
TEST_F(LogoutActionsTest, AWriteTheLaunchCannotMakeAgainIsToldAsWhatItWasAndWhereToCheckIt) {
    struct Case {
        kestrova::WriteKind kind;
        const char* told;
    };
    const std::vector<Case> cases{
        {kestrova::WriteKind::application, "application_unknown_at_launch_message"},
        {kestrova::WriteKind::shortlistAnswer, "shortlist_answer_unknown_at_launch_message"},
        {kestrova::WriteKind::profile, "profile_changes_unknown_at_launch_message"},
        {kestrova::WriteKind::change, "changes_unknown_at_launch_message"},
    };
    shelltest::signInDemoStudent(env(), platform, mainQueue);
    auto main = startMainFlow();
    auto& writes = kestrova::WritesOnTheirWay::shared();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.told);
        const auto id = writes.made(c.kind, kestrova::currentSession());
        writes.left(id);
        kestrova::keepUnansweredForNextLaunch();
        writes.dropped(id);

        // The next launch, still signed in.
        kestrova::resumeCarriedWrites(main->saveManager);
        std::vector<std::string> told;
        for (driver.settle(); const auto alert = shownAlert(); driver.settle()) {
            told.push_back(alert->message);
            driver.answerAlert(alert->actions().front()->title);
        }
        ASSERT_FALSE(told.empty()) << "told nowhere";
        EXPECT_EQ(told.front(), env().localization->localize(c.told));
        EXPECT_EQ(std::count(told.begin(), told.end(), told.front()), 1) << "told twice";
        EXPECT_EQ(std::count(told.begin(), told.end(), env().localization->localize("writes_unknown_at_launch_message")), 0)
            << "told in general words";
    }
}

}  // namespace
