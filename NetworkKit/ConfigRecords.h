/*
 * Holds what the app tells the server about itself and what it learns in return. Both forms start
 * from the same platform code and add the app's version; the push form also carries a device
 * token. The answer's version status is tied to its wire texts by one table, which the Codable
 * specialisation at the end uses, so the texts are listed in a single place.
 */
#pragma once
// The forms and the answer of the app-level calls Config and SavePushToken, and their errors.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/coding/Decoder.h"
#include "platform/coding/Encoder.h"
#include "platform/coding/RawValue.h"

namespace kestrova {

// The platform code this client sends.
inline constexpr std::int64_t kConfigPlatformCode = 2;

struct ConfigForm {
    // Explicit, so a bare string is not silently taken for a form. The os member keeps its
    // initialiser, and the caller supplies only the version.
    explicit ConfigForm(std::string appVersion) : appVersion(std::move(appVersion)) {}

    std::int64_t os = kConfigPlatformCode;
    std::string appVersion;

    void encode(coding::Encoder& encoder) const;
    bool operator==(const ConfigForm&) const = default;
};

struct SavePushTokenForm {
    // Both parameters are strings, so swapped arguments would still compile: version first, then
    // token.
    SavePushTokenForm(std::string appVersion, std::string token)
        : appVersion(std::move(appVersion)), token(std::move(token)) {}

    std::int64_t os = kConfigPlatformCode;
    std::string appVersion;
    // The device token as hexadecimal text.
    std::string token;

    void encode(coding::Encoder& encoder) const;
    bool operator==(const SavePushTokenForm&) const = default;
};

struct ConfigResponse {
    // The enumerators' numeric values are not sent; the table below maps them to text, so their
    // order does not affect the wire.
    enum class VersionStatus { updateToDate, updateAvailable, updateRequired };

    VersionStatus versionStatus;
    // Empty when the server names no country.
    std::optional<std::string> geoipCountryCode;

    static ConfigResponse decode(const coding::Decoder& decoder);
    void encode(coding::Encoder& encoder) const;
    bool operator==(const ConfigResponse&) const = default;
};

// A new status needs both an enumerator and a row here, because the coding goes through these
// pairs.
inline constexpr std::array kVersionStatusCases{
    coding::RawCase<ConfigResponse::VersionStatus, std::string_view>{"VERSION_STATUS_UP_TO_DATE",
                                                                     ConfigResponse::VersionStatus::updateToDate},
    coding::RawCase<ConfigResponse::VersionStatus, std::string_view>{"VERSION_STATUS_UPDATE_AVAILABLE",
                                                                     ConfigResponse::VersionStatus::updateAvailable},
    coding::RawCase<ConfigResponse::VersionStatus, std::string_view>{"VERSION_STATUS_UPDATE_REQUIRED",
                                                                     ConfigResponse::VersionStatus::updateRequired}};

enum class SavePushTokenError { unknown };
// No operation produces it.
enum class ConfigError { unknown };

}  // namespace kestrova

// Stands outside kestrova because a specialisation must be declared in a namespace that encloses
// the template's own. It also has to be seen before any code that decodes or encodes a
// VersionStatus.
template <>
struct coding::Codable<kestrova::ConfigResponse::VersionStatus> : coding::RawValueCodable<kestrova::kVersionStatusCases> {};
