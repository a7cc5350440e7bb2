/*
 * Maps the token to and from a keyed container, using the same four key names in both directions
 * so that a saved token can be read back.
 */
#include "clients/KeychainClient/TokenData.h"

namespace kestrova {

TokenData TokenData::decode(const coding::Decoder& decoder) {
    auto c = decoder.container();
    // Designated initializers must follow the order in which the struct declares its fields.
    return TokenData{.accessToken = c.decode<std::string>("accessToken"),
                     .refreshToken = c.decode<std::string>("refreshToken"),
                     .tokenType = c.decode<std::string>("tokenType"),
                     .expiresIn = c.decode<std::int64_t>("expiresIn")};
}

void TokenData::encode(coding::Encoder& encoder) const {
    auto c = encoder.container();
    c.encode("accessToken", accessToken);
    c.encode("refreshToken", refreshToken);
    c.encode("tokenType", tokenType);
    c.encode("expiresIn", expiresIn);
}

}  // namespace kestrova
