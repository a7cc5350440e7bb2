/*
 * Joins a route, the network client and an error mapping into one publisher per call, so callers
 * see neither responses nor NetworkError.
 */
#include "NetworkKit/AuthenticationService.h"

namespace kestrova {

AuthenticationService::AuthenticationService() : network_(Network::live()) {}

reactive::AnyPublisher<reactive::Unit, TokenToSessionError> AuthenticationService::tokenToSession(
    const TokenToSessionForm& form) const {
    // Uses the request that yields the plain Response, so no typed decoding can turn an accepted
    // call into a failure.
    return network_.requestRoute(Route::tokenToSession(form))
        .map([](const Response&) { return reactive::unit; })
        .mapError([](const NetworkError& error) { return tokenToSessionError(error); });
}

reactive::AnyPublisher<std::vector<GetConnectionInfo>, GetConnectionInfoError> AuthenticationService::getConnectionInfo(
    const std::string& email) const {
    // A body that does not decode also arrives at mapError, and becomes unknown unless the error
    // carries status 404 or 400.
    return network_.apiRequest<GetConnectionInfoResponse>(Route::getConnectionInfo(GetConnectionInfoForm{email}))
        .map([](const GetConnectionInfoResponse& response) { return response.connectionInfo; })
        .mapError([](const NetworkError& error) { return getConnectionInfoError(error); });
}

}  // namespace kestrova
