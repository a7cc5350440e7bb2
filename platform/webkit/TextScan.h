#pragma once
// Internal to this layer's sources: the white space of HTML and the trimming and case folding
// that page text and attribute values go through.
#include <string>
#include <string_view>

#include "platform/foundation/TextCase.h"

namespace webkit::text_scan {

// HTML's ASCII white space.
inline bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

inline std::string lower(std::string_view text) { return foundation::lowercased(text); }

inline std::string trim(std::string_view text) {
    size_t b = 0, e = text.size();
    while (b < e && isSpace(text[b])) ++b;
    while (e > b && isSpace(text[e - 1])) --e;
    return std::string(text.substr(b, e - b));
}

}  // namespace webkit::text_scan
