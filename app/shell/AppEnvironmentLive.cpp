// The live builder: every client, service and shared object of the process, in a fixed order,
// each handed what it needs of the earlier ones. Every per-environment choice is staging; the
// debug menu can switch the network configuration later.
#include "app/shell/AppEnvironmentLive.h"

#include "ABTesting/ABTesting.h"
#include "Analytics/Analytics.h"
#include "NavigationRouter/NavigationRouter.h"
#include "NetworkKit/Network.h"
#include "NetworkKit/NetworkConfiguration.h"
#include "app/core/NotificationSystem.h"
#include "app/core/SessionManager.h"
#include "app/core/StoreReviewManager.h"
#include "clients/ApplicationClient/UIApplicationClient.h"
#include "clients/BundleClient/BundleClient.h"
#include "clients/DeviceClient/DeviceClient.h"
#include "clients/FileClient/FileClient.h"
#include "clients/KeyValueStorage/KeyValueStorage.h"
#include "clients/KeychainClient/KeychainClient.h"
#include "clients/Localization/Localization.h"
#include "clients/ReachabilityMonitor/ReachabilityMonitor.h"
#include "monitoring/Monitoring.h"
#include "monitoring/attribution/AttributionClient.h"
#include "monitoring/messaging/MessagingClient.h"
#include "platform/dispatch/QueueScheduler.h"
#include "platform/foundation/SharedNotificationProblems.h"
#include "platform/logging/Labelled.h"
#include "platform/notifications/UNUserNotificationCenter.h"
#include "services/Services/Services.h"

namespace kestrova {

// Order matters here: monitoring comes before analytics, analytics before the router and A/B
// testing, and the token keychain before the session manager and the services. Besides returning
// the environment, a call sets process-wide state (the problem report, the network configuration,
// the notification delegate), so calling it again would point that state at a second set of
// objects.
AppEnvironment liveAppEnvironment() {
    const Network& network = Network::live();
    // One keychain client, configured once, goes to the session manager, the services and the
    // environment, so a change of its configuration reaches all three.
    auto tokenKeychainAccessor =
        std::make_shared<KeychainClient>(KeychainClient::live(KeychainClient::Configuration::staging(true)));
    const DeviceClient device = DeviceClient::live();
    Monitoring monitoring = Monitoring::live(Monitoring::Environment::staging, network, device);
    // The hand-over watch's problems (a file where its folder belongs) go to the log: standard
    // error is the terminal's screen.
    foundation::setSharedNotificationProblemReport(
        [logger = logging::labelled(monitoring.logger, "SharedNotificationCenter")](const std::string& problem) {
            // The closure owns its labelled logger: a problem can be reported long after this
            // function has returned, when a reference to the local `monitoring` would dangle.
            logger.warning("Hand-over watch", {{"problem", problem}});
        });
    const FileClient fileClient = FileClient::live();
    auto userDefaults = std::make_shared<KeyValueStorage>(KeyValueStorage::live());
    auto sessionManager = std::make_shared<SessionManager>(*tokenKeychainAccessor);
    auto bundle = std::make_shared<BundleClient>(BundleClient::live());
    auto analytics = Analytics::create(NetworkEnvironment::staging, monitoring, *bundle);
    // Nobody is handed this configuration as an argument: it is set through a free function, ahead
    // of the router, the services and A/B testing, which are built with `network`.
    NetworkKit::setConfiguration(NetworkConfiguration::staging());
    auto locale = foundation::Locale::autoupdatingCurrent();
    auto localization = Localization::live();
    auto application = std::make_shared<UIApplicationClient>(UIApplicationClient::live());
    auto router = std::make_shared<NavigationRouter>(monitoring, analytics, network);
    auto attributionClient = std::make_shared<AttributionClient>(
        AttributionClient::live(AttributionClient::Environment::staging, *userDefaults));
    auto reachability = std::make_shared<ReachabilityMonitor>(ReachabilityMonitor::live());
    auto scheduler = dispatch::mainScheduler();
    auto services = std::make_shared<Services>(Services::make(network, monitoring, fileClient, *tokenKeychainAccessor));
    auto messagingClient =
        std::make_shared<MessagingClient>(MessagingClient::live(MessagingClient::Environment::staging));
    // A/B testing asks for its own main scheduler and device client, so replacing the locals
    // `scheduler` or `device` does not change what it uses.
    auto abTesting = std::make_shared<ABTesting>(ABTesting::live(network, ABTestingConfiguration::staging, analytics,
                                                                 dispatch::mainScheduler(), DeviceClient::live()));
    auto notification = std::make_shared<NotificationSystem>(UserNotificationCenter::live());
    // The centre holds its delegate weakly; the environment keeps the object alive.
    notifications::UNUserNotificationCenter::current().setDelegate(notification);
    auto storeReviewManager = std::make_shared<StoreReviewManager>(StoreReviewManager::live());
    // A function rather than a value: the clock is read at the call, where a stored date would
    // stay at the moment of launch.
    auto date = [] { return foundation::Date::now(); };
    // The arguments go by position, in an order that differs from the building order above.
    // `network`, `device` and `fileClient` are not among them: they serve the objects built from
    // them.
    return AppEnvironment::make(date, bundle, locale, localization, application, userDefaults, notification, router,
                                monitoring, attributionClient, storeReviewManager, reachability, sessionManager,
                                analytics, tokenKeychainAccessor, scheduler, services, messagingClient, abTesting);
}

// Hands over the function's address without calling it, so nothing is built at this point.
void installLiveAppEnvironment() { AppEnvironment::setLiveBuilder(&liveAppEnvironment); }

}  // namespace kestrova
