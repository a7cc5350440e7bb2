#pragma once
// One HTTP cookie with the attributes a client keeps.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/URL.h"

namespace http {

using CookieClock = std::chrono::system_clock;

struct Cookie {
    std::string name;
    std::string value;
    std::string domain;  // lower-case, without a leading dot
    std::string path = "/";
    // Absent for a session cookie.
    std::optional<CookieClock::time_point> expires;
    bool hostOnly = true;  // sent to exactly `domain`, not its subdomains
    bool secure = false;
    bool httpOnly = false;
    std::string sameSite;
    CookieClock::time_point created{};

    bool isExpired(CookieClock::time_point now) const { return expires && *expires <= now; }
    bool operator==(const Cookie&) const = default;

    // Parses one Set-Cookie header value received from `url`. Nothing for a malformed cookie
    // or one whose Domain the URL's host does not belong to.
    static std::optional<Cookie> parse(std::string_view setCookie, const foundation::URL& url,
                                       CookieClock::time_point now);
    // Whether the cookie goes with a request to the URL. Secure cookies go over https and, as
    // browsers treat loopback as a secure context, over http to loopback hosts.
    bool matches(const foundation::URL& url) const;
};

}  // namespace http
