#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/URLOpener.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/UIApplication.h"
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
};

struct SceneDelegate : ui::UISceneDelegate {
    Log log;
    std::shared_ptr<ui::UIWindow> window;
    explicit SceneDelegate(Log l) : log(std::move(l)) {}
    void sceneWillConnectTo(ui::UIScene& scene, const ui::UISceneSession&, const ui::UISceneConnectionOptions& options) override {
        std::string text = "scene.connect";
        for (auto& c : options.urlContexts) text += " url=" + c.url.absoluteString();
        for (auto& a : options.userActivities) text += " activity=" + a.activityType;
        log->push_back(text);
        window = ui::UIWindow::make(std::static_pointer_cast<ui::UIWindowScene>(scene.shared_from_this()));
        window->setRootViewController(std::make_shared<ui::UIViewController>());
        window->makeKeyAndVisible();
    }
    void sceneOpenURLContexts(ui::UIScene&, const std::vector<ui::UIOpenURLContext>& contexts) override {
        log->push_back("scene.open " + contexts.front().url.absoluteString());
    }
    void sceneContinueUserActivity(ui::UIScene&, const ui::NSUserActivity& activity) override {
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
        ui::UIApplication::shared().reset();
        foundation::URLOpener::shared().clearOpenedURLs();
    }
};

TEST_F(ApplicationTest, MainLaunchesConnectsActivatesRunsAndWindsDown) {
    auto args = arguments();
    args.launchURLs = {*foundation::URL::fromString("kestrova://action?target=feed")};
    args.launchActivities = {{"handoff", std::nullopt},
                             {ui::NSUserActivityTypeBrowsingWeb, foundation::URL::fromString("https://example.org/job/1")}};
    args.runLoop = [this] {
        log->push_back("run loop");
        EXPECT_EQ(ui::UIApplication::shared().applicationState(), ui::UIApplicationState::active);
        EXPECT_TRUE(ui::UIApplication::shared().keyWindow() != nullptr);
    };
    char name[] = "kestrova";
    char* argv[] = {name, nullptr};
    EXPECT_EQ(ui::UIApplicationMain(1, argv, args), 0);
    EXPECT_THAT(*log, ElementsAre("app.launch",
                                  "scene.connect url=kestrova://action?target=feed activity=handoff "
                                  "activity=NSUserActivityTypeBrowsingWeb",
                                  "scene.foreground", "scene.active", "run loop", "scene.resign", "scene.background",
                                  "app.terminate"));
}

TEST_F(ApplicationTest, AppURLsOpenedInsideTheAppComeBackToTheScene) {
    auto& app = ui::UIApplication::shared();
    app.launch(arguments());
    log->clear();
    auto url = *foundation::URL::fromString("kestrova://action?target=profile");
    EXPECT_TRUE(app.canOpenURL(url));
    std::optional<bool> opened;
    app.open(url, [&](bool ok) { opened = ok; });
    EXPECT_THAT(*log, ElementsAre("scene.open kestrova://action?target=profile"));
    EXPECT_FALSE(opened.has_value()) << "the completion runs on a later turn of the main queue";
    mainQueue.runUntilIdle();
    EXPECT_EQ(opened, true);
    EXPECT_EQ(foundation::URLOpener::shared().openedURLs().back(), url);

    app.deliverUserActivity({ui::NSUserActivityTypeBrowsingWeb, foundation::URL::fromString("https://example.org/e/2")});
    EXPECT_EQ(log->back(), "scene.continue https://example.org/e/2");
}

TEST_F(ApplicationTest, BackgroundAndForegroundAlternateWithActivation) {
    auto& app = ui::UIApplication::shared();
    app.launch(arguments());
    log->clear();
    app.enterBackground();
    app.enterBackground();
    app.becomeActive();
    EXPECT_THAT(*log, ElementsAre("scene.resign", "scene.background", "scene.foreground", "scene.active"));
}

TEST_F(ApplicationTest, RemoteNotificationRegistrationHandsATokenToTheDelegate) {
    auto& app = ui::UIApplication::shared();
    app.launch(arguments());
    log->clear();
    app.registerForRemoteNotifications();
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
    keyboard.becomeFirstResponder("a", [&] { resigned.push_back("a"); });
    keyboard.becomeFirstResponder("b", [&] { resigned.push_back("b"); });
    EXPECT_THAT(resigned, ElementsAre("a")) << "focus moves without hiding the keyboard";
    ui::UIApplication::shared().resignFirstResponder();
    EXPECT_THAT(resigned, ElementsAre("a", "b"));
    EXPECT_THAT(seen, ElementsAre("show", "hide"));
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->size.height, ui::Keyboard::kHeight);
    EXPECT_EQ(frame->origin.y + frame->size.height, ui::kDefaultScreenSize.height);
    keyboard.reset();
}

}  // namespace
