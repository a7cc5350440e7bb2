#pragma once
// The parts of a URL, read and written one by one. Each part is kept percent-encoded; the plain
// accessors decode on read and encode on write.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/URL.h"
#include "platform/foundation/URLQueryItem.h"

namespace foundation {

class URLComponents {
public:
    URLComponents() = default;
    // nullopt when the text is not a valid URL or relative reference (as URL::fromString).
    static std::optional<URLComponents> fromString(std::string_view text);
    // Never resolved against a base: the URL's own text is split.
    static URLComponents fromURL(const URL& url);

    const std::optional<std::string>& scheme() const { return scheme_; }
    std::optional<std::string> user() const;
    std::optional<std::string> password() const;
    std::optional<std::string> host() const;
    const std::optional<std::string>& percentEncodedHost() const { return host_; }
    const std::optional<int>& port() const { return port_; }
    std::string path() const;
    const std::string& percentEncodedPath() const { return path_; }
    std::optional<std::string> query() const;
    const std::optional<std::string>& percentEncodedQuery() const { return query_; }
    std::optional<std::string> fragment() const;
    const std::optional<std::string>& percentEncodedFragment() const { return fragment_; }
    // nullopt without a query; items in their order, decoded; "a" has no value, "a=" an empty one.
    std::optional<std::vector<URLQueryItem>> queryItems() const;
    // The items as they stand in the query, still percent-encoded.
    std::optional<std::vector<URLQueryItem>> percentEncodedQueryItems() const;

    void setScheme(std::optional<std::string> scheme) { scheme_ = std::move(scheme); }
    void setUser(const std::optional<std::string>& user);
    void setPassword(const std::optional<std::string>& password);
    void setHost(const std::optional<std::string>& host);
    void setPort(std::optional<int> port) { port_ = port; }
    void setPath(std::string_view path);
    // The setters taking encoded text return false (and change nothing) for invalid text.
    bool setPercentEncodedPath(std::string_view path);
    void setQuery(const std::optional<std::string>& query);
    bool setPercentEncodedQuery(const std::optional<std::string>& query);
    void setFragment(const std::optional<std::string>& fragment);
    // Names and values are percent-encoded, "&", "=" and "+" included; nullopt removes the query.
    void setQueryItems(const std::optional<std::vector<URLQueryItem>>& items);

    // The text of the parts joined; nullopt when they cannot form a URL (a path not starting with
    // "/" after a host, a path starting with "//" without one, or a scheme that is not valid).
    std::optional<std::string> string() const;
    std::optional<URL> url() const;

    bool operator==(const URLComponents&) const = default;

private:
    std::optional<std::string> scheme_;
    std::optional<std::string> user_;
    std::optional<std::string> password_;
    std::optional<std::string> host_;
    std::optional<int> port_;
    std::string path_;
    std::optional<std::string> query_;
    std::optional<std::string> fragment_;
};

}  // namespace foundation
