/*
 * Launches the app through the shared UIApplication and drives it through activation, resignation,
 * background, links and termination, to check what the scene does at each point. The doubles for
 * analytics, flag polling and notification status append to one shared list, so a test can compare
 * the order of steps across all three. They are put in the environment before a test calls
 * launch(), and tests that look at later steps clear the list first. The last two tests leave work
 * on the main queue that can finish only if the end of the program runs that queue and waits.
 */
#include <memory>
#include <mutex>
#include <vector>

#include <gtest/gtest.h>

#include "ABTesting/ABTesting.h"
#include "Analytics/Analytics.h"
#include "Analytics/AnalyticsStore.h"
#include "Analytics/AnalyticsType.h"
#include "NavigationRouter/NavigationRouter.h"
#include "app/core/AppEnvironment.h"
#include "app/core/NotificationSystem.h"
#include "app/core/SessionIdentity.h"
#include "app/core/SessionManager.h"
#include "app/core/SignedInProfile.h"
#include "app/core/WritesOnTheirWay.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/SceneDelegate.h"
#include "monitoring/Executor.h"
#include "monitoring/attribution/AttributionClient.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/reactive/Just.h"
#include "tests/support/AppEnvironmentFixture.h"

namespace {

// What the scene's hooks did, in order, across analytics, the status refresh and the polling.
using Steps = std::vector<std::string>;

// Turns analytics hooks into entries of the shared list. A hook that is not overridden here adds
// no entry of its own, so a new step to be checked needs its override first.
class RecordingAnalytics : public kestrova::NoAnalytics {
public:
    explicit RecordingAnalytics(std::shared_ptr<Steps> steps) : steps_(std::move(steps)) {}
    void track(const kestrova::TrackingEvent& event) override { steps_->push_back("track " + event.name); }
    // Without options or without a link the entry keeps its trailing space, as "sceneWillConnect
    // ", which an exact comparison has to spell out.
    void sceneWillConnect(const std::optional<kestrova::ConnectionOptionsType>& options) override {
        steps_->push_back("sceneWillConnect " + (options && options->url ? options->url->absoluteString() : ""));
    }
    void sceneWillEnterForeground() override { steps_->push_back("sceneWillEnterForeground"); }
    void sceneDidEnterBackground(const kestrova::BackgroundTaskHost&) override {
        steps_->push_back("sceneDidEnterBackground");
    }
    void sceneWillResignActive() override { steps_->push_back("sceneWillResignActive"); }
    void sceneDidBecomeActive() override { steps_->push_back("sceneDidBecomeActive"); }
    void trackInstallation() override { steps_->push_back("trackInstallation"); }

private:
    std::shared_ptr<Steps> steps_;
};

// The analytics client's serial queue, able to keep what it is given, as a queue still busy with
// earlier work would, until it is let go.
class HeldQueue final : public kestrova::Executor {
public:
    // While held, work is stored and the caller returns at once. The inner block ends the lock
    // before the work is passed to the queue, so the mutex covers only the check and the storing.
    void execute(std::function<void()> work) override {
        {
            std::lock_guard lock(mutex_);
            if (held_) {
                kept_.push_back(std::move(work));
                return;
            }
        }
        queue_.async(std::move(work));
    }
    void hold() {
        std::lock_guard lock(mutex_);
        held_ = true;
    }
    // Kept work goes to the queue in the order it came. The lock stays on for the whole loop, so
    // an execute() from another thread waits and lands behind the kept items instead of overtaking
    // them.
    void letGo() {
        std::lock_guard lock(mutex_);
        held_ = false;
        for (auto& work : kept_) queue_.async(std::move(work));
        kept_.clear();
    }
    // Returns once what the queue was given has run.
    void drain() const {
        // The queue is serial, so an empty block run with sync returns after the work queued
        // before it. Work still kept by hold() has not reached the queue and is not waited for.
        queue_.sync([] {});
    }

private:
    dispatch::DispatchQueue queue_{"test.analytics"};
    std::mutex mutex_;
    bool held_ = false;
    std::vector<std::function<void()>> kept_;
};

// Answers every upload at once: the server wants it again later.
class RetryLater final : public kestrova::TrackingRequesterType {
public:
    // The completion runs before send() returns, on the caller's thread, and there is no task to
    // hand back.
    std::shared_ptr<kestrova::URLSessionDataTaskType> send(const std::vector<kestrova::AnalyticsEventPayload>&,
                                                           Completion completion) override {
        completion(kestrova::TrackingSendResult::retry);
        return nullptr;
    }
};

class SceneDelegateTest : public testsupport::AppEnvironmentTest {
protected:
    // Member initialisers run before this body, so steps and attribution, though declared further
    // down, are already there for the closures to capture.
    SceneDelegateTest() {
        env().analytics = std::make_shared<RecordingAnalytics>(steps);
        env().attributionClient = std::make_shared<kestrova::AttributionClient>(
            kestrova::AttributionClient::live(kestrova::AttributionClient::Environment::staging, attribution));
        auto flags = std::make_shared<kestrova::ABTesting>(kestrova::ABTesting::disabled());
        flags->startPooling = [s = steps] { s->push_back("startPooling"); };
        flags->stopPooling = [s = steps] { s->push_back("stopPooling"); };
        env().abTesting = flags;
        kestrova::UserNotificationCenter center;
        // The step is recorded when the status is asked for, not when the returned publisher is
        // subscribed to.
        center.getNotificationAuthorizationStatus = [s = steps] {
            s->push_back("status");
            return reactive::Just(notifications::UNAuthorizationStatus::authorized).eraseToAnyPublisher();
        };
        // Just cannot fail, so the failure type has to be set for the publisher to match the one
        // the hook declares.
        center.requestAuthorization = [](notifications::UNAuthorizationOptions) {
            return reactive::Just(true).setFailureType<foundation::NSError>().eraseToAnyPublisher();
        };
        env().notification = std::make_shared<kestrova::NotificationSystem>(center);
    }
    // The application object is shared by the whole process, so each test resets it before the
    // next one launches.
    ~SceneDelegateTest() override { ui::UIApplication::shared().reset(); }

