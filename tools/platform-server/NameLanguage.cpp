/*
 * Chooses between French and English from an Accept-Language header in one pass over its
 * comma-separated entries. Each entry is split into a tag and its parameters, and the best quality
 * so far decides. English is the result when neither language is accepted, as with an empty header
 * or "de".
 */
#include "tools/platform-server/NameLanguage.h"

#include <cctype>
#include <cstdlib>
#include <string>

namespace platformserver {

namespace {

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

// The quality of one entry's parameters ("q=0.8"); 1 without one, 0 for one that does not read.
double quality(std::string_view parameters) {
    while (!parameters.empty()) {
        const auto semicolon = parameters.find(';');
        const std::string_view parameter = trimmed(parameters.substr(0, semicolon));
        if (parameter.size() > 2 && (parameter[0] == 'q' || parameter[0] == 'Q') && parameter[1] == '=') {
            // strtod needs a terminated string, which a view into the header is not.
            const std::string value(parameter.substr(2));
            char* end = nullptr;
            const double q = std::strtod(value.c_str(), &end);
            // The number must fill the whole value: "0.8" gives 0.8, while "0.8x" and "1.5" give
            // 0.
            return end == value.c_str() + value.size() && q >= 0 && q <= 1 ? q : 0;
        }
        if (semicolon == std::string_view::npos) break;
        parameters.remove_prefix(semicolon + 1);
    }
    return 1;
}

}  // namespace

NameLanguage nameLanguage(std::string_view acceptLanguage) {
    NameLanguage chosen = NameLanguage::english;
    double chosenQuality = 0;
    while (!acceptLanguage.empty()) {
        const auto comma = acceptLanguage.find(',');
        const std::string_view entry = acceptLanguage.substr(0, comma);
        const auto semicolon = entry.find(';');
        const std::string_view tag = trimmed(entry.substr(0, semicolon));
        // Only the part before the first - or _ counts, so "fr-CA" reads as "fr".
        const std::string_view primary = tag.substr(0, tag.find_first_of("-_"));
        const double q = semicolon == std::string_view::npos ? 1 : quality(entry.substr(semicolon + 1));
        auto is = [&](const char* code) {
            return primary.size() == 2 && std::tolower(static_cast<unsigned char>(primary[0])) == code[0] &&
                   std::tolower(static_cast<unsigned char>(primary[1])) == code[1];
        };
        // The comparison is strict: on a tie the earlier entry stays, and a quality of 0 is never
        // chosen. "en;q=0.5, fr;q=0.8" gives French, "en, fr" English.
        if ((is("fr") || is("en")) && q > chosenQuality) {
            chosen = is("fr") ? NameLanguage::french : NameLanguage::english;
            chosenQuality = q;
        }
        if (comma == std::string_view::npos) break;
        acceptLanguage.remove_prefix(comma + 1);
    }
    return chosen;
}

}  // namespace platformserver
