#pragma once
// Header values shared by the route factories and the session, each built once on first use.
#include <optional>
#include <string>

#include "platform/foundation/PropertyList.h"
#include "platform/http/HTTPHeaders.h"

namespace kestrova {

inline constexpr const char* kJsonpbMediaType = "application/vnd.kestrova.v1+jsonpb";

// "Accept: application/vnd.kestrova.v1+jsonpb"
const http::HTTPHeaders::Field& acceptJsonpbHeader();
// "Content-Type: application/vnd.kestrova.v1+jsonpb"
const http::HTTPHeaders::Field& contentTypeJsonpbHeader();
// "User-Agent: <bundle id>/<short version>-iOS/<major.minor.patch>", from the main bundle and
// the running system, read once per process. The web views use the same text.
const http::HTTPHeaders::Field& userAgent();
// "Authorization: Bearer <Base64 of client id:client secret>" of the environment current at the
// first use; later environment changes do not alter it.
const http::HTTPHeaders::Field& bearerConnectClientId();

// The user agent text from its parts: a missing identifier or version becomes "Unknown"; the
// version is the information dictionary's "CFBundleShortVersionString" when it is a text.
std::string makeUserAgent(const std::optional<std::string>& bundleIdentifier,
                          const std::optional<foundation::PropertyListDictionary>& infoDictionary,
                          const std::string& systemVersion);

}  // namespace kestrova
