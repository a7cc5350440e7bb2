/*
 * Passes the platform's scene life cycle on to the app's shared services and owns the root
 * coordinator. On connection it makes the window, reports the launch, gives the launch links to
 * the router and only then starts the coordinator; links that come later go to the same router.
 * Work started on activation stops at two different points: the A/B testing and the logs uploader
 * are told when the scene resigns active, the reading of hand-overs ends only in the background.
 * The callbacks look the environment up when they run and keep no reference to it.
 */
#include "app/shell/SceneDelegate.h"

#include <map>
#include <string_view>

#include "ABTesting/ABTesting.h"
#include "Analytics/AnalyticsType.h"
#include "Analytics/BackgroundTaskHost.h"
#include "Analytics/DeviceInfo.h"
#include "NavigationRouter/NavigationRouter.h"
#include "NavigationRouter/UniversalLinkResolver.h"
#include "app/core/AppEnvironment.h"
#include "app/core/NotificationSystem.h"
#include "app/core/SessionManager.h"
#include "app/core/SignedInProfile.h"
#include "app/core/WritesOnTheirWay.h"
#include "app/shell/AppCoordinator.h"
#include "app/shell/AppDelegate.h"
#include "clients/DeviceClient/DeviceClient.h"
#include "monitoring/LogsUploader.h"
#include "monitoring/Monitoring.h"
#include "monitoring/attribution/AttributionClient.h"
#include "platform/logging/Labelled.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIWindow.h"

