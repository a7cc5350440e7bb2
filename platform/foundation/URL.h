#pragma once
// A URL or relative reference, kept as the text it was made from.
#include <cstddef>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/URLQueryItem.h"

namespace foundation {

class URL {
public:
    // nullopt for the empty text and for text that is not a valid URL or relative reference,
    // such as one with characters that must be percent-encoded (spaces, quotes, non-ASCII)
    // or a "%" not followed by two hexadecimal digits. Any scheme is accepted.
    static std::optional<URL> fromString(std::string_view text);
    // The text resolved against a base as a browser resolves a link (RFC 3986 section 5), giving
    // an absolute URL; nullopt when the text is not valid. A text with a scheme stands alone.
    static std::optional<URL> fromString(std::string_view text, const URL& base);
    // A "file://" URL for an absolute file-system path (relative paths are taken from the
    // working directory); a directory URL ends with "/".
    static URL fileURLWithPath(std::string_view path, bool isDirectory = false);

    const std::string& absoluteString() const { return text_; }
    std::optional<std::string> scheme() const { return scheme_; }
    // Percent-decoded; without the brackets of an IPv6 literal.
    std::optional<std::string> host() const;
    std::optional<int> port() const { return port_; }
    std::optional<std::string> user() const;
    std::optional<std::string> password() const;
    // Percent-decoded path, without a trailing "/" unless the path is "/" itself.
    std::string path() const;
    const std::string& percentEncodedPath() const { return path_; }
    // The query and fragment as they stand in the text (percent-encoded).
    std::optional<std::string> query() const { return query_; }
    std::optional<std::string> fragment() const { return fragment_; }
    std::vector<URLQueryItem> queryItems() const;

    bool isFileURL() const;
    // The decoded last segment of the path ("" when the path is empty).
    std::string lastPathComponent() const;
    std::string pathExtension() const;

    // Appends an unencoded path component: one "/" between the path and the component when
    // neither has it, a single one when the component starts with "/". Query and fragment stay.
    URL appendingPathComponent(std::string_view component) const;
    URL deletingLastPathComponent() const;
    // Adds the items after any existing query items, percent-encoding names and values.
    URL appendingQueryItems(const std::vector<URLQueryItem>& items) const;

    bool operator==(const URL& other) const { return text_ == other.text_; }

private:
    friend class URLComponents;
    URL() = default;
    void rebuildText();

    std::string text_;
    std::optional<std::string> scheme_;
    bool hasAuthority_ = false;
    std::optional<std::string> userInfo_;
    std::string host_;  // as written, with brackets for IPv6
    std::optional<int> port_;
    std::string portText_;  // kept so "host:" round-trips
    bool hasPortSeparator_ = false;
    std::string path_;
    std::optional<std::string> query_;
    std::optional<std::string> fragment_;
};

std::ostream& operator<<(std::ostream& out, const URL& url);

}  // namespace foundation

template <>
struct std::hash<foundation::URL> {
    std::size_t operator()(const foundation::URL& u) const noexcept {
        return std::hash<std::string>{}(u.absoluteString());
    }
};
