#include "platform/foundation/URL.h"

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

bool validScheme(std::string_view s) {
    if (s.empty() || !isAlpha(s[0])) return false;
    for (char c : s)
        if (!isAlpha(c) && !isDigit(c) && c != '+' && c != '-' && c != '.') return false;
    return true;
}

// Every character is allowed by `set` or is a well-formed %XX.
bool validPart(std::string_view s, URLCharacterSet set) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '%') {
            if (i + 2 >= s.size() || !isHex(s[i + 1]) || !isHex(s[i + 2])) return false;
            i += 2;
            continue;
        }
        if (!isAllowed(set, static_cast<unsigned char>(c))) return false;
    }
    return true;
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

}  // namespace

std::optional<URL> URL::fromString(std::string_view text) {
    if (text.empty()) return std::nullopt;
    URL url;
    std::string_view rest = text;

    const auto schemeEnd = rest.find_first_of(":/?#");
    if (schemeEnd != std::string_view::npos && rest[schemeEnd] == ':' && validScheme(rest.substr(0, schemeEnd))) {
        url.scheme_ = std::string(rest.substr(0, schemeEnd));
        rest.remove_prefix(schemeEnd + 1);
    }

    if (rest.substr(0, 2) == "//") {
        rest.remove_prefix(2);
        const auto authorityEnd = rest.find_first_of("/?#");
        std::string_view authority = rest.substr(0, authorityEnd);
        rest.remove_prefix(authority.size());
        url.hasAuthority_ = true;

        const auto at = authority.rfind('@');
        if (at != std::string_view::npos) {
            const auto userInfo = authority.substr(0, at);
            // user ":" password, where only ":" joins the sub-delims and unreserved characters.
            std::string withoutColons(userInfo);
            for (auto& c : withoutColons)
                if (c == ':') c = '_';
            if (!validPart(withoutColons, URLCharacterSet::userAllowed)) return std::nullopt;
            url.userInfo_ = std::string(userInfo);
            authority.remove_prefix(at + 1);
        }
        std::string_view hostPort = authority;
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
            if (host.find_first_of("[]") != std::string_view::npos) return std::nullopt;
            if (!validPart(host, URLCharacterSet::userAllowed)) return std::nullopt;
        }
        url.host_ = std::string(hostPort.substr(0, hostEnd));
        if (hostEnd < hostPort.size()) {
            const auto portText = hostPort.substr(hostEnd + 1);
            url.hasPortSeparator_ = true;
            url.portText_ = std::string(portText);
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
    }

    const auto pathEnd = std::min(rest.find_first_of("?#"), rest.size());
    const auto path = rest.substr(0, pathEnd);
    if (!validPart(path, URLCharacterSet::pathAllowed)) return std::nullopt;
    url.path_ = std::string(path);
    rest.remove_prefix(pathEnd);

    if (!rest.empty() && rest[0] == '?') {
        const auto queryEnd = std::min(rest.find('#'), rest.size());
        const auto query = rest.substr(1, queryEnd - 1);
        if (!validPart(query, URLCharacterSet::queryAllowed)) return std::nullopt;
        url.query_ = std::string(query);
        rest.remove_prefix(queryEnd);
    }
    if (!rest.empty() && rest[0] == '#') {
        const auto fragment = rest.substr(1);
        if (!validPart(fragment, URLCharacterSet::fragmentAllowed)) return std::nullopt;
        url.fragment_ = std::string(fragment);
    }
    url.text_ = std::string(text);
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
    if (reference && reference->scheme_) {
        reference->path_ = removeDotSegments(reference->path_);
        reference->rebuildText();
        return reference;
    }
    URL target = base;
    target.fragment_.reset();
    if (!reference) return target;  // the empty reference is the base itself, less its fragment
    const URL& r = *reference;
    if (r.hasAuthority_) {
        target.hasAuthority_ = true;
        target.userInfo_ = r.userInfo_;
        target.host_ = r.host_;
        target.port_ = r.port_;
        target.portText_ = r.portText_;
        target.hasPortSeparator_ = r.hasPortSeparator_;
        target.path_ = removeDotSegments(r.path_);
        target.query_ = r.query_;
    } else if (r.path_.empty()) {
        if (r.query_) target.query_ = r.query_;
    } else {
        if (r.path_.front() == '/') {
            target.path_ = removeDotSegments(r.path_);
        } else {
            std::string merged;
            if (base.hasAuthority_ && base.path_.empty()) {
                merged = "/" + r.path_;
            } else {
                const auto slash = base.path_.rfind('/');
                merged = (slash == std::string::npos ? std::string() : base.path_.substr(0, slash + 1)) + r.path_;
            }
            target.path_ = removeDotSegments(merged);
        }
        target.query_ = r.query_;
    }
    target.fragment_ = r.fragment_;
    target.rebuildText();
    return target;
}