    // Stands in for UIApplicationMain: the delegates are given as factories, and the scene's is
    // found under the configuration name the app delegate declares. Links and activities are those
    // present at launch, and either list may be empty.
    ui::UIApplication& launch(std::vector<foundation::URL> urls, std::vector<ui::NSUserActivity> activities) {
        ui::UIApplicationMainArguments arguments;
        arguments.makeDelegate = [] { return std::make_shared<kestrova::AppDelegate>(); };
        arguments.sceneDelegates[kestrova::AppDelegate::kSceneConfigurationName] = [] {
            return std::make_shared<kestrova::SceneDelegate>();
        };
        arguments.launchURLs = std::move(urls);
        arguments.launchActivities = std::move(activities);
        auto& application = ui::UIApplication::shared();
        application.launch(arguments);
        return application;
    }

    // Keeps the messages in logged order and drops those of other labels, so logging elsewhere
    // does not disturb a comparison.
    std::vector<std::string> sceneLogs() const {
        std::vector<std::string> messages;
        for (const auto& entry : probe.logs->entries(logging::Level::info)) {
            if (entry.label == "SceneDelegate") messages.push_back(entry.message);
        }
        return messages;
    }

    std::shared_ptr<Steps> steps = std::make_shared<Steps>();
    std::shared_ptr<kestrova::AttributionSdk> attribution = std::make_shared<kestrova::AttributionSdk>();
};

TEST_F(SceneDelegateTest, ConnectionReportsToAnalyticsRoutesBothLaunchLinksAndStartsTheRootCoordinator) {
    const auto deepLink = *foundation::URL::fromString("kestrova://action?type=saved");
    const auto webPage = *foundation::URL::fromString("https://www.kestrova-staging.com/fr/events");
    auto& application = launch({deepLink}, {{"com.kestrova.handoff", deepLink},
                                            {ui::NSUserActivityTypeBrowsingWeb, webPage},
                                            {ui::NSUserActivityTypeBrowsingWeb, deepLink}});

    // This must stop the test when there are fewer than three steps, since the next line takes an
    // iterator three past the beginning. Whatever launch adds after those three is left open.
    ASSERT_GE(steps->size(), 3u);
    EXPECT_EQ((Steps(steps->begin(), steps->begin() + 3)),
              (Steps{"trackInstallation", "sceneWillConnect kestrova://action?type=saved", "track device_info_ios"}));
    // Only the first web-browsing activity, and only its page reaches the attribution client.
    EXPECT_EQ(attribution->state().openedURLs, std::vector<std::string>{webPage.absoluteString()});

    std::vector<kestrova::NavigationAction::Kind> routed;
    auto subscription =
        env().router->action().sink([&](const kestrova::NavigationAction& action) { routed.push_back(action.kind()); });
    mainQueue.runUntilIdle();
    // Four launch items carry links, yet two actions come out: the launch URL gives saved and the
    // first web-browsing activity gives events. The hand-off activity and the second browsing
    // activity add nothing. The checks below accept either order.
    EXPECT_EQ(routed.size(), 2u);
    EXPECT_NE(std::find(routed.begin(), routed.end(), kestrova::NavigationAction::Kind::saved), routed.end());
    EXPECT_NE(std::find(routed.begin(), routed.end(), kestrova::NavigationAction::Kind::events), routed.end());

    auto window = application.keyWindow();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->rootViewController());
}

