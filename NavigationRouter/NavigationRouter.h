#pragma once
// The one channel through which anything asks to be taken somewhere: links from outside (custom
// scheme, web links, push click actions) and requests of the screens become NavigationAction
// values on one stream, `action`. The router decides nothing about screens.
//
// Each resolver keeps its latest link for late subscribers, so a launch link, or one opened while
// signed out, waits for the main flow (a sign-in's own redirect is never kept: it goes to the
// sign-in listening for it); `clearLatestActions()` forgets them when the student logs out, so
// the next signed-in flow does not replay the previous one's link.
#include <memory>

#include "Analytics/AnalyticsType.h"
#include "NavigationRouter/DeepLinkResolver.h"
#include "NavigationRouter/NavigationAction.h"
#include "NavigationRouter/UniversalLinkResolver.h"
#include "NetworkKit/Network.h"
#include "monitoring/Monitoring.h"
#include "platform/foundation/URL.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/Never.h"
#include "platform/reactive/PassthroughSubject.h"

namespace kestrova {

class NavigationRouter {
public:
    using Action = NavigationAction;
    using EventRoutingData = kestrova::EventRoutingData;
    using ShortlistRoutingData = kestrova::ShortlistRoutingData;
    using ShortlistAction = kestrova::ShortlistAction;
    using SearchCriteriaCompletionSource = kestrova::SearchCriteriaCompletionSource;

    NavigationRouter(Monitoring monitoring, std::shared_ptr<AnalyticsType> analytics, Network network);

    // Never completes. No lock or thread hop of its own: handlers run on the sender's thread.
    const reactive::AnyPublisher<Action, reactive::Never>& action() const { return action_; }

    // Hands an incoming link to the resolver of its scheme; the outcome arrives on `action`.
    void handle(const foundation::URL& url) const;
    // Publishes an in-app request to the subscribers present now.
    void navigate(const Action& action) const;

    // Forgets both resolvers' latest actions and a web link still waiting for the server.
    void clearLatestActions() const;

    const DeepLinkResolver& deepLinkResolver() const { return deepLinkResolver_; }
    const std::shared_ptr<UniversalLinkResolver>& universalLinkResolver() const { return universalLinkResolver_; }

private:
    reactive::AnyPublisher<Action, reactive::Never> action_;
    Monitoring monitoring_;
    DeepLinkResolver deepLinkResolver_;
    std::shared_ptr<UniversalLinkResolver> universalLinkResolver_;
    reactive::PassthroughSubject<Action, reactive::Never> actionSubject_;
};

}  // namespace kestrova