URL URL::fileURLWithPath(std::string_view path, bool isDirectory) {
    std::string absolute = std::filesystem::absolute(std::filesystem::path(std::string(path))).string();
    if (isDirectory && (absolute.empty() || absolute.back() != '/')) absolute += '/';
    URL url;
    url.scheme_ = "file";
    url.hasAuthority_ = true;
    url.path_ = percentEncode(absolute, URLCharacterSet::pathAllowed);
    url.rebuildText();
    return url;
}

void URL::rebuildText() {
    std::string out;
    if (scheme_) out += *scheme_ + ":";
    if (hasAuthority_) {
        out += "//";
        if (userInfo_) out += *userInfo_ + "@";
        out += host_;
        if (hasPortSeparator_) out += ":" + portText_;
    }
    out += path_;
    if (query_) out += "?" + *query_;
    if (fragment_) out += "#" + *fragment_;
    text_ = std::move(out);
}

std::optional<std::string> URL::host() const {
    if (!hasAuthority_) return std::nullopt;
    std::string_view h = host_;
    if (h.size() >= 2 && h.front() == '[' && h.back() == ']') h = h.substr(1, h.size() - 2);
    return decodedOrRaw(h);
}

std::optional<std::string> URL::user() const {
    if (!userInfo_) return std::nullopt;
    return decodedOrRaw(std::string_view(*userInfo_).substr(0, userInfo_->find(':')));
}

std::optional<std::string> URL::password() const {
    if (!userInfo_) return std::nullopt;
    const auto colon = userInfo_->find(':');
    if (colon == std::string::npos) return std::nullopt;
    return decodedOrRaw(std::string_view(*userInfo_).substr(colon + 1));
}

std::string URL::path() const {
    std::string p = decodedOrRaw(path_);
    if (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
}

std::vector<URLQueryItem> URL::queryItems() const {
    std::vector<URLQueryItem> items;
    if (!query_ || query_->empty()) return items;
    std::string_view q = *query_;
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
    if (!scheme_) return false;
    const auto& s = *scheme_;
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
    URL url = *this;
    const std::string encoded = percentEncode(component, URLCharacterSet::pathAllowed);
    if (encoded.empty()) return url;
    const bool baseSlash = !path_.empty() && path_.back() == '/';
    const bool componentSlash = encoded.front() == '/';
    if (baseSlash && componentSlash) {
        url.path_ = path_ + encoded.substr(1);
    } else if (baseSlash || componentSlash) {
        url.path_ = path_ + encoded;
    } else if (path_.empty() && !hasAuthority_) {
        url.path_ = encoded;
    } else {
        url.path_ = path_ + "/" + encoded;
    }
    url.rebuildText();
    return url;
}

URL URL::deletingLastPathComponent() const {
    URL url = *this;
    std::string p = path_;
    if (p.size() > 1 && p.back() == '/') p.pop_back();
    const auto slash = p.rfind('/');
    if (slash == std::string::npos) {
        p = hasAuthority_ ? "/" : "";
    } else {
        p = p.substr(0, slash + 1);
    }
    url.path_ = p;
    url.rebuildText();
    return url;
}

URL URL::appendingQueryItems(const std::vector<URLQueryItem>& items) const {
    if (items.empty()) return *this;
    URL url = *this;
    const std::string added = encodedQueryItems(items);
    url.query_ = (query_ && !query_->empty()) ? *query_ + "&" + added : added;
    url.rebuildText();
    return url;
}

std::ostream& operator<<(std::ostream& out, const URL& url) { return out << url.absoluteString(); }

}  // namespace foundation
