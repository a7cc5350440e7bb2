#pragma once
// Text with attributes over ranges, as labels, text views and pickers record it. Attribute
// values are descriptions ("design 7", "body 2", a URL's text); ranges count bytes of the UTF-8 text.
#include <algorithm>
#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace ui {

struct NSRange {
    size_t location = 0;
    size_t length = 0;
    friend bool operator==(const NSRange&, const NSRange&) = default;
};

using TextAttributes = std::map<std::string, std::string>;

inline const std::string NSForegroundColorAttributeName = "NSColor";
inline const std::string NSFontAttributeName = "NSFont";
inline const std::string NSLinkAttributeName = "NSLink";
inline const std::string NSUnderlineStyleAttributeName = "NSUnderline";
inline const std::string NSUnderlineColorAttributeName = "NSUnderlineColor";
inline const std::string NSParagraphStyleAttributeName = "NSParagraphStyle";

struct NSAttributedString {
    struct Run {
        NSRange range;
        TextAttributes attributes;
        friend bool operator==(const Run&, const Run&) = default;
    };

    std::string string;
    std::vector<Run> runs;

    NSAttributedString() = default;
    NSAttributedString(std::string text, TextAttributes attributes = {}) : string(std::move(text)) {
        if (!attributes.empty()) runs.push_back({{0, string.size()}, std::move(attributes)});
    }
    friend bool operator==(const NSAttributedString&, const NSAttributedString&) = default;

    // Ranges past the end are cut to the text.
    void addAttribute(const std::string& name, const std::string& value, NSRange range) {
        if (range.location >= string.size()) return;
        range.length = std::min(range.length, string.size() - range.location);
        runs.push_back({range, {{name, value}}});
    }
    void addAttributes(const TextAttributes& attributes, NSRange range) {
        for (auto& [name, value] : attributes) addAttribute(name, value, range);
    }
    // The link runs in order: the range and the address as text.
    std::vector<std::pair<NSRange, std::string>> links() const {
        std::vector<std::pair<NSRange, std::string>> out;
        for (auto& run : runs) {
            if (auto it = run.attributes.find(NSLinkAttributeName); it != run.attributes.end())
                out.emplace_back(run.range, it->second);
        }
        return out;
    }
    std::string substring(NSRange range) const {
        if (range.location >= string.size()) return "";
        return string.substr(range.location, range.length);
    }
};

}  // namespace ui
