/*
 * Holds a URL as separate parts that can be changed one at a time, then joins them back into text.
 * URL does the parsing: fromURL takes its split parts, drops the brackets of an IPv6 host and
 * divides the user information into user and password. Getters and setters convert between plain
 * and stored text through the small helpers at the top. string() joins the parts and refuses
 * combinations that would read back as something else, and url() parses that text again, so a set
 * of edits is checked as a whole only at the end.
 */
#include "platform/foundation/URLComponents.h"

#include "platform/foundation/PercentEncoding.h"

namespace foundation {

namespace {

// Text that does not decode is returned as stored, so a getter gives nullopt only when the part is
// absent.
std::optional<std::string> decoded(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    auto plain = percentDecode(*text);
    return plain ? *plain : *text;
}

std::optional<std::string> encoded(const std::optional<std::string>& text, URLCharacterSet set) {
    if (!text) return std::nullopt;
    return percentEncode(*text, set);
}

// Each "%" must start an escape that decodes; any other character must belong to the set. In
// "a%20b" the escape at index 1 is checked as "%20" and the scan goes on at "b". At the end of the
// text substr gives fewer than three characters, so a cut-off escape is tested as it stands.
bool validEncoded(std::string_view text, URLCharacterSet set) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%') {
            if (!percentDecode(text.substr(i, 3))) return false;
            // Skips the two digits; the loop's own step moves past the third character.
            i += 2;
        } else if (!isAllowed(set, static_cast<unsigned char>(text[i]))) {
            return false;
        }
    }
    return true;
}

// "a=1&b&c=" gives a with "1", b with no value and c with an empty one. Only the first "=" divides
// an item, so "a=b=c" is a with "b=c". Splitting comes before decoding, so an encoded "&" or "="
// stays inside its name or value.
std::vector<URLQueryItem> splitQuery(std::string_view q, bool decode) {
    std::vector<URLQueryItem> items;
    if (q.empty()) return items;
    auto convert = [decode](std::string_view s) {
        if (!decode) return std::string(s);
        auto plain = percentDecode(s);
        return plain ? *plain : std::string(s);
    };
    // Ends after the piece that no "&" follows, so "a&" gives a second item with an empty name.
    while (true) {
        const auto amp = q.find('&');
        const auto item = q.substr(0, amp);
        const auto eq = item.find('=');
        if (eq == std::string_view::npos) {
            items.push_back({convert(item), std::nullopt});
        } else {
            items.push_back({convert(item.substr(0, eq)), convert(item.substr(eq + 1))});
        }
        if (amp == std::string_view::npos) break;
        q.remove_prefix(amp + 1);
    }
    return items;
}

}  // namespace

std::optional<URLComponents> URLComponents::fromString(std::string_view text) {
    auto url = URL::fromString(text);
    if (!url) return std::nullopt;
    return fromURL(*url);
}

URLComponents URLComponents::fromURL(const URL& url) {
    URLComponents c;
    const URL::Parts parts = url.parts();
    c.scheme_ = parts.scheme;
    if (parts.hasAuthority) {
        c.host_ = parts.host;
        // "[::1]" is kept as "::1"; string() puts the brackets back when it sees a colon.
        if (parts.host.size() >= 2 && parts.host.front() == '[' && parts.host.back() == ']')
            c.host_ = parts.host.substr(1, parts.host.size() - 2);
        if (parts.userInfo) {
            // The first colon divides: "me:a:b" is user "me" and password "a:b", "me:" has an
            // empty password, and "me" has none.
            const auto colon = parts.userInfo->find(':');
            c.user_ = parts.userInfo->substr(0, colon);
            if (colon != std::string::npos) c.password_ = parts.userInfo->substr(colon + 1);
        }
        c.port_ = parts.port;
    }
    c.path_ = parts.path;
    c.query_ = parts.query;
    c.fragment_ = parts.fragment;
    return c;
}

std::optional<std::string> URLComponents::user() const { return decoded(user_); }
std::optional<std::string> URLComponents::password() const { return decoded(password_); }
std::optional<std::string> URLComponents::host() const { return decoded(host_); }
// Dereferencing holds for every path, since decoded() returns nullopt only for absent text and
// path_ is always there.
std::string URLComponents::path() const { return *decoded(path_); }
std::optional<std::string> URLComponents::query() const { return decoded(query_); }
std::optional<std::string> URLComponents::fragment() const { return decoded(fragment_); }

