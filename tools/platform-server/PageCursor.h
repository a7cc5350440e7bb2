#pragma once
// Page tokens of every paged route. A token names the row the next page starts after (the key of
// the last row served, in the route's own order), never a count of rows: what the student does
// between two pages (a save, a dismissal, an unsave) takes rows out of a list or puts them in, and
// an offset would then skip or repeat the rows behind the change.
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace platformserver {

struct PageCursor {
    // The key of the row the page starts after; none for the first page.
    std::optional<std::string> after;
    bool first() const { return !after.has_value(); }
};

// The body's "page_token" for a route whose tokens are `kind`: an absent, null or empty token asks
// for the first page; a token of another kind, or without a key, is refused (nullopt).
std::optional<PageCursor> readPageCursor(const nlohmann::json& body, std::string_view kind);
// The token of the page that starts after the row of `key`.
std::string pageToken(std::string_view kind, std::string_view key);

}  // namespace platformserver
