/*
 * Maps a web link to a navigation action by its host, path segments and query, and falls back to
 * opening the browser when no rule fits. resolve() picks the branch: the two test sites are
 * answered at once, while site links become a publisher that may wait for a short link's redirect
 * or a lookup request. The subscription to that publisher is kept in a mutex-guarded slot, so a
 * newer site link replaces the one in progress. Results are tracked, then stored in a subject that
 * replays the latest one until clearLatestAction() overwrites it with null.
 */
#include "NavigationRouter/UniversalLinkResolver.h"

#include <algorithm>
#include <cctype>

#include "NavigationRouter/LinkParsing.h"
#include "NavigationRouter/RouterLogging.h"
#include "NetworkKit/NetworkConfiguration.h"
#include "clients/Configuration/NetworkEnvironment.h"
#include "platform/reactive/Empty.h"
#include "platform/reactive/Just.h"

namespace kestrova {

namespace {

using ActionPublisher = reactive::AnyPublisher<NavigationAction, reactive::Never>;

std::string lowercased(std::string text) {
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char can hold for non-ASCII bytes.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The decoded path split at "/", empty segments dropped.
std::vector<std::string> segments(const foundation::URLComponents& components) {
    std::vector<std::string> out;
    const std::string path = components.path();
    std::size_t start = 0;
    while (start <= path.size()) {
        // With no further slash, find() returns npos and min() turns it into the path's length, so
        // the last segment is still taken. "/fr/job-offers/" gives "fr" and "job-offers"; the
        // empty pieces at both ends fail the end > start test.
        const std::size_t end = std::min(path.find('/', start), path.size());
        if (end > start) out.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// s1, s2, s3: the segments after the first (the web site's language segment).
std::optional<std::string> segment(const std::vector<std::string>& all, std::size_t n) {
    // A missing segment is nullopt, which compares unequal to every string, so callers can test s1
    // == "events" without checking the length first.
    if (n >= all.size()) return std::nullopt;
    return all[n];
}

bool has(const std::optional<std::vector<foundation::URLQueryItem>>& items, std::string_view name,
         std::string_view value) {
    // Name and value must both match exactly, case included. An item without a value never
    // matches, and a link without a query has no items at all.
    if (!items) return false;
    return std::any_of(items->begin(), items->end(),
                       [&](const foundation::URLQueryItem& item) { return item.name == name && item.value == value; });
}

// Wraps a ready action in the same publisher type as a server lookup, so every branch can return
// either.
ActionPublisher just(NavigationAction action) { return reactive::Just<NavigationAction>(std::move(action)); }

// Under the local platform override, the web site is the local server: a link of the web site
// is fetched there with the same path and query.
foundation::URL fetchURL(const foundation::URL& link) {
    auto override = network_environment::platformOverride();
    if (!override) return link;
    auto components = foundation::URLComponents::fromURL(link);
    const auto local = foundation::URLComponents::fromURL(*override);
    // Only scheme, host and port are swapped; path and query stay as they were. If the result does
    // not form a URL, the link is fetched unchanged.
    components.setScheme(local.scheme());
    components.setHost(local.host());
    components.setPort(local.port());
    return components.url().value_or(link);
}

}  // namespace

std::shared_ptr<UniversalLinkResolver> UniversalLinkResolver::make(Monitoring monitoring,
                                                                   std::shared_ptr<AnalyticsType> analytics,
                                                                   Network network) {
    // Plain new, since std::make_shared cannot reach the private constructor. The object must be
    // owned by a shared_ptr for weak_from_this() in resolve() to give a usable pointer.
    return std::shared_ptr<UniversalLinkResolver>(
        new UniversalLinkResolver(std::move(monitoring), std::move(analytics), std::move(network)));
}

UniversalLinkResolver::UniversalLinkResolver(Monitoring monitoring, std::shared_ptr<AnalyticsType> analytics,
                                             Network network)
    : monitoring_(std::move(monitoring)),
      analytics_(std::move(analytics)),
      network_(std::move(network)),
      actionSubject_(nullptr) {
    // Null stands for "nothing to replay": it is the subject's first value and what
    // clearLatestAction() sends. The filter has to come before the map, which dereferences the
    // pointer.
    action = actionSubject_.filter([](const std::shared_ptr<const NavigationAction>& value) { return value != nullptr; })
                 .map([](const std::shared_ptr<const NavigationAction>& value) { return *value; });
}

namespace {

// The domain itself or one of its subdomains; `rawDomain` may come with or without its leading dot.
bool isInDomain(const std::string& host, const std::string& rawDomain) {
    std::string domain = lowercased(rawDomain);
    if (domain.empty()) return false;
    if (domain.front() != '.') domain.insert(domain.begin(), '.');
    return host == domain.substr(1) || (host.size() > domain.size() && host.ends_with(domain));
}

}  // namespace

bool UniversalLinkResolver::isPlatformHost(const std::string& rawHost) {
    const std::string host = lowercased(rawHost);
    if (host.empty()) return false;
    // The override matches on its exact host only, while the two site domains below also accept
    // their subdomains.
    if (auto override = network_environment::platformOverride()) {
        if (lowercased(override->host().value_or("")) == host) return true;
    }
    // The local platform's own links (a shared job offer) carry the public host of the site it plays.
    if (const auto local = network_environment::localPlatformSiteDomain(); local && isInDomain(host, *local)) return true;
    return isInDomain(host, network_environment::siteDomain(NetworkKit::environment()));
}

logging::Logger UniversalLinkResolver::logger() const {
    return router_detail::labelled(monitoring_.logger, "UniversalLinkResolver");
}

void UniversalLinkResolver::send(NavigationAction action) const {
    actionSubject_.send(std::make_shared<const NavigationAction>(std::move(action)));
}

void UniversalLinkResolver::track(const NavigationAction& action, const foundation::URLComponents& components) const {
    // Actions without an analytics screen are not tracked, and a null analytics object is
    // tolerated.
    if (auto target = action.screenTarget(); target && analytics_) {
        analytics_->track(TrackingEvent::universalLinkOpened(*target, components));
    }
}

void UniversalLinkResolver::clearLatestAction() {
    {
        std::lock_guard lock(cancellableMutex_);
        cancellable_.reset();
    }
    // Sent after the pending subscription is dropped; the other way round, an answer arriving in
    // between would be stored again after the reset.
    actionSubject_.send(nullptr);
}

void UniversalLinkResolver::resolve(const foundation::URLComponents& components) {
    const auto host = components.host();
    if (!host || host->empty()) {
        logger().error("universal link without host", {{"url", router_detail::describe(components)}});
        // This path sends without tracking, and sends nothing if the components do not form a URL.
        if (auto url = components.url()) send(NavigationAction::openWebBrowser(*url));
        return;
    }
    // Components split from a URL always rebuild one; anything else leads nowhere.
    const auto linkURL = components.url();
    if (!linkURL) {
        logger().error("Unable to handle universal link", {{"url", router_detail::describe(components)}});
        return;
    }
    const std::string lowerHost = lowercased(*host);
    // The host is tested before the path, so a link to a test site never reaches the site rules,
    // even if its path contains "/uni/".
    if (lowerHost.find("tavin") != std::string::npos || lowerHost.find("orlenna") != std::string::npos) {
        auto action = retriveInnoToolsAction(lowerHost, components);
        track(action, components);
        send(std::move(action));
        return;
    }

    // The site branch.
    ActionPublisher decided;
    // Short links say nothing about their target, so they are requested and the address the
    // redirects end at is resolved in their place. On a host outside the platform no request is
    // made and the browser opens the link.
    if (components.path().find("/uni/") != std::string::npos) {
        if (!isPlatformHost(*host)) {
            decided = just(NavigationAction::openWebBrowser(*linkURL));
        } else {
            // Only the request goes to the local server under an override; the browser fallback
            // below keeps the original link.
            const Route route(Route::Base::full(fetchURL(*linkURL)), "", HTTPMethod::get, std::nullopt,
                              HttpTask::requestPlain(), RedirectHandler::follow);
            std::weak_ptr<const UniversalLinkResolver> weak = weak_from_this();
            const foundation::URL shortLink = *linkURL;
            decided = network_.requestRoute(route)
                          .compactMap([](const Response& response) -> std::optional<foundation::URLComponents> {
                              // A reply without response metadata has no final address, so it is
                              // dropped and no action is published.
                              if (!response.response) return std::nullopt;
                              return foundation::URLComponents::fromURL(response.response->url);
                          })
                          .flatMap([weak](const foundation::URLComponents& followed) -> ActionPublisher {
                              auto self = weak.lock();
                              if (!self) return reactive::Empty<NavigationAction, reactive::Never>();
                              // The followed address goes through the same path rules and its own
                              // host check, so a redirect that leaves the platform cannot trigger
                              // a lookup request.
                              return self->retreiveKestrovaAction(followed);
                          })
                          .catchError([shortLink](const NetworkError&) {
                              // Turns a failed request into an ordinary action, which also gives
                              // the chain the error-free type that decided needs.
                              return just(NavigationAction::openWebBrowser(shortLink));
                          });
        }
    } else {
        decided = retreiveKestrovaAction(components);
    }

    // The resolver owns the subscription, so a strong capture here would form a cycle and keep it
    // alive.
    std::weak_ptr<const UniversalLinkResolver> weak = weak_from_this();
    // Local decisions run this handler during the sink() call, before the subscription is stored
    // and while the mutex is not held. The captured components are the link as opened, so
    // analytics reports a short link rather than its target.
    auto subscription = decided.sink([weak, components](const NavigationAction& action) {
        auto self = weak.lock();
        if (!self) return;
        self->track(action, components);
        self->send(action);
    });
    std::optional<reactive::AnyCancellable> previous;
    {
        std::lock_guard lock(cancellableMutex_);
        previous.swap(cancellable_);
        cancellable_.emplace(std::move(subscription));
    }
    // Released outside the lock: cancelling may run the previous chain's handlers.
    previous.reset();
}

NavigationAction UniversalLinkResolver::retriveInnoToolsAction(const std::string& lowercasedHost,
                                                               const foundation::URLComponents& components) const {
    const auto all = segments(components);
    // Index 1 skips the language segment: "/en/results" splits into "en" and "results", and
    // "results" is what gets compared.
    const auto s1 = segment(all, 1);
    // The caller has already matched one of the two names, so a host without "tavin" is taken as
    // the other site.
    const bool tavin = lowercasedHost.find("tavin") != std::string::npos;
    if (s1 == "account") {
        return NavigationAction::innoTests(tavin ? InnoTest::tavin(InnoTest::Destination::test)
                                                 : InnoTest::orlenna(InnoTest::Destination::test),
                                           true);
    }
    if (s1 == "results") {
        return NavigationAction::innoTests(tavin ? InnoTest::tavin(InnoTest::Destination::result)
                                                 : InnoTest::orlenna(InnoTest::Destination::result),
                                           true);
    }
    logger().error("Unable to handle inno tools universal link", {{"url", router_detail::describe(components)}});
    // resolve() only hands over components that form a URL.
    return NavigationAction::openWebBrowser(components.url().value_or(*foundation::URL::fromString("about:blank")));
}

ActionPublisher UniversalLinkResolver::retreiveKestrovaAction(const foundation::URLComponents& components) const {
    const auto maybeURL = components.url();
    if (!maybeURL) return reactive::Empty<NavigationAction, reactive::Never>();
    const foundation::URL url = *maybeURL;
    const auto all = segments(components);
    const auto s1 = segment(all, 1), s2 = segment(all, 2), s3 = segment(all, 3);
    const auto items = components.queryItems();
    // Decided once from the host. It limits only the rules that need a server lookup; the others
    // work from the path alone.
    const bool lookupAllowed = isPlatformHost(components.host().value_or(""));

    // The rules run top to bottom and the first match wins. This one needs a segment after
    // "profiles", so "/fr/profiles" alone falls through to the browser, and upload_resume wins if
    // both actions are present.
    if (s1 == "profiles" && s2) {
        if (has(items, "action", "upload_resume")) return just(NavigationAction::resume());
        if (has(items, "action", "add_experience")) return just(NavigationAction::addExperience());
        return just(NavigationAction::profile());
    }
    // Only the bare dashboard is the feed; a second segment other than "edit" or "my_job_offers"
    // reaches the fallback at the end.
    if (s1 == "dashboard" && !s2) return just(NavigationAction::feed());
    if (s1 == "dashboard" && s2 == "edit") {
        return just(NavigationAction::searchCriteria(SearchCriteriaCompletionSource::deeplink));
    }
    if (s1 == "dashboard" && s2 == "my_job_offers") return just(NavigationAction::saved());
    if (s1 == "job-offers" && s2) {
        // An id in the path is used directly, with no request. Any other text, such as a readable
        // title, has to be translated by the server, and a failed lookup opens the page in the
        // browser.
        if (auto id = foundation::UUID::fromString(*s2)) return just(NavigationAction::jobAd(*id));
        if (!lookupAllowed) return just(NavigationAction::openWebBrowser(url));
        return link_parsing::parseUrl(network_, url)
            .map([](const ParseURLResponse& answer) { return NavigationAction::jobAd(answer.jobAdId); })
            .replaceError(NavigationAction::openWebBrowser(url));
    }
    if (s1 == "events" && s2) {
        if (!lookupAllowed) return just(NavigationAction::openWebBrowser(url));
        return link_parsing::parseEventUrl(network_, url)
            .map([](const ParseEventURLResponse& answer) {
                return NavigationAction::event(EventRoutingData::id(answer.eventId));
            })
            .replaceError(NavigationAction::openWebBrowser(url));
    }
    if (s1 == "job-offers" && !s2) return just(NavigationAction::search());
    if (s1 == "events" && !s2) return just(NavigationAction::events());
    // Testing items here is what makes the dereference below valid.
    if (s1 == "shortlists" && s2 == "candidate_statuses" && s3 == "update" && items) {
        return handleShortlist(url, *items);
    }
    logger().error("Unable to handle universal link", {{"url", router_detail::describe(components)}});
    return just(NavigationAction::openWebBrowser(url));
}

ActionPublisher UniversalLinkResolver::handleShortlist(const foundation::URL& url,
                                                       const std::vector<foundation::URLQueryItem>& queryItems) const {
    std::optional<foundation::UUID> id;
    // The first "token" item decides: the loop stops there even if its value is missing or is not
    // a UUID, and later ones are ignored.
    for (const auto& item : queryItems) {
        if (item.name != "token") continue;
        if (item.value) id = foundation::UUID::fromString(*item.value);
        break;
    }
    if (!id) {
        logger().error("Unable to find shortlist it", {{"url", router_detail::describe(url)}});
        return just(NavigationAction::openWebBrowser(url));
    }
    // Wrapped again because has() takes the optional that queryItems() returns.
    const std::optional<std::vector<foundation::URLQueryItem>> items = queryItems;
    // Acceptance is tested first, so it wins if a link carries both statuses. The URL travels with
    // the id so that the web page remains available to whoever shows the offer.
    if (has(items, "status", "OFFER_ACCEPTED")) {
        return just(NavigationAction::shortlist(ShortlistRoutingData::id(*id, url), ShortlistAction::accept));
    }
    if (has(items, "status", "OFFER_REJECTED")) {
        return just(NavigationAction::shortlist(ShortlistRoutingData::id(*id, url), ShortlistAction::refuse));
    }
    logger().error("doesn't contains shortlist status", {{"url", router_detail::describe(url)}});
    return just(NavigationAction::openWebBrowser(url));
}

}  // namespace kestrova
