#pragma once
// Owns the app's one window scene. On connection it creates the window, tells analytics about the
// installation, the connection and the device's display settings, hands the launch link and the
// launch web activity to the router, then creates and starts the root coordinator. Later it routes
// opened links and web activities, and drives the scene hooks of analytics, the log upload, the
// feature-flag polling, the push authorisation status and the share extension's profile hand-over.
#include <memory>

#include "platform/foundation/URL.h"
#include "platform/reactive/Cancellable.h"
#include "platform/ui/UIApplication.h"

namespace kestrova {

class AppCoordinator;

class SceneDelegate : public ui::UIWindowSceneDelegate {
public:
    // The web links the app claims as its own: those of the platform's web site, in the
    // environment in force (and of the site the local platform plays). Opened from outside, they
    // come to the scene as a launch link does, not to the browser.
    static bool claimsWebLink(const foundation::URL& url);

    // Created on connection and kept for the scene's life; it holds the window.
    std::shared_ptr<AppCoordinator> coordinator;
    // The latest push-authorisation refresh; each activation replaces (cancels) it.
    reactive::AnyCancellable cancellable;

    void sceneWillConnectTo(ui::UIScene& scene, const ui::UISceneSession& session,
                            const ui::UISceneConnectionOptions& options) override;
    void sceneOpenURLContexts(ui::UIScene& scene, const std::vector<ui::UIOpenURLContext>& contexts) override;
    void sceneContinueUserActivity(ui::UIScene& scene, const ui::NSUserActivity& activity) override;
    void sceneDidBecomeActive(ui::UIScene& scene) override;
    void sceneWillResignActive(ui::UIScene& scene) override;
    void sceneWillEnterForeground(ui::UIScene& scene) override;
    void sceneDidEnterBackground(ui::UIScene& scene) override;
    void sceneDidDisconnect(ui::UIScene& scene) override;

private:
    // A web-browsing activity: its page goes to the router, then to the attribution client.
    static void continueWebActivity(const ui::NSUserActivity& activity);
};

}  // namespace kestrova
