/*
 * Moves the authentication forms and answers in and out of coding containers, one key per member.
 * A plain decode makes its field required, so a missing key fails the whole record, while
 * decodeIfPresent lets a field be absent. The keys are string literals that the compiler cannot
 * check against the members, so a renamed key has to change in both directions and still match its
 * snake_case form on the wire.
 */
#include "NetworkKit/AuthenticationRecords.h"

namespace kestrova {

// Route::refreshToken sends this through the snake_case encoder, so the keys leave as client_id,
// client_secret, grant_type and refresh_token. No field has a preset value: grantType goes out as
// the caller set it.
void ConnectRefreshTokenForm::encode(coding::Encoder& encoder) const {
    auto c = encoder.container();
    c.encode("clientId", clientId);
    c.encode("clientSecret", clientSecret);
    c.encode("grantType", grantType);
    c.encode("refreshToken", refreshToken);
}

ConnectRefreshTokenResponse ConnectRefreshTokenResponse::decode(const coding::Decoder& decoder) {
    auto c = decoder.container();
    // Designated initialisers must follow the order in which the struct declares its members. They
    // also run in that order, so when several keys are missing, accessToken is the first to be
    // reported.
    return ConnectRefreshTokenResponse{.accessToken = c.decode<std::string>("accessToken"),
                                       .expiresIn = c.decode<std::int64_t>("expiresIn"),
                                       .tokenType = c.decode<std::string>("tokenType")};
}

void ConnectRefreshTokenResponse::encode(coding::Encoder& encoder) const {
    auto c = encoder.container();
    c.encode("accessToken", accessToken);
    c.encode("expiresIn", expiresIn);
    c.encode("tokenType", tokenType);
}

TokenToSessionForm TokenToSessionForm::decode(const coding::Decoder& decoder) {
    return TokenToSessionForm{.token = decoder.container().decode<std::string>("token")};
}

void TokenToSessionForm::encode(coding::Encoder& encoder) const { encoder.container().encode("token", token); }

void GetConnectionInfoForm::encode(coding::Encoder& encoder) const { encoder.container().encode("email", email); }

GetConnectionInfo GetConnectionInfo::decode(const coding::Decoder& decoder) {
    auto c = decoder.container();
    // Only organizationDomain is required: an entry holding nothing else decodes with three empty
    // optionals and qzConnectHasSso false.
    return GetConnectionInfo{.organizationDomain = c.decode<std::string>("organizationDomain"),
                             .entityName = c.decodeIfPresent<std::string>("entityName"),
                             .entityLogo = c.decodeIfPresent<foundation::URL>("entityLogo"),
                             .entityColor = c.decodeIfPresent<std::string>("entityColor"),
                             .qzConnectHasSso = c.decodeIfPresent<bool>("qzConnectHasSso").value_or(false)};
}

GetConnectionInfoResponse GetConnectionInfoResponse::decode(const coding::Decoder& decoder) {
    // The list key itself is required: an answer without it fails, while an empty list decodes to
    // no entries.
    return GetConnectionInfoResponse{
        .connectionInfo = decoder.container().decode<std::vector<GetConnectionInfo>>("connectionInfo")};
}

// Unlike the refresh answer, this one requires a refreshToken, so an answer without it fails to
// decode instead of yielding an empty token.
AuthenticateResponse AuthenticateResponse::decode(const coding::Decoder& decoder) {
    auto c = decoder.container();
    return AuthenticateResponse{.accessToken = c.decode<std::string>("accessToken"),
                                .refreshToken = c.decode<std::string>("refreshToken"),
                                .tokenType = c.decode<std::string>("tokenType"),
                                .expiresIn = c.decode<std::int64_t>("expiresIn")};
}

// Writes the same four keys that decode reads, so an encoded answer can be read back when both
// sides use matching key conversion.
void AuthenticateResponse::encode(coding::Encoder& encoder) const {
    auto c = encoder.container();
    c.encode("accessToken", accessToken);
    c.encode("refreshToken", refreshToken);
    c.encode("tokenType", tokenType);
    c.encode("expiresIn", expiresIn);
}

}  // namespace kestrova
