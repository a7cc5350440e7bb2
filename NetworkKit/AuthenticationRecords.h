#pragma once
// The forms and answers of the authentication calls: the OAuth refresh, the token-to-session
// call that opens the web session, GetConnectionInfo, and the OAuth token answer. Field names
// are camelCase; the snake_case encoder and decoder of the pipeline convert them on the wire.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/coding/Decoder.h"
#include "platform/coding/Encoder.h"
#include "platform/foundation/URL.h"

namespace kestrova {

struct ConnectRefreshTokenForm {
    std::string clientId;
    std::string clientSecret;
    std::string grantType;
    std::string refreshToken;

    void encode(coding::Encoder& encoder) const;
    bool operator==(const ConnectRefreshTokenForm&) const = default;
};

// The refresh answer; it carries no refresh token.
struct ConnectRefreshTokenResponse {
    std::string accessToken;
    std::int64_t expiresIn = 0;
    std::string tokenType;

    static ConnectRefreshTokenResponse decode(const coding::Decoder& decoder);
    void encode(coding::Encoder& encoder) const;
    bool operator==(const ConnectRefreshTokenResponse&) const = default;
};

struct TokenToSessionForm {
    std::string token;

    static TokenToSessionForm decode(const coding::Decoder& decoder);
    void encode(coding::Encoder& encoder) const;
    bool operator==(const TokenToSessionForm&) const = default;
};

struct GetConnectionInfoForm {
    std::string email;

    void encode(coding::Encoder& encoder) const;
    bool operator==(const GetConnectionInfoForm&) const = default;
};

// One organisation entry of an e-mail address.
struct GetConnectionInfo {
    std::string organizationDomain;
    std::optional<std::string> entityName;
    std::optional<foundation::URL> entityLogo;
    std::optional<std::string> entityColor;
    // Absent or null reads as false.
    bool qzConnectHasSso = false;

    static GetConnectionInfo decode(const coding::Decoder& decoder);
    bool operator==(const GetConnectionInfo&) const = default;
};

// Every entry must decode: one bad entry fails the whole answer.
struct GetConnectionInfoResponse {
    std::vector<GetConnectionInfo> connectionInfo;

    static GetConnectionInfoResponse decode(const coding::Decoder& decoder);
    bool operator==(const GetConnectionInfoResponse&) const = default;
};

// The OAuth token answer of the sign-in calls.
struct AuthenticateResponse {
    std::string accessToken;
    std::string refreshToken;
    std::string tokenType;
    std::int64_t expiresIn = 0;

    static AuthenticateResponse decode(const coding::Decoder& decoder);
    void encode(coding::Encoder& encoder) const;
    bool operator==(const AuthenticateResponse&) const = default;
};

}  // namespace kestrova
