#pragma once
// The one client through which the services send their routes. Its live value owns the single
// session of the process: the app group's cookie store, the default headers and the token
// refresh interceptor. Publishers are cold (the request starts at subscription; cancelling the
// subscription cancels it) and deliver on the response queue "com.kestrova.network.response".
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "NetworkKit/DecodingFail.h"
#include "NetworkKit/NetworkError.h"
#include "NetworkKit/NetworkEventMonitor.h"
#include "NetworkKit/Response.h"
#include "NetworkKit/Route.h"
#include "NetworkKit/SessionEpoch.h"
#include "clients/KeychainClient/KeychainClient.h"
#include "platform/coding/JSONDecoder.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/http/CookieStore.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/Unit.h"

namespace kestrova {

// What a network client's session is built from.
struct NetworkSessionOptions {
    std::shared_ptr<http::CookieStore> cookieStore;
    // The token store of the refresh interceptor, kept for the life of the session.
    KeychainClient keychain;
    // For Accept-Language, most preferred first; at most six are sent.
    std::vector<std::string> preferredLanguages;
    std::vector<std::shared_ptr<NetworkEventMonitor>> eventMonitors;
    // Where the refresh's own calls deliver; the main queue when absent.
    std::optional<dispatch::DispatchQueue> refreshQueue;
    // Whose ends (a logout, another sign-in) end the running token refresh; the process's when absent.
    std::shared_ptr<SessionEpoch> sessionEpoch;
};

struct Network {
    using ResponsePublisher = reactive::AnyPublisher<Response, NetworkError>;

    // Sends one route; replaceable by a test double, as every other operation goes through it.
    std::function<ResponsePublisher(const Route&)> requestRoute;
    // The Accept-Language value every request of the session carries; empty when it sends none.
    // The platform words its own names in the language it ranks first, so a kept copy of them is
    // good only while this value is the same.
    std::string acceptLanguage;

    // The answer's body decoded as T with the shared decoder.
    template <coding::Decodable T>
    reactive::AnyPublisher<T, NetworkError> apiRequest(const Route& route) const;
    // Any answer that passes validation, its body not looked at.
    reactive::AnyPublisher<reactive::Unit, NetworkError> apiRequest(const Route& route) const;

    // Built on first use with the current configuration's token store; the same value after.
    static const Network& live();
    // Test isolation: the next live() builds a new client from the configuration current then.
    // References to the previous one stay valid.
    static void resetLive();
    // A client over a session of its own.
    static Network make(NetworkSessionOptions options);

    // snake_case member names, ISO 8601 dates without fractional seconds.
    static const coding::JSONDecoder& sharedDecoder();
    // The session's default headers for the given languages.
    static http::HTTPHeaders defaultHeaders(const std::vector<std::string>& preferredLanguages);
};

template <coding::Decodable T>
reactive::AnyPublisher<T, NetworkError> Network::apiRequest(const Route& route) const {
    const std::string path = route.path();
    return requestRoute(route).tryMap([path](const Response& response) -> reactive::Result<T, NetworkError> {
        try {
            return reactive::Result<T, NetworkError>::success(sharedDecoder().template decode<T>(response.data));
        } catch (const coding::DecodingError& error) {
            return reactive::Result<T, NetworkError>::failure(NetworkError::decodingFailed(DecodingFail(error, path)));
        } catch (const NetworkError& error) {
            return reactive::Result<T, NetworkError>::failure(error);
        } catch (const std::exception&) {
            return reactive::Result<T, NetworkError>::failure(NetworkError::unknown());
        }
    });
}

}  // namespace kestrova
