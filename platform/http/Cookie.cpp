/*
 * Turns a Set-Cookie header into a Cookie and decides which requests that cookie accompanies.
 * Parsing takes the name and value from the text before the first semicolon, gathers the
 * attributes in one pass, and afterwards settles expiry, domain and path, so the order of the
 * attributes does not matter. Parsing and matching share the same domain rule: it first checks
 * that the responding host may set the cookie, and later that a requested host may receive it.
 * Hosts are lowered before each comparison.
 */
#include "platform/http/Cookie.h"

#include <arpa/inet.h>
#include <curl/curl.h>

#include <algorithm>
#include <cctype>

#include "platform/http/Session.h"

namespace http {

namespace {

std::string trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t");
    return std::string(s.substr(first, last - first + 1));
}

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

bool hasControl(std::string_view s) {
    // The unsigned type matters: bytes from 0x80 up, as in UTF-8 text, would be negative in a
    // signed char and count as control characters.
    return std::any_of(s.begin(), s.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; });
}

bool isIPAddress(const std::string& host) {
    unsigned char buffer[sizeof(in6_addr)];
    return ::inet_pton(AF_INET, host.c_str(), buffer) == 1 || ::inet_pton(AF_INET6, host.c_str(), buffer) == 1;
}

// The directory of the request path without its last slash: "/a/b" gives "/a", while "/a" gives
// "/".
std::string defaultPath(const foundation::URL& url) {
    const std::string& path = url.percentEncodedPath();
    if (path.empty() || path[0] != '/') return "/";
    const auto last = path.rfind('/');
    return last == 0 ? "/" : path.substr(0, last);
}

bool domainMatches(const std::string& host, const std::string& domain) {
    if (host == domain) return true;
    // The dot check keeps the match on a label boundary: for "example.com", "app.example.com"
    // passes (index 15 - 11 - 1 = 3 is a dot) but "myexample.com" does not. Addresses have no
    // subdomains, so they match by equality alone.
    return !isIPAddress(host) && host.size() > domain.size() &&
           host.compare(host.size() - domain.size(), domain.size(), domain) == 0 &&
           host[host.size() - domain.size() - 1] == '.';
}

bool pathMatches(const std::string& requestPath, const std::string& cookiePath) {
    if (requestPath == cookiePath) return true;
    if (requestPath.rfind(cookiePath, 0) != 0) return false;
    // The prefix must end at a segment: "/docs" covers "/docs/a" but not "/docsearch". The index
    // is in range because an equal path has already returned.
    return cookiePath.back() == '/' || requestPath[cookiePath.size()] == '/';
}

}  // namespace

std::optional<Cookie> Cookie::parse(std::string_view setCookie, const foundation::URL& url,
                                    CookieClock::time_point now) {
    const auto host = url.host();
    if (!host || host->empty()) return std::nullopt;
    const std::string requestHost = lower(*host);

    const auto semicolon = setCookie.find(';');
    const std::string pair = trim(setCookie.substr(0, semicolon));
    // Splits at the first equals sign, so "a=b=c" is the name "a" with the value "b=c".
    const auto eq = pair.find('=');
    if (eq == std::string::npos) return std::nullopt;
    Cookie cookie;
    cookie.name = trim(std::string_view(pair).substr(0, eq));
    cookie.value = trim(std::string_view(pair).substr(eq + 1));
    if (cookie.name.empty() || hasControl(cookie.name) || hasControl(cookie.value)) return std::nullopt;
    cookie.created = now;

    std::optional<CookieClock::time_point> expiresAttr;
    std::optional<CookieClock::time_point> maxAgeAttr;
    std::optional<std::string> domainAttr;
    std::optional<std::string> pathAttr;
    std::string_view rest = semicolon == std::string_view::npos ? std::string_view() : setCookie.substr(semicolon + 1);
    while (!rest.empty()) {
        const auto next = rest.find(';');
        const std::string attribute = trim(rest.substr(0, next));
        rest = next == std::string_view::npos ? std::string_view() : rest.substr(next + 1);
        const auto aeq = attribute.find('=');
        const std::string key = lower(trim(std::string_view(attribute).substr(0, aeq)));
        const std::string value = aeq == std::string::npos ? "" : trim(std::string_view(attribute).substr(aeq + 1));
        if (key == "expires") {
            const time_t t = curl_getdate(value.c_str(), nullptr);
            // An unreadable date leaves the expiry as it was; the cookie is not refused.
            if (t != -1) expiresAttr = CookieClock::from_time_t(t);
        } else if (key == "max-age") {
            // stoll would also skip leading blanks or take a plus sign, so the first character is
            // checked here.
            if (value.empty() || !(std::isdigit(static_cast<unsigned char>(value[0])) || value[0] == '-')) continue;
            try {
                // Capped at 400 days, as browsers do, which also keeps the sum in range.
                const long long seconds = std::min(std::stoll(value), 400LL * 24 * 3600);
                // Zero or a negative age becomes the clock's epoch, which counts as expired; this
                // is how a server deletes a cookie.
                maxAgeAttr = seconds <= 0 ? CookieClock::time_point{} : now + std::chrono::seconds(seconds);
            } catch (const std::exception&) {
                continue;  // out of range: ignore the attribute
            }
        } else if (key == "domain") {
            std::string d = lower(value);
            if (!d.empty() && d[0] == '.') d.erase(0, 1);
            if (!d.empty()) domainAttr = d;
        } else if (key == "path") {
            if (!value.empty() && value[0] == '/') pathAttr = value;
        } else if (key == "secure") {
            cookie.secure = true;
        } else if (key == "httponly") {
            cookie.httpOnly = true;
        } else if (key == "samesite") {
            cookie.sameSite = value;
        }
    }
    // Max-Age wins over Expires, whichever came first in the header.
    cookie.expires = maxAgeAttr ? maxAgeAttr : expiresAttr;
    if (domainAttr) {
        if (!domainMatches(requestHost, *domainAttr)) return std::nullopt;
        cookie.domain = *domainAttr;
        // For an address the domain check passed by equality, so the cookie stays bound to that
        // one host.
        cookie.hostOnly = isIPAddress(requestHost);
    } else {
        cookie.domain = requestHost;
        cookie.hostOnly = true;
    }
    cookie.path = pathAttr.value_or(defaultPath(url));
    return cookie;
}

bool Cookie::matches(const foundation::URL& url) const {
    const auto host = url.host();
    if (!host) return false;
    const std::string requestHost = lower(*host);
    if (hostOnly ? requestHost != domain : !domainMatches(requestHost, domain)) return false;
    std::string path = url.percentEncodedPath();
    if (path.empty()) path = "/";
    if (!pathMatches(path, this->path)) return false;
    if (secure) {
        const std::string scheme = lower(url.scheme().value_or(""));
        if (scheme != "https" && !(scheme == "http" && isLoopbackHost(requestHost))) return false;
    }
    return true;
}

}  // namespace http
