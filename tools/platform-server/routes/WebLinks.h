#pragma once
// The web site's links to job offers and events, and the plain pages behind them. A page's last
// path segment is a slug ending with the first eight hexadecimal digits of the record's id
// ("…/job-offers/veltrane-data-analyst-3f9a6c0e"), which is how ParseUrl, ParseEventUrl and the
// short links find the record again.
#include <optional>
#include <string>
#include <string_view>

namespace platformserver {

// Lower-case letters and digits, other runs of characters folded to one "-".
std::string slugify(std::string_view text);
// slugify(title) + "-" + the id's first eight digits.
std::string webSlug(std::string_view title, std::string_view id);
// The eight digits a link to `section` ("job-offers", "events") carries, from a full URL's path:
// the segment after the section, read after its last "-". Nothing when the link has none.
std::optional<std::string> linkKey(std::string_view url, std::string_view section);
// A minimal HTML page of the web site.
std::string webPage(std::string_view title, std::string_view body);
// "http://" + the request's Host header (127.0.0.1 when absent).
std::string siteOrigin(std::string_view hostHeader);

}  // namespace platformserver