TEST_F(SceneDelegateTest, ActivationAndResignRunTheirStepsInOrderEachTime) {
    auto& application = launch({}, {});
    // Launch has already activated the scene once, and those steps must not count towards the
    // comparison.
    steps->clear();
    application.resignActive();
    application.becomeActive();
    application.resignActive();
    application.becomeActive();
    // Two rounds of five steps each: resigning reports to analytics before polling stops, and
    // activation asks for the status before polling starts again.
    EXPECT_EQ(*steps,
              (Steps{"sceneWillResignActive", "stopPooling", "sceneDidBecomeActive", "status", "startPooling",
                     "sceneWillResignActive", "stopPooling", "sceneDidBecomeActive", "status", "startPooling"}));
    // The log was not cleared, so it begins with the two messages of launch itself, followed by
    // two for each of the two rounds, six in all.
    EXPECT_EQ(sceneLogs(),
              (std::vector<std::string>{"app will enter foreground", "app did become active", "app will resign active",
                                        "app did become active", "app will resign active", "app did become active"}));

    steps->clear();
    // Going to the background from the active state resigns first, and coming back enters the
    // foreground before activating, so these two calls produce all seven steps.
    application.enterBackground();
    application.becomeActive();
    EXPECT_EQ(*steps, (Steps{"sceneWillResignActive", "stopPooling", "sceneDidEnterBackground",
                             "sceneWillEnterForeground", "sceneDidBecomeActive", "status", "startPooling"}));
}

TEST_F(SceneDelegateTest, EveryActivationConsumesTheShareExtensionsHandOver) {
    dispatch::DispatchQueue handOverQueue("test.handover");
    // The manager is given a queue the test holds, so that the test can wait for the hand-over's
    // background step.
    env().sessionManager->handOverQueue = handOverQueue;
    auto& application = launch({}, {});
    auto shared = env().sessionManager->sharedUserDefaults;
    ASSERT_TRUE(shared);
    // A second round shows that a later activation consumes a new record too, not just the first
    // one after launch.
    for (int round = 0; round < 2; ++round) {
        shared->set(foundation::PropertyList(foundation::Data::fromString("{}")),
                    kestrova::SessionManager::kUserProfileKey);
        application.resignActive();
        application.becomeActive();
        // The empty block runs behind the hand-over's step. The main queue is not run here, so the
        // record has to be gone without its help.
        handOverQueue.sync([] {});
        EXPECT_FALSE(shared->object(kestrova::SessionManager::kUserProfileKey));
    }
}

