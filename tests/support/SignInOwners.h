#pragma once
// Whose sign-in the two programs' shared state holds, as the local platform itself answers it:
// the keychain's stored token and the app group's web session, each asked of the server rather
// than read off the stored values. Header-only: only the program tests, which link the keychain
// and HTTP layers, include it.
#include <string>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "clients/KeychainClient/KeychainClient.h"
#include "platform/foundation/FileManager.h"
#include "platform/http/CookieStore.h"

namespace testsupport {

// Whose account the stored token opens, as the platform's user info says.
inline std::string storedTokenOwner(const std::string& baseURL) {
    const auto stored =
        kestrova::KeychainClient::live(kestrova::KeychainClient::Configuration::staging(true)).getToken().awaitValue(10);
    if (!stored.hasValue()) return "(no token)";
    httplib::Client client(baseURL);
    const auto info =
        client.Get("/oauth2/v1/userinfo", httplib::Headers{{"Authorization", "Bearer " + stored.value().accessToken}});
    if (!info || info->status != 200) return "(token refused)";
    return nlohmann::json::parse(info->body).value("email", "");
}

// Whose profile the app group's web session cookie opens.
inline std::string webSessionOwner(const std::string& baseURL, const std::string& groupIdentifier = "group.com.kestrova.app") {
    const auto group = foundation::FileManager::defaultManager().containerURL(groupIdentifier);
    if (!group) return "(no app group)";
    std::string cookie;
    for (const auto& stored : http::CookieStore(*group / "Cookies.store").allCookies()) {
        if (stored.name == "_kestrova_session") cookie = stored.name + "=" + stored.value;
    }
    if (cookie.empty()) return "(no web session)";
    httplib::Client client(baseURL);
    const auto profile = client.Post("/kestrova.mobile.v1/MobileService/GetProfile", httplib::Headers{{"Cookie", cookie}},
                                     "{}", "application/json");
    if (!profile || profile->status != 200) return "(web session refused)";
    return nlohmann::json::parse(profile->body).value("email", "");
}

}  // namespace testsupport
