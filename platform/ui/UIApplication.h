#pragma once
// The application object and the scene life cycle: launch, one window scene connected
// through its delegate (with launch URLs and user activities), activation, resign and
// background, and opening URLs through the foundation URL registry.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Data.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/URL.h"
#include "platform/ui/UIWindow.h"

namespace ui {

class UIApplication;
class UIScene;

inline const std::string NSUserActivityTypeBrowsingWeb = "NSUserActivityTypeBrowsingWeb";
inline const std::string UIWindowSceneSessionRoleApplication = "UIWindowSceneSessionRoleApplication";
// Posted on the default notification centre as the application changes state.
inline const std::string UIApplicationWillEnterForegroundNotification = "UIApplicationWillEnterForegroundNotification";
inline const std::string UIApplicationDidEnterBackgroundNotification = "UIApplicationDidEnterBackgroundNotification";
inline const std::string UIApplicationDidBecomeActiveNotification = "UIApplicationDidBecomeActiveNotification";
inline const std::string UIApplicationWillResignActiveNotification = "UIApplicationWillResignActiveNotification";

// A remote notification's payload as the push service delivers it: property-list values.
using RemoteNotificationUserInfo = foundation::PropertyListDictionary;

struct NSUserActivity {
    std::string activityType;
    std::optional<foundation::URL> webpageURL;
};

struct UIOpenURLContext {
    foundation::URL url;
};

struct UISceneConnectionOptions {
    std::vector<UIOpenURLContext> urlContexts;
    std::vector<NSUserActivity> userActivities;
};

struct UISceneSession {
    std::string role = UIWindowSceneSessionRoleApplication;
};

class UISceneDelegate {
public:
    virtual ~UISceneDelegate() = default;
    virtual void sceneWillConnectTo(UIScene&, const UISceneSession&, const UISceneConnectionOptions&) {}
    virtual void sceneOpenURLContexts(UIScene&, const std::vector<UIOpenURLContext>&) {}
    virtual void sceneContinueUserActivity(UIScene&, const NSUserActivity&) {}
    virtual void sceneDidBecomeActive(UIScene&) {}
    virtual void sceneWillResignActive(UIScene&) {}
    virtual void sceneWillEnterForeground(UIScene&) {}
    virtual void sceneDidEnterBackground(UIScene&) {}
    virtual void sceneDidDisconnect(UIScene&) {}
};
using UIWindowSceneDelegate = UISceneDelegate;

class UIScene : public std::enable_shared_from_this<UIScene> {
public:
    enum class ActivationState { unattached, foregroundActive, foregroundInactive, background };
    virtual ~UIScene() = default;
    // The scene keeps its delegate alive, as on the platform.
    std::shared_ptr<UISceneDelegate> delegate;
    UISceneSession session;
    ActivationState activationState = ActivationState::unattached;
};

struct UIStatusBarManager {
    CGRect statusBarFrame{{0, 0}, {kDefaultScreenSize.width, kDefaultSafeAreaInsets.top}};
};

class UIWindowScene : public UIScene {
public:
    std::vector<std::weak_ptr<UIWindow>> windows;
    std::shared_ptr<UIWindow> keyWindow() const;
    std::optional<UIStatusBarManager> statusBarManager = UIStatusBarManager{};
};

struct UISceneConfiguration {
    std::string name;
    std::string role;
};

enum class UIBackgroundFetchResult { newData = 0, noData = 1, failed = 2 };
enum class UIApplicationState { active, inactive, background };

using LaunchOptions = std::map<std::string, std::string>;

class UIApplicationDelegate {
public:
    virtual ~UIApplicationDelegate() = default;
    virtual bool applicationDidFinishLaunching(UIApplication&, const LaunchOptions&) { return true; }
    virtual UISceneConfiguration configurationForConnecting(UIApplication&, const UISceneSession& session) {
        return {"Default Configuration", session.role};
    }
    virtual bool applicationOpenURL(UIApplication&, const foundation::URL&) { return false; }
    virtual bool applicationContinueUserActivity(UIApplication&, const NSUserActivity&) { return false; }
    virtual void applicationDidRegisterForRemoteNotifications(UIApplication&, const foundation::Data& /*deviceToken*/) {}
    virtual void applicationDidFailToRegisterForRemoteNotifications(UIApplication&, const foundation::NSError& /*error*/) {}
    virtual void applicationDidReceiveRemoteNotification(UIApplication&, const RemoteNotificationUserInfo&,
                                                         std::function<void(UIBackgroundFetchResult)> completion) {
        completion(UIBackgroundFetchResult::noData);
    }
    virtual void applicationWillTerminate(UIApplication&) {}
};

// What the program's entry hands over: the delegate, the scene delegates of its manifest by
// configuration name, what the program was opened with, and the run loop (by default the
// main queue's, until stopped).
struct UIApplicationMainArguments {
    std::function<std::shared_ptr<UIApplicationDelegate>()> makeDelegate;
    std::map<std::string, std::function<std::shared_ptr<UISceneDelegate>()>> sceneDelegates;
    std::vector<foundation::URL> launchURLs;
    std::vector<NSUserActivity> launchActivities;
    std::function<void()> runLoop;
};

class UIApplication {
public:
    static UIApplication& shared();

