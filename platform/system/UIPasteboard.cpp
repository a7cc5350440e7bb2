/*
 * Keeps the pasteboard's items, change count and write history behind one mutex. The setters all
 * build an item list and pass it to write, the one place where contents, history and count change
 * together. Readers return copies, so callers hold no reference into the guarded data. The share
 * sheet's copy action ends in the same path through setItems.
 */
#include "platform/system/UIPasteboard.h"

#include <any>

#include "platform/ui/SystemActivities.h"
#include "platform/ui/SystemControllers.h"

namespace sysui {

UIPasteboard& UIPasteboard::general() {
    static UIPasteboard pasteboard;
    return pasteboard;
}

// An empty list is a write like any other: it clears the contents, adds an empty history entry and
// raises the count.
void UIPasteboard::write(std::vector<Item> items) {
    std::lock_guard lock(mutex_);
    items_ = items;
    history_.push_back(std::move(items));
    ++changeCount_;
}

std::optional<std::string> UIPasteboard::string() const {
    // No lock is taken here because strings() takes it, and locking the non-recursive mutex twice
    // would deadlock.
    auto texts = strings();
    if (texts.empty()) return std::nullopt;
    return texts.front();
}

void UIPasteboard::setString(std::optional<std::string> text) {
    std::vector<Item> items;
    if (text) items.emplace_back(std::move(*text));
    write(std::move(items));
}

std::vector<std::string> UIPasteboard::strings() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> texts;
    for (auto& item : items_) {
        if (auto text = std::get_if<std::string>(&item)) texts.push_back(*text);
        else texts.push_back(std::get<foundation::URL>(item).absoluteString());
    }
    return texts;
}

void UIPasteboard::setStrings(std::vector<std::string> texts) {
    std::vector<Item> items(texts.begin(), texts.end());
    write(std::move(items));
}

std::optional<foundation::URL> UIPasteboard::url() const {
    std::lock_guard lock(mutex_);
    // Finds only items stored as URLs; a text that looks like one is not parsed.
    for (auto& item : items_) {
        if (auto url = std::get_if<foundation::URL>(&item)) return *url;
    }
    return std::nullopt;
}

void UIPasteboard::setURL(std::optional<foundation::URL> url) {
    std::vector<Item> items;
    if (url) items.emplace_back(std::move(*url));
    write(std::move(items));
}

void UIPasteboard::setItems(std::vector<Item> items) { write(std::move(items)); }

// Also true when only a URL is present, since strings() gives URLs as text.
bool UIPasteboard::hasStrings() const { return !strings().empty(); }

bool UIPasteboard::hasURLs() const { return url().has_value(); }

std::int64_t UIPasteboard::changeCount() const {
    std::lock_guard lock(mutex_);
    return changeCount_;
}

std::vector<std::vector<UIPasteboard::Item>> UIPasteboard::history() const {
    std::lock_guard lock(mutex_);
    return history_;
}

// The change count stays, so code comparing counts does not see it go backwards.
void UIPasteboard::reset() {
    std::lock_guard lock(mutex_);
    items_.clear();
    history_.clear();
}

void installShareSheetActivities() {
    ui::setSystemActivity(ui::UIActivityType::copyToPasteboard, [](const std::vector<std::any>& items) {
        std::vector<UIPasteboard::Item> copied;
        for (const auto& item : items) {
            // any_cast matches the exact type, so a C string literal, for example, is skipped like
            // other kinds of item.
            if (auto text = std::any_cast<std::string>(&item))
                copied.emplace_back(*text);
            else if (auto url = std::any_cast<foundation::URL>(&item))
                copied.emplace_back(*url);
        }
        // When nothing could be copied, the earlier contents stay instead of being cleared.
        if (!copied.empty()) UIPasteboard::general().setItems(std::move(copied));
    });
}

}  // namespace sysui
