#pragma once
// The general pasteboard, kept in this process (there is no shared clipboard to reach from a
// terminal program): texts and URLs, a change count, and every write in order for the driver
// and tests.
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/foundation/URL.h"

namespace sysui {

class UIPasteboard {
public:
    using Item = std::variant<std::string, foundation::URL>;

    static UIPasteboard& general();

    // The first text; a URL on the pasteboard also reads as its text.
    std::optional<std::string> string() const;
    // Replaces the contents with one text; nothing clears them.
    void setString(std::optional<std::string> text);
    std::vector<std::string> strings() const;
    void setStrings(std::vector<std::string> texts);
    std::optional<foundation::URL> url() const;
    void setURL(std::optional<foundation::URL> url);
    // Replaces the contents with texts and URLs, in order.
    void setItems(std::vector<Item> items);
    bool hasStrings() const;
    bool hasURLs() const;
    // Grows by one at each write.
    std::int64_t changeCount() const;

    std::vector<std::vector<Item>> history() const;
    // Test isolation: empty, with no history (the change count keeps growing, as the system's does).
    void reset();

private:
    void write(std::vector<Item> items);

    mutable std::mutex mutex_;
    std::vector<Item> items_;
    std::vector<std::vector<Item>> history_;
    std::int64_t changeCount_ = 0;
};

// The share sheet's copy: the items handed for it (texts, URLs) go on the general pasteboard.
// Programs call it once at start-up, beside the other system services; again is harmless.
void installShareSheetActivities();

}  // namespace sysui
