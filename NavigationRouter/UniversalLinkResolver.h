#pragma once
// Turns an https link into one navigation action: links without a host go to the browser, the
// two online-test sites are decided locally, and every other link (the web site) by its path,
// some with the server's help (short links followed, ParseUrl, ParseEventUrl).
#include <memory>
#include <mutex>
#include <optional>

#include "Analytics/AnalyticsType.h"
#include "NavigationRouter/NavigationAction.h"
#include "NetworkKit/Network.h"
#include "monitoring/Monitoring.h"
#include "platform/foundation/URLComponents.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/Cancellable.h"
#include "platform/reactive/CurrentValueSubject.h"
#include "platform/reactive/Never.h"

namespace kestrova {

class UniversalLinkResolver : public std::enable_shared_from_this<UniversalLinkResolver> {
public:
    static std::shared_ptr<UniversalLinkResolver> make(Monitoring monitoring, std::shared_ptr<AnalyticsType> analytics,
                                                       Network network);

    // The resolved actions; a new subscriber first gets the latest one, if any.
    reactive::AnyPublisher<NavigationAction, reactive::Never> action;

    // Called on the main thread. Local decisions are sent before it returns; those that wait for
    // the server are sent on the network client's response queue.
    void resolve(const foundation::URLComponents& components);

    // Forgets the latest action and drops a resolution still waiting for the server (logout).
    void clearLatestAction();

    // Steps, public for tests.
    NavigationAction retriveInnoToolsAction(const std::string& lowercasedHost,
                                            const foundation::URLComponents& components) const;
    reactive::AnyPublisher<NavigationAction, reactive::Never> retreiveKestrovaAction(
        const foundation::URLComponents& components) const;
    reactive::AnyPublisher<NavigationAction, reactive::Never> handleShortlist(
        const foundation::URL& url, const std::vector<foundation::URLQueryItem>& queryItems) const;

    // Whether the server may be asked about a link of this host: the environment's web site and
    // its sub-domains (the local platform server under an override). Other hosts never make the
    // app send a request: their links that would need one open in the browser instead.
    static bool isPlatformHost(const std::string& host);

private:
    UniversalLinkResolver(Monitoring monitoring, std::shared_ptr<AnalyticsType> analytics, Network network);

    void send(NavigationAction action) const;
    void track(const NavigationAction& action, const foundation::URLComponents& components) const;
    logging::Logger logger() const;

    Monitoring monitoring_;
    std::shared_ptr<AnalyticsType> analytics_;
    Network network_;
    // Empty (null) until the first action; a pointer rather than an optional keeps GCC from
    // false uninitialised-value warnings on the optional's moves.
    reactive::CurrentValueSubject<std::shared_ptr<const NavigationAction>, reactive::Never> actionSubject_;
    std::mutex cancellableMutex_;
    std::optional<reactive::AnyCancellable> cancellable_;
};

}  // namespace kestrova
