#pragma once
// A URL or relative reference, kept as the text it was made from.
#include <cstddef>
#include <cstdint>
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
    std::optional<std::string> scheme() const;
    // Percent-decoded; without the brackets of an IPv6 literal.
    std::optional<std::string> host() const;
    std::optional<int> port() const { return port_; }
    std::optional<std::string> user() const;
    std::optional<std::string> password() const;
    // Percent-decoded path, without a trailing "/" unless the path is "/" itself.
    std::string path() const;
    std::string percentEncodedPath() const { return std::string(view(path_)); }
    // The query and fragment as they stand in the text (percent-encoded).
    std::optional<std::string> query() const;
    std::optional<std::string> fragment() const;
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

    // A part of the text; `present` tells an empty part ("?" alone) from none.
    struct Range {
        std::uint32_t begin = 0;
        std::uint32_t length = 0;
        bool present = false;
    };
    // The parts as separate texts, for building a changed URL.
    struct Parts {
        std::optional<std::string> scheme;
        bool hasAuthority = false;
        std::optional<std::string> userInfo;
        std::string host;  // as written, with brackets for IPv6
        bool hasPortSeparator = false;
        std::string portText;  // kept so "host:" round-trips
        std::optional<int> port;
        std::string path;
        std::optional<std::string> query;
        std::optional<std::string> fragment;
    };
    Parts parts() const;
    static URL compose(const Parts& parts);
    std::string_view view(Range range) const { return std::string_view(text_).substr(range.begin, range.length); }
    static std::optional<std::string> optionalText(std::string_view text, Range range) {
        if (!range.present) return std::nullopt;
        return std::string(text.substr(range.begin, range.length));
    }

    // The text as given, and where its parts lie in it: one allocation per URL.
    std::string text_;
    Range scheme_;
    Range userInfo_;
    Range host_;
    Range portText_;
    Range path_;
    Range query_;
    Range fragment_;
    std::optional<int> port_;
    bool hasAuthority_ = false;
};

std::ostream& operator<<(std::ostream& out, const URL& url);

}  // namespace foundation

template <>
struct std::hash<foundation::URL> {
    std::size_t operator()(const foundation::URL& u) const noexcept {
        return std::hash<std::string>{}(u.absoluteString());
    }
};
