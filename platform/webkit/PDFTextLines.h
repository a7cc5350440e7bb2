#pragma once
// Internal to this layer: how a PDF's text becomes the lines a person reads, within a bound on
// their bytes. Shared by the reader program, which stops reading at the bound, and the web view,
// which holds what the reader sends to the same bound.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace webkit::pdf_lines {

// The length of the longest start of `text` that fits in `budget` bytes and ends on a
// character's boundary.
inline std::size_t fittingLength(std::string_view text, std::size_t budget) {
    if (text.size() <= budget) return text.size();
    std::size_t end = budget;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return end;
}

// Adds the non-blank lines of `text`, trimmed, control characters left out, while `budget`
// bytes last; a line cut short is the last one.
inline void append(std::string_view text, std::vector<std::string>& lines, std::size_t& budget) {
    std::string line;
    auto flush = [&] {
        const auto first = line.find_first_not_of(" \t");
        if (first != std::string::npos && budget > 0) {
            const auto last = line.find_last_not_of(" \t");
            std::string trimmed = line.substr(first, last - first + 1);
            const std::size_t kept = fittingLength(trimmed, budget);
            budget = kept < trimmed.size() ? 0 : budget - kept;
            trimmed.resize(kept);
            if (!trimmed.empty()) lines.push_back(std::move(trimmed));
        }
        line.clear();
    };
    for (const char c : text) {
        if (budget == 0) return;
        if (c == '\n' || c == '\r' || c == '\f') flush();
        else if (static_cast<unsigned char>(c) >= 0x20 || c == '\t') line += c;
    }
    flush();
}

}  // namespace webkit::pdf_lines
