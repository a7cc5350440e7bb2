#include "NavigationRouter/NavigationRouter.h"

#include "NavigationRouter/RouterLogging.h"
#include "platform/foundation/URLComponents.h"

namespace kestrova {

NavigationRouter::NavigationRouter(Monitoring monitoring, std::shared_ptr<AnalyticsType> analytics, Network network)
    : monitoring_(monitoring),
      deepLinkResolver_(monitoring),
      universalLinkResolver_(UniversalLinkResolver::make(monitoring, std::move(analytics), std::move(network))) {
    action_ = deepLinkResolver_.action.merge(universalLinkResolver_->action, actionSubject_.eraseToAnyPublisher());
}

void NavigationRouter::handle(const foundation::URL& url) const {
    const auto logger = router_detail::labelled(monitoring_.logger, "NavigationRouter");
    logger.info("Handle URL: " + router_detail::describe(url));
    const auto components = foundation::URLComponents::fromString(url.absoluteString());
    if (!components) return;
    const auto& scheme = components->scheme();
    if (scheme == "kestrova") {
        deepLinkResolver_.resolve(*components);
    } else if (scheme == "https") {
        universalLinkResolver_->resolve(*components);
    } else {
        logger.error("Unable to retreive action", {{"url", router_detail::describe(url)}});
    }
}

void NavigationRouter::navigate(const Action& action) const {
    const auto logger = router_detail::labelled(monitoring_.logger, "NavigationRouter");
    if (logger.isEnabled(logging::Level::info)) logger.info("Navigate to " + action.description());
    actionSubject_.send(action);
}

void NavigationRouter::clearLatestActions() const {
    deepLinkResolver_.clearLatestAction();
    universalLinkResolver_->clearLatestAction();
}

}  // namespace kestrova
