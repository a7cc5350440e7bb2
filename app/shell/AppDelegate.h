#pragma once
// The process-level half of the shell. At launch it builds the one environment, counts the launch
// and starts monitoring and reachability; it names the scene configuration; links that reach the
// application (not the scene) only inform the attribution client; and it receives the remote
// notification events of the process: the device token, a registration failure and background
// notifications. Windows, screens and link routing belong to the scene delegate.
#include <memory>
#include <string>

#include "app/shell/BackgroundTasks.h"
#include "platform/foundation/Data.h"
#include "platform/ui/UIApplication.h"

namespace kestrova {

class AppDelegate : public ui::UIApplicationDelegate {
public:
    // The scene configuration every connecting scene gets; the program's manifest serves it with
    // SceneDelegate.
    static constexpr const char* kSceneConfigurationName = "Default Configuration";

    bool applicationDidFinishLaunching(ui::UIApplication& application, const ui::LaunchOptions& options) override;
    ui::UISceneConfiguration configurationForConnecting(ui::UIApplication& application,
                                                        const ui::UISceneSession& session) override;
    bool applicationOpenURL(ui::UIApplication& application, const foundation::URL& url) override;
    bool applicationContinueUserActivity(ui::UIApplication& application, const ui::NSUserActivity& activity) override;
    void applicationDidRegisterForRemoteNotifications(ui::UIApplication& application,
                                                      const foundation::Data& deviceToken) override;
    void applicationDidFailToRegisterForRemoteNotifications(ui::UIApplication& application,
                                                            const foundation::NSError& error) override;
    void applicationDidReceiveRemoteNotification(ui::UIApplication& application,
                                                 const ui::RemoteNotificationUserInfo& userInfo,
                                                 std::function<void(ui::UIBackgroundFetchResult)> completion) override;
    // The program ends right after: it lets the background tasks end first (a few seconds at most),
    // keeps what has no answer yet for the next launch (CarriedWrites), then posts
    // `programWillEndNotification` on the default centre, for what cannot wait longer.
    void applicationWillTerminate(ui::UIApplication& application) override;
    static constexpr const char* programWillEndNotification = "programWillEnd";

    // The application's background tasks, which the scenes begin when they leave the foreground.
    const std::shared_ptr<BackgroundTasks> backgroundTasks = std::make_shared<BackgroundTasks>();

    // The device token as handed on: two lower-case hexadecimal digits per byte, in byte order.
    static std::string pushTokenText(const foundation::Data& deviceToken);
};

}  // namespace kestrova