TEST_F(SceneDelegateTest, OpenedLinksGoToTheRouterOneAtATimeAndOtherActivitiesCallNothing) {
    auto& application = launch({}, {});
    std::vector<kestrova::NavigationAction::Kind> routed;
    auto subscription =
        env().router->action().sink([&](const kestrova::NavigationAction& action) { routed.push_back(action.kind()); });
    application.deliverURLs({*foundation::URL::fromString("kestrova://action?type=search"),
                             *foundation::URL::fromString("kestrova://action?type=feed")});
    // The link is a web page, but the activity is not a web-browsing one, so neither the router
    // nor the attribution client may hear of it.
    application.deliverUserActivity(
        {"com.kestrova.handoff", foundation::URL::fromString("https://www.kestrova-staging.com/fr/events")});
    mainQueue.runUntilIdle();
    // Two links came in one delivery and one action is seen, that of the first: search arrives and
    // feed does not.
    EXPECT_EQ(routed, std::vector<kestrova::NavigationAction::Kind>{kestrova::NavigationAction::Kind::search});
    EXPECT_TRUE(attribution->state().openedURLs.empty());
}

// The program ends right after a logout: the traits the logout cleared are in the file before it
// goes, or the next launch would track the student who left.
TEST_F(SceneDelegateTest, TheProgramEndsOnceAnalyticsHasDoneWhatItWasGivenBefore) {
    auto queue = std::make_shared<HeldQueue>();
    kestrova::Analytics::Dependencies dependencies;
    dependencies.requester = std::make_shared<RetryLater>();
    dependencies.executor = queue;
    dependencies.directory = platform.home() / "analytics";
    dependencies.device.identifierForVendor = [] { return foundation::UUID::random(); };
    auto analytics = std::make_shared<kestrova::Analytics>(std::move(dependencies));
    env().analytics = analytics;
    auto& application = launch({}, {});
    // Opens a new store on the client's directory at each call, so the answer comes from the file
    // and not from the client's memory. The count is 1 while the trait is stored and 0 once it is
    // cleared.
    const auto userIdOnDisk = [&] {
        return kestrova::AnalyticsStore(platform.home() / "analytics")
            .load()
            .traits.count(kestrova::AnalyticsTraits::userId);
    };
    analytics->update(kestrova::AnalyticsTraits::userId, "11111111-2222-3333-4444-555555555555");
    // The trait has to be on disk before the reset, or the final 0 would hold without anything
    // having been cleared.
    queue->drain();
    ASSERT_EQ(userIdOnDisk(), 1u);

    // Holding comes before the reset, so the clearing cannot start before the program is on its
    // way out.
    queue->hold();
    analytics->resetTraits();  // the logout's reset, still waiting on the busy queue
    // The queue lets go once the main queue runs again, which only a wait at the end lets it do.
    dispatch::DispatchQueue::main().async([queue] { queue->letGo(); });
    // The end of UIApplicationMain.
    application.resignActive();
    application.enterBackground();
    // The test itself never runs the main queue after the hold, so the trait can disappear only if
    // ending the program runs it and then waits for the analytics queue.
    application.terminate();
    EXPECT_EQ(userIdOnDisk(), 0u);
}

// A sign-up on its way as the program ends, signed out: no main flow waits for it, and the end
// waits for its answer all the same, as for any write of hers.
TEST_F(SceneDelegateTest, TheProgramEndsOnceASignUpOnItsWayHasItsAnswer) {
    auto& application = launch({}, {});
    auto& writes = kestrova::WritesOnTheirWay::shared();
    // Writes are looked up by session, so the same value is used to register the sign-up and to
    // ask about it at the end.
    const auto session = kestrova::currentSession();
    ASSERT_FALSE(kestrova::signedInProfile());
    // made() gives the handle by which left() and answered() refer to this one write afterwards.
    const auto signUp = writes.made(kestrova::WriteKind::signUp, session);
    writes.left(signUp);
    bool answered = false;
    // Its answer lands once the main queue runs again, which only a wait at the end lets it do.
    dispatch::DispatchQueue::main().async([&] {
        answered = true;
        writes.answered(signUp, false);
    });
    application.resignActive();
    application.enterBackground();
    application.terminate();
    EXPECT_TRUE(answered) << "the end waited for the sign-up's answer";
    EXPECT_FALSE(writes.hasOnTheirWay(session));
}

}  // namespace
