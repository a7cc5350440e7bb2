#pragma once
// The OAuth token of the signed-in user, as the keychain item keeps it: one compact JSON object
// with the members accessToken, refreshToken, tokenType and expiresIn, all required.
#include <cstdint>
#include <string>

#include "platform/coding/Decoder.h"
#include "platform/coding/Encoder.h"

namespace kestrova {

struct TokenData {
    std::string accessToken;
    std::string refreshToken;
    std::string tokenType;
    // Seconds, as reported when the access token was issued; nothing derives an expiry from it.
    std::int64_t expiresIn = 0;

    static TokenData decode(const coding::Decoder& decoder);
    void encode(coding::Encoder& encoder) const;
    bool operator==(const TokenData&) const = default;
};

}  // namespace kestrova
