#include "platform/foundation/URL.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <ostream>

#include "platform/foundation/PercentEncoding.h"

// Parsed by hand after RFC 3986 rather than through a library parser: the platform keeps a URL's
// text exactly as given and accepts relative references, where library parsers normalise the
// text and want a scheme.
namespace foundation {

namespace {

bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHex(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// One bit per character set a byte may stand in unencoded, so that a part is checked with one
// table look-up per character.
enum Allowed : std::uint8_t { kUser = 1, kPath = 2, kQuery = 4, kFragment = 8, kScheme = 16 };

struct AllowedTable {
    std::array<std::uint8_t, 256> bits{};
    AllowedTable() {
        for (int c = 0; c < 256; ++c) {
            const auto byte = static_cast<unsigned char>(c);
            std::uint8_t b = 0;
            if (isAllowed(URLCharacterSet::userAllowed, byte)) b |= kUser;
            if (isAllowed(URLCharacterSet::pathAllowed, byte)) b |= kPath;
            if (isAllowed(URLCharacterSet::queryAllowed, byte)) b |= kQuery;
            if (isAllowed(URLCharacterSet::fragmentAllowed, byte)) b |= kFragment;
            const char ch = static_cast<char>(byte);
            if (isAlpha(ch) || isDigit(ch) || ch == '+' || ch == '-' || ch == '.') b |= kScheme;
            bits[static_cast<std::size_t>(c)] = b;
        }
    }
};

const AllowedTable& allowedTable() {
    static const AllowedTable table;
    return table;
}

// Every character is allowed by `set` or is a well-formed %XX.
bool validPart(std::string_view s, std::uint8_t set) {
    const auto& bits = allowedTable().bits;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '%') {
            if (i + 2 >= s.size() || !isHex(s[i + 1]) || !isHex(s[i + 2])) return false;
            i += 2;
            continue;
        }
        if (!(bits[static_cast<unsigned char>(c)] & set)) return false;
    }
    return true;
}

// user ":" password, where only ":" joins the sub-delims and unreserved characters.
bool validUserInfo(std::string_view s) {
    const auto& bits = allowedTable().bits;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '%') {
            if (i + 2 >= s.size() || !isHex(s[i + 1]) || !isHex(s[i + 2])) return false;
            i += 2;
            continue;
        }
        if (c != ':' && !(bits[static_cast<unsigned char>(c)] & kUser)) return false;
    }
    return true;
}

// Where a part that starts at `at` ends: the first character neither allowed by `set` nor part of
// a well-formed %XX (the caller checks that it is the part's delimiter); npos at a malformed "%".
// Checking and finding the end of a part in one pass.
std::size_t scanPart(std::string_view s, std::size_t at, std::uint8_t set) {
    const auto& bits = allowedTable().bits;
    const std::size_t n = s.size();
    auto allowed = [&](std::size_t i) { return bits[static_cast<unsigned char>(s[i])]; };
    while (at < n) {
        // Eight at a time while all eight are allowed (`set` is one bit): one branch for a run of
        // plain characters.
        while (at + 8 <= n && (allowed(at) & allowed(at + 1) & allowed(at + 2) & allowed(at + 3) & allowed(at + 4) &
                               allowed(at + 5) & allowed(at + 6) & allowed(at + 7) & set)) {
            at += 8;
        }
        if (at == n) break;
        const char c = s[at];
        if (bits[static_cast<unsigned char>(c)] & set) {  // never "%": no set holds it
            ++at;
            continue;
        }
        if (c != '%') return at;
        if (at + 2 >= n || !isHex(s[at + 1]) || !isHex(s[at + 2])) return std::string_view::npos;
        at += 3;
    }
    return at;
}

std::string decodedOrRaw(std::string_view s) {
    auto decoded = percentDecode(s);
    return decoded ? *decoded : std::string(s);
}

std::string encodedQueryItems(const std::vector<URLQueryItem>& items) {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) out += '&';
        out += percentEncode(items[i].name, URLCharacterSet::queryItemAllowed);
        if (items[i].value) {
            out += '=';
            out += percentEncode(*items[i].value, URLCharacterSet::queryItemAllowed);
        }
    }
    return out;
}

