/*
 * Measures text on a fixed grid where each code point is one glyph wide. The text is split at its
 * line breaks, each paragraph is wrapped by glyph count, and the line counts are added up while
 * the longest line is kept. Both public functions run this same pass, so a height and a line count
 * for the same width agree.
 */
#include "platform/ui/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace ui {

namespace {

// The glyphs of a line: code points, by their UTF-8 lead bytes.
std::vector<std::string_view> glyphs(std::string_view line) {
    std::vector<std::string_view> out;
    for (size_t i = 0; i < line.size();) {
        // Starting at one byte guarantees progress even on a stray continuation byte.
        size_t n = 1;
        while (i + n < line.size() && (static_cast<unsigned char>(line[i + n]) & 0xC0) == 0x80) ++n;
        out.push_back(line.substr(i, n));
        i += n;
    }
    return out;
}

// Lines of one paragraph and the glyph count of its longest line.
std::pair<size_t, size_t> layParagraph(std::string_view paragraph, size_t perLine) {
    const auto chars = glyphs(paragraph);
    // An empty paragraph still takes a line, so "a\n\nb" counts three.
    if (chars.empty()) return {1, 0};
    size_t lines = 0, longest = 0, start = 0;
    while (start < chars.size()) {
        size_t end = std::min(chars.size(), start + perLine);
        if (end < chars.size()) {
            // Break after the last space that fits; the space itself hangs at the line's end.
            size_t breakAt = end;
            while (breakAt > start && chars[breakAt] != " ") --breakAt;
            // The search starts at the first glyph that does not fit, so a space there may hang.
            // "hello world" at five glyphs breaks after the space: two lines, the longest 5. With
            // no space found, the word is cut at `end`.
            if (breakAt > start) end = breakAt + 1;
        }
        size_t shown = end - start;
        while (shown > 0 && chars[start + shown - 1] == " ") --shown;
        longest = std::max(longest, shown);
        ++lines;
        start = end;
    }
    return {lines, longest};
}

std::pair<size_t, size_t> lay(std::string_view text, double width) {
    // Partial glyphs do not count: 100 points hold 12. The minimum of 1 keeps layParagraph's loop
    // advancing at zero width.
    const auto perLine = static_cast<size_t>(std::max(1.0, std::floor(width / kGlyphWidth)));
    size_t lines = 0, longest = 0, start = 0;
    while (true) {
        const size_t end = text.find('\n', start);
        const auto [n, widest] =
            layParagraph(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start), perLine);
        lines += n;
        longest = std::max(longest, widest);
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return {lines, longest};
}

}  // namespace

size_t wrappedLineCount(std::string_view text, double width) { return lay(text, width).first; }

CGSize textSize(std::string_view text, double width) {
    const auto [lines, longest] = lay(text, width);
    return {static_cast<double>(longest) * kGlyphWidth, static_cast<double>(lines) * kTextLineHeight};
}

}  // namespace ui