    std::shared_ptr<UIApplicationDelegate> delegate() const { return delegate_; }
    UIApplicationState applicationState() const { return state_; }
    const std::vector<std::shared_ptr<UIScene>>& connectedScenes() const { return scenes_; }
    std::shared_ptr<UIWindowScene> windowScene() const;
    std::shared_ptr<UIWindow> keyWindow() const;
    // The live windows of the connected window scenes, in order.
    std::vector<std::shared_ptr<UIWindow>> windows() const;
    std::string preferredContentSizeCategory = "UICTContentSizeCategoryL";
    long applicationIconBadgeNumber = 0;
    bool isIdleTimerDisabled = false;

    // Through the URL registry; "kestrova" URLs come back to the scene delegate.
    void open(const foundation::URL& url, std::function<void(bool)> completion = nullptr);
    bool canOpenURL(const foundation::URL& url) const;
    void registerForRemoteNotifications();
    // Ends editing anywhere: the focused field resigns.
    void resignFirstResponder();

    // Life cycle, driven by UIApplicationMain, the driver and tests.
    void launch(const UIApplicationMainArguments& arguments);
    void becomeActive();
    void resignActive();
    void enterBackground();
    void enterForeground();
    void terminate();
    // An outside app opens a URL or continues an activity while the scene runs.
    void deliverURLs(const std::vector<foundation::URL>& urls);
    void deliverUserActivity(const NSUserActivity& activity);
    // A remote notification arrives in the background.
    void deliverRemoteNotification(const RemoteNotificationUserInfo& userInfo,
                                   std::function<void(UIBackgroundFetchResult)> completion);

    // The system ends a scene: its delegate hears of it, then the scene's windows lose their
    // content (root controller, subviews, gestures), so what they held is released.
    void disconnectScene(const std::shared_ptr<UIScene>& scene);

    // Test isolation: disconnects the scenes and forgets the delegate and the windows.
    void reset();

private:
    void connectScene(const UIApplicationMainArguments& arguments);
    void forEachSceneDelegate(const std::function<void(UISceneDelegate&, UIScene&)>& f);

    std::shared_ptr<UIApplicationDelegate> delegate_;
    std::vector<std::shared_ptr<UIScene>> scenes_;
    UIApplicationState state_ = UIApplicationState::inactive;
    bool inForeground_ = false;
    std::map<std::string, std::function<std::shared_ptr<UISceneDelegate>()>> manifest_;
};

// The program's entry: launches, connects the scene, activates it, runs the run loop and,
// when it returns, resigns, goes to the background and terminates. Returns 0.
int UIApplicationMain(int argc, char** argv, UIApplicationMainArguments arguments);

}  // namespace ui