std::size_t findAny(std::string_view s, std::size_t from, char a, char b, char c = '\0', char d = '\0') {
    for (std::size_t i = from; i < s.size(); ++i) {
        const char ch = s[i];
        if (ch == a || ch == b || (c != '\0' && ch == c) || (d != '\0' && ch == d)) return i;
    }
    return s.size();
}

}  // namespace

std::optional<URL> URL::fromString(std::string_view text) {
    if (text.empty() || text.size() > UINT32_MAX) return std::nullopt;
    URL url;
    auto range = [](std::size_t begin, std::size_t end) {
        return Range{static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(end - begin), true};
    };
    std::size_t at = 0;

    // A scheme is a letter and scheme characters up to the first ":" (none of the delimiters
    // ":/?#" is a scheme character, so the scan stops at the first of them or before).
    const auto& bits = allowedTable().bits;
    std::size_t schemeEnd = 0;
    while (schemeEnd < text.size() && (bits[static_cast<unsigned char>(text[schemeEnd])] & kScheme)) ++schemeEnd;
    if (schemeEnd > 0 && schemeEnd < text.size() && text[schemeEnd] == ':' && isAlpha(text[0])) {
        url.scheme_ = range(0, schemeEnd);
        at = schemeEnd + 1;
    }

    if (text.size() - at >= 2 && text[at] == '/' && text[at + 1] == '/') {
        at += 2;
        const auto authorityEnd = findAny(text, at, '/', '?', '#');
        url.hasAuthority_ = true;
        std::size_t hostBegin = at;
        const auto atSign = text.substr(at, authorityEnd - at).rfind('@');
        if (atSign != std::string_view::npos) {
            if (!validUserInfo(text.substr(at, atSign))) return std::nullopt;
            url.userInfo_ = range(at, at + atSign);
            hostBegin = at + atSign + 1;
        }
        const std::string_view hostPort = text.substr(hostBegin, authorityEnd - hostBegin);
        std::size_t hostEnd;
        if (!hostPort.empty() && hostPort[0] == '[') {
            const auto close = hostPort.find(']');
            if (close == std::string_view::npos) return std::nullopt;
            for (char c : hostPort.substr(1, close - 1))
                if (!isHex(c) && c != ':' && c != '.') return std::nullopt;
            hostEnd = close + 1;
            if (hostEnd < hostPort.size() && hostPort[hostEnd] != ':') return std::nullopt;
        } else {
            hostEnd = std::min(hostPort.find(':'), hostPort.size());
            const auto host = hostPort.substr(0, hostEnd);
            // Brackets outside an IPv6 literal fail here too: the set has neither.
            if (!validPart(host, kUser)) return std::nullopt;
        }
        url.host_ = range(hostBegin, hostBegin + hostEnd);
        if (hostEnd < hostPort.size()) {
            const auto portText = hostPort.substr(hostEnd + 1);
            url.portText_ = range(hostBegin + hostEnd + 1, authorityEnd);
            if (!portText.empty()) {
                if (portText.size() > 5) return std::nullopt;
                int port = 0;
                for (char c : portText) {
                    if (!isDigit(c)) return std::nullopt;
                    port = port * 10 + (c - '0');
                }
                if (port > 65535) return std::nullopt;
                url.port_ = port;
            }
        }
        at = authorityEnd;
    }

    // The path ends at "?" or "#", the query at "#", the fragment at the end; neither set holds
    // its part's delimiters, so any other stop is a character that is not allowed.
    const auto pathEnd = scanPart(text, at, kPath);
    if (pathEnd == std::string_view::npos || (pathEnd < text.size() && text[pathEnd] != '?' && text[pathEnd] != '#'))
        return std::nullopt;
    url.path_ = range(at, pathEnd);
    at = pathEnd;

    if (at < text.size() && text[at] == '?') {
        const auto queryEnd = scanPart(text, at + 1, kQuery);
        if (queryEnd == std::string_view::npos || (queryEnd < text.size() && text[queryEnd] != '#')) return std::nullopt;
        url.query_ = range(at + 1, queryEnd);
        at = queryEnd;
    }
    if (at < text.size() && text[at] == '#') {
        if (scanPart(text, at + 1, kFragment) != text.size()) return std::nullopt;
        url.fragment_ = range(at + 1, text.size());
    }
    url.text_ = std::string(text);
    return url;
}