namespace kestrova {

namespace {

// The level is tested first, so no labelled logger is made when info messages are off.
void logLifeCycle(const char* message) {
    const auto& monitoring = AppEnvironment::current().monitoring;
    if (monitoring->logger.isEnabled(logging::Level::info)) {
        logging::labelled(monitoring->logger, "SceneDelegate").info(message);
    }
}

// The platform's content size category names, as the application reports them.
ContentSizeCategory contentSizeCategory(std::string_view name) {
    // Built on the first call and kept. The keys are views of string literals, which last as long
    // as the program.
    static const std::map<std::string_view, ContentSizeCategory> categories{
        {"UICTContentSizeCategoryXS", ContentSizeCategory::extraSmall},
        {"UICTContentSizeCategoryS", ContentSizeCategory::small},
        {"UICTContentSizeCategoryM", ContentSizeCategory::medium},
        {"UICTContentSizeCategoryL", ContentSizeCategory::large},
        {"UICTContentSizeCategoryXL", ContentSizeCategory::extraLarge},
        {"UICTContentSizeCategoryXXL", ContentSizeCategory::extraExtraLarge},
        {"UICTContentSizeCategoryXXXL", ContentSizeCategory::extraExtraExtraLarge},
        {"UICTContentSizeCategoryAccessibilityM", ContentSizeCategory::accessibilityMedium},
        {"UICTContentSizeCategoryAccessibilityL", ContentSizeCategory::accessibilityLarge},
        {"UICTContentSizeCategoryAccessibilityXL", ContentSizeCategory::accessibilityExtraLarge},
        {"UICTContentSizeCategoryAccessibilityXXL", ContentSizeCategory::accessibilityExtraExtraLarge},
        {"UICTContentSizeCategoryAccessibilityXXXL", ContentSizeCategory::accessibilityExtraExtraExtraLarge},
    };
    // The match is exact: "UICTContentSizeCategoryXXL" gives extraExtraLarge, while an empty or
    // unknown name gives unspecified.
    const auto it = categories.find(name);
    return it == categories.end() ? ContentSizeCategory::unspecified : it->second;
}

// The platform's raw interface style values: 0 unspecified, 1 light, 2 dark.
int rawStyle(ui::UIUserInterfaceStyle style) {
    // There is no default case, so a compiler can warn when a style is added; a value outside the
    // enumeration ends at 0 like unspecified.
    switch (style) {
        case ui::UIUserInterfaceStyle::light: return 1;
        case ui::UIUserInterfaceStyle::dark: return 2;
        case ui::UIUserInterfaceStyle::unspecified: break;
    }
    return 0;
}

}  // namespace

bool SceneDelegate::claimsWebLink(const foundation::URL& url) {
    // Only the host decides. A URL without one is not claimed, and the test before && keeps the
    // empty optional from being read.
    const auto host = url.host();
    return host && UniversalLinkResolver::isPlatformHost(*host);
}

void SceneDelegate::sceneWillConnectTo(ui::UIScene& scene, const ui::UISceneSession&,
                                       const ui::UISceneConnectionOptions& options) {
    // A scene of another kind leaves here, before anything is tracked and without a coordinator.
    // shared_from_this needs the scene to be owned by a shared pointer already.
    auto windowScene = std::dynamic_pointer_cast<ui::UIWindowScene>(scene.shared_from_this());
    if (!windowScene) return;
    auto window = ui::UIWindow::make(windowScene);
    auto& environment = AppEnvironment::current();

    environment.analytics->trackInstallation();
    std::optional<foundation::URL> launchURL;
    // Only the first URL context counts; on a launch without a link launchURL stays empty, and
    // analytics is told so.
    if (!options.urlContexts.empty()) launchURL = options.urlContexts.front().url;
    environment.analytics->sceneWillConnect(ConnectionOptionsType{launchURL, std::nullopt});
    // The style is the window's own override, not the appearance on screen: a dark override is
    // reported as 2, no override as 0.
    const DeviceInfo deviceInfo(rawStyle(window->overrideUserInterfaceStyle),
                                contentSizeCategory(ui::UIApplication::shared().preferredContentSizeCategory),
                                DeviceClient::live(), Accessibility::prod());
    environment.analytics->track(TrackingEvent::deviceInfo(deviceInfo));

    // Links go to the router before the coordinator exists, so they are already there when it
    // starts. A URL context and a web activity are handled independently: if both came, the router
    // gets both, the URL context first.
    if (launchURL) environment.router->handle(*launchURL);
    for (const auto& activity : options.userActivities) {
        if (activity.activityType != ui::NSUserActivityTypeBrowsingWeb) continue;
        continueWebActivity(activity);
        // The first browsing activity ends the search, even if it carries no URL. Of a non-web
        // activity, web page A and web page B, only A is opened.
        break;
    }

    // Held in a member so that the coordinator outlives this callback; a new connection would
    // replace it.
    coordinator = std::make_shared<AppCoordinator>(window);
    coordinator->start();
}

void SceneDelegate::sceneOpenURLContexts(ui::UIScene&, const std::vector<ui::UIOpenURLContext>& contexts) {
    // front() on an empty vector is undefined, hence the early return.
    if (contexts.empty()) return;
    AppEnvironment::current().router->handle(contexts.front().url);
}

void SceneDelegate::sceneContinueUserActivity(ui::UIScene&, const ui::NSUserActivity& activity) {
    if (activity.activityType == ui::NSUserActivityTypeBrowsingWeb) continueWebActivity(activity);
}

// Shared by a launch from a web link and a link opened while the app runs. The attribution client
// hears of web links only here; URL contexts go to the router alone.
void SceneDelegate::continueWebActivity(const ui::NSUserActivity& activity) {
    if (!activity.webpageURL) return;
    auto& environment = AppEnvironment::current();
    environment.router->handle(*activity.webpageURL);
    environment.attributionClient->appWillOpen(*activity.webpageURL);
}

void SceneDelegate::sceneDidBecomeActive(ui::UIScene&) {
    logLifeCycle("app did become active");
    auto& environment = AppEnvironment::current();
    environment.analytics->sceneDidBecomeActive();
    // Stopped only in the background, so a scene that resigns active and comes back calls this
    // twice with no stop between.
    environment.sessionManager->startReadingHandOvers();
    // The refresh publishes the status inside the notification system; the answer itself is not needed.
    cancellable =
        environment.notification->getAuthorizationStatus().first().sink([](NotificationSystem::AuthorizationStatus) {});
    // The uploader is optional, here and on resigning active.
    if (environment.monitoring->logsUploader) environment.monitoring->logsUploader->sceneDidBecomeActive();
    environment.abTesting->startPooling();
}

void SceneDelegate::sceneWillResignActive(ui::UIScene&) {
    logLifeCycle("app will resign active");
    auto& environment = AppEnvironment::current();
    environment.analytics->sceneWillResignActive();
    if (environment.monitoring->logsUploader) environment.monitoring->logsUploader->sceneWillResignActive();
    environment.abTesting->stopPooling();
}

// An interruption that only makes the scene inactive does not pass here, so it does not repeat the
// two readings below.
void SceneDelegate::sceneWillEnterForeground(ui::UIScene&) {
    logLifeCycle("app will enter foreground");
    AppEnvironment::current().analytics->sceneWillEnterForeground();
    // A profile that could not be read back, and an online test's result not read yet, are read
    // again now, whichever screen is up.
    readProfileBackIfOwed();
    readAwaitedInnoTestResults();
}

void SceneDelegate::sceneDidEnterBackground(ui::UIScene&) {
    logLifeCycle("app did enter background");
    AppEnvironment::current().sessionManager->stopReadingHandOvers();
    // No time limit applies in the background on this platform; the program's end waits for the
    // tasks begun here (the analytics upload, and the writes queued before it).
    const auto application = std::dynamic_pointer_cast<AppDelegate>(ui::UIApplication::shared().delegate());
    // When the application's delegate is not an AppDelegate the cast gives null, and analytics
    // gets the unlimited host instead.
    AppEnvironment::current().analytics->sceneDidEnterBackground(application ? application->backgroundTasks->host()
                                                                             : BackgroundTaskHost::unlimited());
    // A write made signed out (a sign-up on its way) has no main flow to wait for it: the program's
    // end waits for its answer as the main flow's wait does for hers.
    auto& writes = WritesOnTheirWay::shared();
    // Read once, so that the test and the wait below concern the same session even if another
    // begins before the answers come.
    const auto session = currentSession();
    // Nothing to hold without a host to begin the task on, with a signed-in profile (the main flow
    // does its own waiting), or with no write under way.
    if (!application || signedInProfile() || !writes.hasOnTheirWay(session)) return;
    const auto host = application->backgroundTasks->host();
    // Begun before the wait is registered, because the closure needs the task to end it.
    const auto task = host.beginBackgroundTask("the writes made signed out", nullptr);
    // The closure copies the host and the task and does not capture this delegate, so the task can
    // be ended whatever has become of the scene.
    writes.whenAllAnswered(session, [host, task] { host.endBackgroundTask(task); });
}

// Nothing is released on disconnection: the coordinator stays until this delegate goes or a new
// connection replaces it.
void SceneDelegate::sceneDidDisconnect(ui::UIScene&) {}

}  // namespace kestrova
