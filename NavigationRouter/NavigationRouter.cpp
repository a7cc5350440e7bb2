/*
 * Turns incoming URLs and in-app requests into one stream of navigation actions. handle() parses a
 * URL and passes it to the resolver for its scheme, whose answer comes back through the merged
 * publisher, while navigate() sends straight into the router's own subject. Logged URLs are first
 * cut to scheme, host and path, and clearLatestActions() empties what both resolvers replay.
 */
#include "NavigationRouter/NavigationRouter.h"

#include "NavigationRouter/RouterLogging.h"
#include "platform/foundation/URLComponents.h"

namespace kestrova {

NavigationRouter::NavigationRouter(Monitoring monitoring, std::shared_ptr<AnalyticsType> analytics, Network network)
    : monitoring_(monitoring),
      deepLinkResolver_(monitoring),
      universalLinkResolver_(UniversalLinkResolver::make(monitoring, std::move(analytics), std::move(network))) {
    // Merged in the body because action_ is declared before the members it draws on, so its own
    // initialiser would read them before they are constructed.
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

namespace {

// The action as the logs show it: an address it carries (a sign-in callback's code, a page's
// token) is named by scheme, host and path only, as a handled link is.
std::string loggedDescription(const NavigationAction& action) {
    std::string text = action.description();
    const auto shorten = [&text](const foundation::URL& url) {
        const std::string full = url.absoluteString();
        const std::string shown = router_detail::describe(url);
        // The search resumes after the replacement: shown equals full when nothing was cut, and
        // searching again from the same place would then never end.
        for (auto at = text.find(full); !full.empty() && at != std::string::npos; at = text.find(full, at + shown.size()))
            text.replace(at, full.size(), shown);
    };
    if (const auto* url = action.url()) shorten(*url);
    if (const auto* shortlist = action.shortlistData()) {
        if (const auto* id = shortlist->idCase(); id && id->url) shorten(*id->url);
    }
    return text;
}

}  // namespace

void NavigationRouter::navigate(const Action& action) const {
    const auto logger = router_detail::labelled(monitoring_.logger, "NavigationRouter");
    // Checked first so that the description is not built when info logging is off.
    if (logger.isEnabled(logging::Level::info)) logger.info("Navigate to " + loggedDescription(action));
    actionSubject_.send(action);
}

void NavigationRouter::clearLatestActions() const {
    deepLinkResolver_.clearLatestAction();
    universalLinkResolver_->clearLatestAction();
}

}  // namespace kestrova