URL::Parts URL::parts() const {
    Parts p;
    p.scheme = optionalText(text_, scheme_);
    p.hasAuthority = hasAuthority_;
    p.userInfo = optionalText(text_, userInfo_);
    p.host = std::string(view(host_));
    p.hasPortSeparator = portText_.present;
    p.portText = std::string(view(portText_));
    p.port = port_;
    p.path = std::string(view(path_));
    p.query = optionalText(text_, query_);
    p.fragment = optionalText(text_, fragment_);
    return p;
}

URL URL::compose(const Parts& p) {
    URL url;
    std::string& out = url.text_;
    auto append = [&out](std::string_view part) {
        Range range{static_cast<std::uint32_t>(out.size()), static_cast<std::uint32_t>(part.size()), true};
        out += part;
        return range;
    };
    if (p.scheme) {
        url.scheme_ = append(*p.scheme);
        out += ':';
    }
    url.hasAuthority_ = p.hasAuthority;
    if (p.hasAuthority) {
        out += "//";
        if (p.userInfo) {
            url.userInfo_ = append(*p.userInfo);
            out += '@';
        }
        url.host_ = append(p.host);
        if (p.hasPortSeparator) {
            out += ':';
            url.portText_ = append(p.portText);
        }
        url.port_ = p.port;
    }
    url.path_ = append(p.path);
    if (p.query) {
        out += '?';
        url.query_ = append(*p.query);
    }
    if (p.fragment) {
        out += '#';
        url.fragment_ = append(*p.fragment);
    }
    return url;
}

namespace {

// RFC 3986 section 5.2.4.
std::string removeDotSegments(std::string_view input) {
    std::string output;
    while (!input.empty()) {
        if (input.substr(0, 3) == "../") {
            input.remove_prefix(3);
        } else if (input.substr(0, 2) == "./") {
            input.remove_prefix(2);
        } else if (input.substr(0, 3) == "/./") {
            input.remove_prefix(2);
        } else if (input == "/.") {
            input = "/";
        } else if (input.substr(0, 4) == "/../" || input == "/..") {
            input = input.size() == 3 ? std::string_view("/") : input.substr(3);
            const auto slash = output.rfind('/');
            output.erase(slash == std::string::npos ? 0 : slash);
        } else if (input == "." || input == "..") {
            input = {};
        } else {
            const auto next = input.find('/', input[0] == '/' ? 1 : 0);
            output += input.substr(0, next);
            input.remove_prefix(next == std::string_view::npos ? input.size() : next);
        }
    }
    return output;
}

}  // namespace

std::optional<URL> URL::fromString(std::string_view text, const URL& base) {
    auto reference = fromString(text);
    if (!reference && !text.empty()) return std::nullopt;
    if (reference && reference->scheme_.present) {
        Parts p = reference->parts();
        p.path = removeDotSegments(p.path);
        return compose(p);
    }
    Parts target = base.parts();
    target.fragment.reset();
    if (!reference) return compose(target);  // the empty reference is the base itself, less its fragment
    const Parts r = reference->parts();
    if (r.hasAuthority) {
        target.hasAuthority = true;
        target.userInfo = r.userInfo;
        target.host = r.host;
        target.port = r.port;
        target.portText = r.portText;
        target.hasPortSeparator = r.hasPortSeparator;
        target.path = removeDotSegments(r.path);
        target.query = r.query;
    } else if (r.path.empty()) {
        if (r.query) target.query = r.query;
    } else {
        if (r.path.front() == '/') {
            target.path = removeDotSegments(r.path);
        } else {
            std::string merged;
            const std::string_view basePath = base.view(base.path_);
            if (base.hasAuthority_ && basePath.empty()) {
                merged = "/" + r.path;
            } else {
                const auto slash = basePath.rfind('/');
                merged = std::string(slash == std::string_view::npos ? std::string_view() : basePath.substr(0, slash + 1)) +
                         r.path;
            }
            target.path = removeDotSegments(merged);
        }
        target.query = r.query;
    }
    target.fragment = r.fragment;
    return compose(target);
}

URL URL::fileURLWithPath(std::string_view path, bool isDirectory) {
    std::string absolute = std::filesystem::absolute(std::filesystem::path(std::string(path))).string();
    if (isDirectory && (absolute.empty() || absolute.back() != '/')) absolute += '/';
    Parts p;
    p.scheme = "file";
    p.hasAuthority = true;
    p.path = percentEncode(absolute, URLCharacterSet::pathAllowed);
    return compose(p);
}