std::optional<std::vector<URLQueryItem>> URLComponents::queryItems() const {
    if (!query_) return std::nullopt;
    return splitQuery(*query_, true);
}

std::optional<std::vector<URLQueryItem>> URLComponents::percentEncodedQueryItems() const {
    if (!query_) return std::nullopt;
    return splitQuery(*query_, false);
}

void URLComponents::setUser(const std::optional<std::string>& user) { user_ = encoded(user, URLCharacterSet::userAllowed); }
void URLComponents::setPassword(const std::optional<std::string>& password) {
    password_ = encoded(password, URLCharacterSet::passwordAllowed);
}
void URLComponents::setHost(const std::optional<std::string>& host) {
    // An IPv6 literal keeps its colons; every other host is a registered name.
    if (host && host->find(':') != std::string::npos) {
        // Stored without encoding, because the colon is what string() goes by to add brackets.
        host_ = *host;
        return;
    }
    host_ = encoded(host, URLCharacterSet::userAllowed);
}
void URLComponents::setPath(std::string_view path) { path_ = percentEncode(path, URLCharacterSet::pathAllowed); }
bool URLComponents::setPercentEncodedPath(std::string_view path) {
    if (!validEncoded(path, URLCharacterSet::pathAllowed)) return false;
    path_ = std::string(path);
    return true;
}
void URLComponents::setQuery(const std::optional<std::string>& query) {
    query_ = encoded(query, URLCharacterSet::queryAllowed);
}
bool URLComponents::setPercentEncodedQuery(const std::optional<std::string>& query) {
    // nullopt skips the check and removes the query.
    if (query && !validEncoded(*query, URLCharacterSet::queryAllowed)) return false;
    query_ = query;
    return true;
}
void URLComponents::setFragment(const std::optional<std::string>& fragment) {
    fragment_ = encoded(fragment, URLCharacterSet::fragmentAllowed);
}

void URLComponents::setQueryItems(const std::optional<std::vector<URLQueryItem>>& items) {
    if (!items) {
        query_.reset();
        return;
    }
    // An empty list leaves a query that is present but empty, so the text gets a bare "?"; only
    // nullopt removes it.
    std::string q;
    for (std::size_t i = 0; i < items->size(); ++i) {
        if (i > 0) q += '&';
        q += percentEncode((*items)[i].name, URLCharacterSet::queryItemAllowed);
        if ((*items)[i].value) {
            q += '=';
            q += percentEncode(*(*items)[i].value, URLCharacterSet::queryItemAllowed);
        }
    }
    query_ = std::move(q);
}

std::optional<std::string> URLComponents::string() const {
    std::string out;
    if (scheme_) {
        if (scheme_->empty()) return std::nullopt;
        out += *scheme_ + ":";
    }
    // Any one of the four parts calls for "//", even a port alone, which is written after an empty
    // host.
    const bool hasAuthority = host_ || user_ || password_ || port_;
    if (hasAuthority) {
        // Host "a" with path "b" would join to "//ab" and read back as host "ab".
        if (!path_.empty() && path_.front() != '/') return std::nullopt;
        out += "//";
        if (user_ || password_) {
            // A password without a user is written with an empty name, as in ":pw@".
            out += user_.value_or("");
            if (password_) out += ":" + *password_;
            out += "@";
        }
        const std::string host = host_.value_or("");
        out += host.find(':') != std::string::npos ? "[" + host + "]" : host;
        if (port_) {
            out += ':';
            out += std::to_string(*port_);
        }
    } else if (path_.rfind("//", 0) == 0) {
        // Without an authority, a path "//x" would read back as host "x".
        return std::nullopt;
    }
    out += path_;
    if (query_) out += "?" + *query_;
    if (fragment_) out += "#" + *fragment_;
    return out;
}

std::optional<URL> URLComponents::url() const {
    auto text = string();
    if (!text) return std::nullopt;
    if (text->empty()) return std::nullopt;
    // Parts stored just as given, such as the scheme, meet the parser's rules here.
    return URL::fromString(*text);
}

}  // namespace foundation
