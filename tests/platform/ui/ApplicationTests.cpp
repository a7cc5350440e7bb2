/*
 * Drives the application object through launch, activation, background, URLs, remote notifications
 * and scene disconnection, and checks the order in which the delegates hear of it. The app and
 * scene delegates append short lines to one shared log, which the tests compare with the expected
 * sequence. Work that the application puts off runs on a virtual main queue, so a test can look
 * before and after it happens. Further tests cover keyboard notifications, the release of a window
 * held in cycles, and navigation bar defaults.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/URLOpener.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UINavigationController.h"
#include "tests/support/VirtualMainQueue.h"

using ::testing::ElementsAre;

namespace {

using Log = std::shared_ptr<std::vector<std::string>>;

struct AppDelegate : ui::UIApplicationDelegate {
    Log log;
    explicit AppDelegate(Log l) : log(std::move(l)) {}
    bool applicationDidFinishLaunching(ui::UIApplication&, const ui::LaunchOptions&) override {
        log->push_back("app.launch");
        return true;
    }
    void applicationDidRegisterForRemoteNotifications(ui::UIApplication&, const foundation::Data& token) override {
        log->push_back("app.token " + std::to_string(token.size()));
    }
    void applicationWillTerminate(ui::UIApplication&) override { log->push_back("app.terminate"); }
    void applicationDidReceiveRemoteNotification(ui::UIApplication&, const ui::RemoteNotificationUserInfo& info,
                                                 std::function<void(ui::UIBackgroundFetchResult)> completion) override {
        auto it = info.find("notification-id");
        // The line is logged only if the value is still held as a 64-bit integer. A number turned
        // into text or a floating value would leave no entry, and the payload test would fail.
        if (it != info.end() && it->second.is<std::int64_t>())
            log->push_back("push id " + std::to_string(*it->second.get<std::int64_t>()));
        // Called whether or not an id was found, so the sender always gets its answer.
        completion(ui::UIBackgroundFetchResult::newData);
    }
};

struct SceneDelegate : ui::UISceneDelegate {
    Log log;
    std::shared_ptr<ui::UIWindow> window;
    explicit SceneDelegate(Log l) : log(std::move(l)) {}
    void sceneWillConnectTo(ui::UIScene& scene, const ui::UISceneSession&, const ui::UISceneConnectionOptions& options) override {
        // The entry is built from the URLs first and then the activities, so one line shows
        // everything the connection carried.
        std::string text = "scene.connect";
        for (auto& c : options.urlContexts) text += " url=" + c.url.absoluteString();
        for (auto& a : options.userActivities) text += " activity=" + a.activityType;
        log->push_back(text);
        // The window needs shared ownership of the scene, which shared_from_this supplies; the
        // scene must therefore already be held by a shared_ptr. The cast relies on it being a
        // window scene.
        window = ui::UIWindow::make(std::static_pointer_cast<ui::UIWindowScene>(scene.shared_from_this()));
        window->setRootViewController(std::make_shared<ui::UIViewController>());
        window->makeKeyAndVisible();
    }
    void sceneOpenURLContexts(ui::UIScene&, const std::vector<ui::UIOpenURLContext>& contexts) override {
        log->push_back("scene.open " + contexts.front().url.absoluteString());
    }
    void sceneContinueUserActivity(ui::UIScene&, const ui::NSUserActivity& activity) override {
        // Reads webpageURL without a check, so an activity delivered to a running scene in these
        // tests must carry a URL.
        log->push_back("scene.continue " + activity.webpageURL->absoluteString());
    }
    void sceneDidBecomeActive(ui::UIScene&) override { log->push_back("scene.active"); }
    void sceneWillResignActive(ui::UIScene&) override { log->push_back("scene.resign"); }
    void sceneWillEnterForeground(ui::UIScene&) override { log->push_back("scene.foreground"); }
    void sceneDidEnterBackground(ui::UIScene&) override { log->push_back("scene.background"); }
};

class ApplicationTest : public ::testing::Test {
protected:
    dispatch::VirtualMainQueue mainQueue;
    Log log = std::make_shared<std::vector<std::string>>();
    std::shared_ptr<SceneDelegate> scene;

    // Builds launch arguments whose factories run when the application asks for a delegate. They
    // capture the fixture, so they must not be called after it is gone. The scene factory also
    // keeps its delegate in the fixture.
    ui::UIApplicationMainArguments arguments() {
        ui::UIApplicationMainArguments args;
        args.makeDelegate = [this] { return std::make_shared<AppDelegate>(log); };
        args.sceneDelegates["Default Configuration"] = [this] {
            scene = std::make_shared<SceneDelegate>(log);
            return scene;
        };
        return args;
    }
    void TearDown() override {
        // The application and the URL opener are shared, so state left here would reach the next
        // test. The virtual queue is still alive at this point, since members are destroyed after
        // TearDown.
        ui::UIApplication::shared().reset();
        foundation::URLOpener::shared().clearOpenedURLs();
    }
};

TEST_F(ApplicationTest, MainLaunchesConnectsActivatesRunsAndWindsDown) {
    auto args = arguments();
    args.launchURLs = {*foundation::URL::fromString("kestrova://action?target=feed")};
    // One activity has no URL and one has, so both forms pass through the launch.
    args.launchActivities = {{"handoff", std::nullopt},
                             {ui::NSUserActivityTypeBrowsingWeb, foundation::URL::fromString("https://example.org/job/1")}};
    // Stands in for the real loop and returns at once. Its checks run at the one moment when
    // launching is complete and winding down has not begun.
    args.runLoop = [this] {
        log->push_back("run loop");
        EXPECT_EQ(ui::UIApplication::shared().applicationState(), ui::UIApplicationState::active);
        EXPECT_TRUE(ui::UIApplication::shared().keyWindow() != nullptr);
    };
    char name[] = "kestrova";
    char* argv[] = {name, nullptr};
    EXPECT_EQ(ui::UIApplicationMain(1, argv, args), 0);
    // Resigning, going to the background and terminating come after "run loop", so they follow
    // from the loop's return and not from a call in the test.
    EXPECT_THAT(*log, ElementsAre("app.launch",
                                  "scene.connect url=kestrova://action?target=feed activity=handoff "
                                  "activity=NSUserActivityTypeBrowsingWeb",
                                  "scene.foreground", "scene.active", "run loop", "scene.resign", "scene.background",
                                  "app.terminate"));
}

TEST_F(ApplicationTest, AppURLsOpenedInsideTheAppComeBackToTheScene) {
    auto& app = ui::UIApplication::shared();
    app.launch(arguments());
    // Drops the launch entries so that the comparisons below see just what the open adds.
    log->clear();
    auto url = *foundation::URL::fromString("kestrova://action?target=profile");
    EXPECT_TRUE(app.canOpenURL(url));
    std::optional<bool> opened;
    app.open(url, [&](bool ok) { opened = ok; });
    // The scene is told during the call to open, before the queue has run; only the completion
    // waits.
    EXPECT_THAT(*log, ElementsAre("scene.open kestrova://action?target=profile"));
    EXPECT_FALSE(opened.has_value()) << "the completion runs on a later turn of the main queue";
    mainQueue.runUntilIdle();
    EXPECT_EQ(opened, true);
    // A URL handled inside the app is still recorded by the opener.
    EXPECT_EQ(foundation::URLOpener::shared().openedURLs().back(), url);

    app.deliverUserActivity({ui::NSUserActivityTypeBrowsingWeb, foundation::URL::fromString("https://example.org/e/2")});
    EXPECT_EQ(log->back(), "scene.continue https://example.org/e/2");
}

TEST_F(ApplicationTest, BackgroundAndForegroundAlternateWithActivation) {
    auto& app = ui::UIApplication::shared();
    app.launch(arguments());
    log->clear();
    app.enterBackground();
    // Already in the background, so this call must add nothing: three calls give four entries, not
    // six.
    app.enterBackground();
    app.becomeActive();
    EXPECT_THAT(*log, ElementsAre("scene.resign", "scene.background", "scene.foreground", "scene.active"));
}

TEST_F(ApplicationTest, RemoteNotificationRegistrationHandsATokenToTheDelegate) {
    auto& app = ui::UIApplication::shared();
    app.launch(arguments());
    log->clear();
    app.registerForRemoteNotifications();
    // The token reaches the delegate through the main queue, so nothing is logged until it runs.
    // The 32 is the token's size in bytes.
    mainQueue.runUntilIdle();
    EXPECT_THAT(*log, ElementsAre("app.token 32"));
}

TEST_F(ApplicationTest, KeyboardPostsShowAndHideWithItsFrame) {
    std::vector<std::string> seen;
    std::optional<ui::CGRect> frame;
    auto show = foundation::NotificationCenter::defaultCenter().addObserver(
        ui::UIKeyboardWillShowNotification, [&](const foundation::Notification& n) {
            seen.push_back("show");
            frame = ui::keyboardFrameEnd(n);
        });
    auto hide = foundation::NotificationCenter::defaultCenter().addObserver(
        ui::UIKeyboardWillHideNotification, [&](const foundation::Notification&) { seen.push_back("hide"); });
    auto& keyboard = ui::Keyboard::shared();
    std::vector<std::string> resigned;
    // The callback passed here runs when this responder loses focus, which the next call brings
    // about by giving focus to "b".
    keyboard.becomeFirstResponder("a", [&] { resigned.push_back("a"); });
    keyboard.becomeFirstResponder("b", [&] { resigned.push_back("b"); });
    EXPECT_THAT(resigned, ElementsAre("a")) << "focus moves without hiding the keyboard";
    ui::UIApplication::shared().resignFirstResponder();
    EXPECT_THAT(resigned, ElementsAre("a", "b"));
    // Two responders but one "show": the keyboard stayed up while focus moved, and was hidden when
    // nobody held it.
    EXPECT_THAT(seen, ElementsAre("show", "hide"));
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->size.height, ui::Keyboard::kHeight);
    // The frame's top plus its height equals the screen height, so the keyboard sits on the bottom
    // edge.
    EXPECT_EQ(frame->origin.y + frame->size.height, ui::kDefaultScreenSize.height);
    keyboard.reset();
}

TEST_F(ApplicationTest, WillEnterForegroundIsPostedOnReturnFromTheBackgroundOnly) {
    int posted = 0;
    auto token = foundation::NotificationCenter::defaultCenter().addObserver(
        ui::UIApplicationWillEnterForegroundNotification, [&](const foundation::Notification&) { ++posted; });
    auto& app = ui::UIApplication::shared();
    app.launch(arguments());
    // The scene delegate does hear of entering the foreground at launch, but the notification is
    // kept for a return from the background.
    EXPECT_EQ(posted, 0) << "a launch is not a return to the foreground";
    // Losing and regaining activation without reaching the background must not post it either.
    app.resignActive();
    app.becomeActive();
    EXPECT_EQ(posted, 0);
    app.enterBackground();
    app.becomeActive();
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(log->back(), "scene.active");
}

TEST_F(ApplicationTest, RemoteNotificationPayloadKeepsItsNumbers) {
    auto& app = ui::UIApplication::shared();
    app.launch(arguments());
    std::optional<ui::UIBackgroundFetchResult> result;
    // The id is passed as a number next to a text value, so the test can tell whether its type
    // survives on the way to the delegate.
    app.deliverRemoteNotification({{"click-action", "kestrova://action?type=feed"}, {"notification-id", 42}},
                                  [&](ui::UIBackgroundFetchResult r) { result = r; });
    EXPECT_EQ(log->back(), "push id 42");
    // The result is there without running the queue, since the delegate calls the completion
    // directly.
    EXPECT_EQ(result, ui::UIBackgroundFetchResult::newData);
}

// A coordinator holding its window strongly, reached from the window through a gesture and
// through the root controller: cycles the scene's end must break.
struct Coordinator {
    std::shared_ptr<ui::UIWindow> window;
};
struct HoldingController : ui::UIViewController {
    std::shared_ptr<ui::UIWindow> window;
};
// Sets up two ownership cycles. The window holds a gesture whose handler holds the coordinator,
// which holds the window; the window also holds a navigation controller whose root controller
// holds the window. Reference counting alone can't free either, so disconnecting the scene has to
// cut them.
struct CyclicSceneDelegate : ui::UISceneDelegate {
    std::shared_ptr<ui::UIWindow> window;
    std::shared_ptr<Coordinator> coordinator;
    bool disconnected = false;
    void sceneWillConnectTo(ui::UIScene& scene, const ui::UISceneSession&, const ui::UISceneConnectionOptions&) override {
        window = ui::UIWindow::make(std::static_pointer_cast<ui::UIWindowScene>(scene.shared_from_this()));
        coordinator = std::make_shared<Coordinator>(Coordinator{window});
        auto controller = std::make_shared<HoldingController>();
        controller->window = window;
        window->setRootViewController(ui::UINavigationController::make(controller));
        // The capture copies the shared_ptr, which is what closes the cycle; the handler's body
        // only marks it as used.
        window->addGestureRecognizer(std::make_shared<ui::UIGestureRecognizer>(
            ui::UIGestureRecognizer::Kind::longPress, [c = coordinator](ui::UIGestureRecognizer&) { (void)c; }));
        window->makeKeyAndVisible();
    }
    void sceneDidDisconnect(ui::UIScene&) override { disconnected = true; }
};

TEST_F(ApplicationTest, DisconnectingTheSceneReleasesItsWindow) {
    auto& app = ui::UIApplication::shared();
    // Weak pointers let the test watch the objects without keeping them alive.
    std::weak_ptr<ui::UIWindow> window;
    std::weak_ptr<CyclicSceneDelegate> sceneDelegate;
    {
        // The arguments live in an inner block so that they and their factories are gone before
        // the release is checked.
        ui::UIApplicationMainArguments args;
        args.sceneDelegates["Default Configuration"] = [&] {
            auto d = std::make_shared<CyclicSceneDelegate>();
            sceneDelegate = d;
            return d;
        };
        app.launch(args);
        ASSERT_FALSE(sceneDelegate.expired());
        // The locked pointer is a temporary, so no strong reference to the delegate remains after
        // this line.
        window = sceneDelegate.lock()->window;
        EXPECT_EQ(app.windows().size(), 1u);
        EXPECT_EQ(app.keyWindow(), window.lock());
    }
    auto scene = app.connectedScenes().front();
    bool heard = false;
    // Held so that its flag can be read after the disconnect. This pointer and the scene are both
    // reset before the checks, or the test itself would keep the objects alive.
    auto d = sceneDelegate.lock();
    app.disconnectScene(scene);
    heard = d->disconnected;
    d.reset();
    scene.reset();
    EXPECT_TRUE(heard);
    EXPECT_TRUE(sceneDelegate.expired());
    EXPECT_TRUE(window.expired()) << "the window, its controllers and its gestures are gone";
    EXPECT_TRUE(app.connectedScenes().empty());
    EXPECT_EQ(app.keyWindow(), nullptr);
}

TEST(NavigationBarAppearanceTest, BarsMadeAfterTheProxyIsSetStartFromIt) {
    auto& proxy = ui::UINavigationBar::appearance();
    ui::UINavigationBarAppearance look;
    look.backgroundColor = ui::UIColor{"design 13"};
    look.titleTextAttributes[ui::NSForegroundColorAttributeName] = "design 7";
    proxy.standardAppearance = look;
    proxy.scrollEdgeAppearance = look;
    proxy.tintColor = ui::UIColor{"design 0"};
    proxy.shadowImage = "";
    auto nav = ui::UINavigationController::make();
    // Reset before anything is checked, so the look found on the bar below must have been taken
    // when it was made. It also keeps a failed check from leaving the proxy set for other tests.
    ui::UINavigationBar::resetAppearance();
    auto& bar = nav->navigationBar();
    ASSERT_TRUE(bar.standardAppearance);
    EXPECT_EQ(bar.standardAppearance->titleTextAttributes.at(ui::NSForegroundColorAttributeName), "design 7");
    EXPECT_EQ(bar.tintColor->name, "design 0");
    EXPECT_EQ(bar.shadowImage, "");
    EXPECT_FALSE(ui::UINavigationController::make()->navigationBar().standardAppearance) << "reset for the next test";
}

}  // namespace