std::optional<std::string> URL::scheme() const { return optionalText(text_, scheme_); }
std::optional<std::string> URL::query() const { return optionalText(text_, query_); }
std::optional<std::string> URL::fragment() const { return optionalText(text_, fragment_); }

std::optional<std::string> URL::host() const {
    if (!hasAuthority_) return std::nullopt;
    std::string_view h = view(host_);
    if (h.size() >= 2 && h.front() == '[' && h.back() == ']') h = h.substr(1, h.size() - 2);
    return decodedOrRaw(h);
}

std::optional<std::string> URL::user() const {
    if (!userInfo_.present) return std::nullopt;
    const std::string_view userInfo = view(userInfo_);
    return decodedOrRaw(userInfo.substr(0, userInfo.find(':')));
}

std::optional<std::string> URL::password() const {
    if (!userInfo_.present) return std::nullopt;
    const std::string_view userInfo = view(userInfo_);
    const auto colon = userInfo.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    return decodedOrRaw(userInfo.substr(colon + 1));
}

std::string URL::path() const {
    std::string p = decodedOrRaw(view(path_));
    if (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
}

std::vector<URLQueryItem> URL::queryItems() const {
    std::vector<URLQueryItem> items;
    if (!query_.present || query_.length == 0) return items;
    std::string_view q = view(query_);
    while (true) {
        const auto amp = q.find('&');
        const auto item = q.substr(0, amp);
        const auto eq = item.find('=');
        if (eq == std::string_view::npos) {
            items.push_back({decodedOrRaw(item), std::nullopt});
        } else {
            items.push_back({decodedOrRaw(item.substr(0, eq)), decodedOrRaw(item.substr(eq + 1))});
        }
        if (amp == std::string_view::npos) break;
        q.remove_prefix(amp + 1);
    }
    return items;
}

bool URL::isFileURL() const {
    if (!scheme_.present) return false;
    const std::string_view s = view(scheme_);
    return s.size() == 4 && (s[0] | 0x20) == 'f' && (s[1] | 0x20) == 'i' && (s[2] | 0x20) == 'l' && (s[3] | 0x20) == 'e';
}

std::string URL::lastPathComponent() const {
    std::string p = path();
    if (p == "/") return p;
    const auto slash = p.rfind('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

std::string URL::pathExtension() const {
    const std::string last = lastPathComponent();
    const auto dot = last.rfind('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == last.size()) return "";
    return last.substr(dot + 1);
}

URL URL::appendingPathComponent(std::string_view component) const {
    const std::string encoded = percentEncode(component, URLCharacterSet::pathAllowed);
    if (encoded.empty()) return *this;
    Parts p = parts();
    const std::string_view path = view(path_);
    const bool baseSlash = !path.empty() && path.back() == '/';
    const bool componentSlash = encoded.front() == '/';
    if (baseSlash && componentSlash) {
        p.path = std::string(path) + encoded.substr(1);
    } else if (baseSlash || componentSlash) {
        p.path = std::string(path) + encoded;
    } else if (path.empty() && !hasAuthority_) {
        p.path = encoded;
    } else {
        p.path = std::string(path) + "/" + encoded;
    }
    return compose(p);
}

URL URL::deletingLastPathComponent() const {
    Parts parts = this->parts();
    std::string p = parts.path;
    if (p.size() > 1 && p.back() == '/') p.pop_back();
    const auto slash = p.rfind('/');
    if (slash == std::string::npos) {
        p.assign(hasAuthority_ ? 1 : 0, '/');
    } else {
        p = p.substr(0, slash + 1);
    }
    parts.path = p;
    return compose(parts);
}

URL URL::appendingQueryItems(const std::vector<URLQueryItem>& items) const {
    if (items.empty()) return *this;
    Parts p = parts();
    const std::string added = encodedQueryItems(items);
    p.query = (p.query && !p.query->empty()) ? *p.query + "&" + added : added;
    return compose(p);
}

std::ostream& operator<<(std::ostream& out, const URL& url) { return out << url.absoluteString(); }

}  // namespace foundation
