/*
 * Turns ordered lists into quality-weighted header values; both public functions delegate to one
 * helper that weights by position.
 */
#include "platform/http/DefaultHeaders.h"

#include <cstdio>

namespace http {

namespace {

std::string qualityList(const std::vector<std::string>& items) {
    std::string out;
    for (std::size_t i = 0; i < items.size() && i < 6; ++i) {
        char quality[8];
        // Index 2 gives "0.8"; one decimal hides binary rounding error, and the text fits the
        // buffer.
        std::snprintf(quality, sizeof quality, "%.1f", 1.0 - 0.1 * static_cast<double>(i));
        if (!out.empty()) out += ", ";
        out += items[i] + ";q=" + quality;
    }
    return out;
}

}  // namespace

std::string defaultAcceptEncoding() { return qualityList({"br", "gzip", "deflate"}); }

std::string acceptLanguage(const std::vector<std::string>& preferredLanguages) { return qualityList(preferredLanguages); }

}  // namespace http
