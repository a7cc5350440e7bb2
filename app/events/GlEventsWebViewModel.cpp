#include "app/events/GlEventsWebViewModel.h"

#include "NetworkKit/HTTPHeaderValues.h"
#include "app/core/AppEnvironment.h"
#include "app/events/EventsSite.h"
#include "clients/KeychainClient/KeychainClient.h"
#include "platform/views/Primitives.h"
#include "platform/webkit/WKWebView.h"

namespace kestrova {

bool keepsBearerToken(const foundation::URL& hop, const foundation::URL& firstRequest) {
    return hop.scheme() == firstRequest.scheme() && hop.host() == firstRequest.host() && hop.port() == firstRequest.port() &&
           mayCarryBearerToken(hop);
}

GlEventsWebViewModel::GlEventsWebViewModel(foundation::URL url)
    : dataStore(webkit::WKWebsiteDataStore::defaultDataStore()), urlRequest(*this, std::nullopt) {
    webkit::URLRequest plain(url, webkit::URLRequest::CachePolicy::useProtocolCachePolicy, 60);
    const auto& keychain = AppEnvironment::current().tokenKeychainAccessor;
    // An address the token may not go to (plain http, another host) is loaded without it.
    if (!keychain->getToken || !mayCarryBearerToken(url)) {
        urlRequest.set(plain);
        return;
    }
    // The subscription lives in this model, so it may refer to it directly.
    tokenCancellable = keychain->getToken().sink(
        [this, plain](reactive::Completion<KeychainClient::Failure> completion) {
            if (completion.isFailure() && !urlRequest.get()) urlRequest.set(plain);
        },
        [this, plain](const TokenData& token) {
            auto request = plain;
            request.allHTTPHeaderFields.add("Authorization", "Bearer " + token.accessToken);
            urlRequest.set(request);
        });
}

}  // namespace kestrova
