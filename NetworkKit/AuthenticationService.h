#pragma once
// Opens the web session for an access token, and finds the organisations of an e-mail address.
// Results arrive where the network client delivers (its response queue).
#include <string>
#include <vector>

#include "NetworkKit/AuthenticationErrors.h"
#include "NetworkKit/AuthenticationRecords.h"
#include "NetworkKit/Network.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/Unit.h"

namespace kestrova {

class AuthenticationServiceType {
public:
    virtual ~AuthenticationServiceType() = default;
    // Any answer that passes validation succeeds, whatever its body.
    virtual reactive::AnyPublisher<reactive::Unit, TokenToSessionError> tokenToSession(
        const TokenToSessionForm& form) const = 0;
    // The entries as the server lists them, possibly none.
    virtual reactive::AnyPublisher<std::vector<GetConnectionInfo>, GetConnectionInfoError> getConnectionInfo(
        const std::string& email) const = 0;
};

class AuthenticationService final : public AuthenticationServiceType {
public:
    // Over the live network client.
    AuthenticationService();
    // Over another client (tests talk to their own session).
    explicit AuthenticationService(Network network) : network_(std::move(network)) {}

    reactive::AnyPublisher<reactive::Unit, TokenToSessionError> tokenToSession(
        const TokenToSessionForm& form) const override;
    reactive::AnyPublisher<std::vector<GetConnectionInfo>, GetConnectionInfoError> getConnectionInfo(
        const std::string& email) const override;

private:
    Network network_;
};

}  // namespace kestrova
