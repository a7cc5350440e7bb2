/*
 * Scans plain text byte by byte for phone numbers, street addresses and web addresses, and gives
 * each match with the href it should open. The detectors share no state: each reads the whole text
 * with its own index and appends to the same list, so one stretch of text can be reported by more
 * than one of them. Within a detector the index moves past what was examined, so its own matches
 * do not overlap.
 */
#include "platform/webkit/DataDetectors.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/foundation/PercentEncoding.h"

#include "platform/webkit/TextScan.h"

namespace webkit {

namespace {

using text_scan::isSpace;
using text_scan::lower;
using text_scan::trim;

bool isDigit(char c) { return c >= '0' && c <= '9'; }
// Bytes with the high bit set count as word characters, so a number touching an accented UTF-8
// letter is treated as part of that word.
bool isWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || (static_cast<unsigned char>(c) & 0x80); }

// A phone number: digits with spaces, dots, hyphens or brackets between them, an optional
// leading "+", 9 to 15 digits in all (so dates and postcodes are not taken for one).
void detectPhones(const std::string& text, std::vector<DetectedLink>& found) {
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        // A candidate may not start inside a word or a longer number.
        if (!(isDigit(c) || c == '+' || c == '(') || (i > 0 && isWordChar(text[i - 1]))) {
            ++i;
            continue;
        }
        size_t j = i + (c == '+' ? 1 : 0);
        while (j < text.size() && (isDigit(text[j]) || text[j] == ' ' || text[j] == '.' || text[j] == '-' ||
                                   text[j] == '(' || text[j] == ')'))
            ++j;
        // The run may have taken in trailing spaces, dots or brackets; the match ends at its last
        // digit.
        size_t end = j;
        while (end > i && !isDigit(text[end - 1])) --end;
        const std::string match = text.substr(i, end - i);
        const auto digits = std::count_if(match.begin(), match.end(), isDigit);
        // "+33 1 42 68 53 00." has 11 digits and gives "tel:+33142685300". A letter right after
        // the last digit rejects the match.
        if (digits >= 9 && digits <= 15 && (end >= text.size() || !isWordChar(text[end]))) {
            std::string href = "tel:";
            for (char m : match) {
                if (isDigit(m) || m == '+') href += m;
            }
            found.push_back({match, href});
        }
        // Resume after the whole run even when it was rejected, so a 16-digit number is not tried
        // again from its middle.
        i = std::max(j, i + 1);
    }
}

// A street address written number first, then the street word: "12 rue de la Paix",
// "5 avenue Foch, 69006 Lyon": the street runs to the next comma or full stop, then an
// optional postcode of 4 or 5 digits and a town.
void detectAddresses(const std::string& text, std::vector<DetectedLink>& found) {
    static const char* kStreetWords[] = {"rue",  "avenue", "av.",    "boulevard", "bd",    "place", "chemin", "allée",
                                         "allee", "quai",  "impasse", "route",    "cours", "street", "road",  "lane",
                                         "drive"};
    // Offsets found in text are also used in low, which relies on lowercasing keeping the byte
    // length.
    const std::string low = lower(text);
    auto stop = [](char c) { return c == ',' || c == '\n' || c == ';' || c == '.'; };
    size_t i = 0;
    while (i < text.size()) {
        if (!isDigit(text[i]) || (i > 0 && isWordChar(text[i - 1]))) {
            ++i;
            continue;
        }
        size_t j = i;
        while (j < text.size() && isDigit(text[j]) && j - i < 5) ++j;
        // A fifth digit is read just to reject the number: house numbers have one to four. Further
        // digits of the run are then skipped because they follow a word character.
        if (j - i > 4) {
            i = j;
            continue;
        }
        for (const char* suffix : {" bis", " ter"}) {
            if (low.compare(j, std::strlen(suffix), suffix) == 0) j += std::strlen(suffix);
        }
        if (j < text.size() && text[j] == ',') ++j;
        if (j >= text.size() || text[j] != ' ') {
            i = j + 1;
            continue;
        }
        ++j;
        bool street = false;
        for (const char* word : kStreetWords) {
            const size_t n = std::strlen(word);
            // The word must end here, so "rue" does not match "ruelle"; "av." carries its own end
            // in the dot.
            if (low.compare(j, n, word) == 0 && (j + n >= text.size() || !isWordChar(text[j + n]) || word[n - 1] == '.')) {
                street = true;
                j += n;
                break;
            }
        }
        if (!street) {
            // j is now past the space, so in "20 12 rue Foch" the 12 gets its own try.
            i = j;
            continue;
        }
        size_t end = j;
        while (end < text.size() && !stop(text[end]) && end - j < 60) ++end;
        // The name needs at least three bytes after the street word, its leading space included.
        if (end - j < 3) {
            i = end;
            continue;
        }
        // ", 75002 Paris"
        size_t k = end;
        if (k < text.size() && text[k] == ',') {
            size_t p = k + 1;
            if (p < text.size() && text[p] == ' ') ++p;
            size_t q = p;
            while (q < text.size() && isDigit(text[q])) ++q;
            // For "5 avenue Foch, 69006 Lyon." the postcode has 5 digits and the match runs up to
            // the final dot. If the postcode or town does not fit, end stays at the comma and the
            // street alone is kept.
            if (q - p >= 4 && q - p <= 5 && q < text.size() && text[q] == ' ') {
                size_t r = q + 1;
                while (r < text.size() && !stop(text[r]) && r - q < 40) ++r;
                if (r > q + 2) end = r;
            }
        }
        const std::string match = trim(text.substr(i, end - i));
        // The coordinates stay at 0,0 and the address travels in the query, percent-encoded
        // because it holds spaces and commas.
        found.push_back({match, "geo:0,0?q=" + foundation::percentEncode(match, foundation::URLCharacterSet::queryItemAllowed)});
        i = end;
    }
}

void detectWebLinks(const std::string& text, std::vector<DetectedLink>& found) {
    size_t i = 0;
    while ((i = text.find("http", i)) != std::string::npos) {
        const bool secure = text.compare(i, 8, "https://") == 0;
        if (!secure && text.compare(i, 7, "http://") != 0) {
            i += 4;
            continue;
        }
        size_t end = i;
        while (end < text.size() && !isSpace(text[end]) && text[end] != '<' && text[end] != '>' && text[end] != '"') ++end;
        while (end > i && std::strchr(".,;:)!?", text[end - 1])) --end;
        const std::string match = text.substr(i, end - i);
        // A bare scheme with nothing after it is not a link: 8 bytes for https, 7 for http.
        if (match.size() > (secure ? 8u : 7u)) found.push_back({match, match});
        i = std::max(end, i + 4);
    }
}

}  // namespace

std::vector<DetectedLink> detectLinks(const std::string& text, WKDataDetectorTypes detectors) {
    std::vector<DetectedLink> found;
    if (contains(detectors, WKDataDetectorTypes::phoneNumber)) detectPhones(text, found);
    if (contains(detectors, WKDataDetectorTypes::address)) detectAddresses(text, found);
    if (contains(detectors, WKDataDetectorTypes::link)) detectWebLinks(text, found);
    return found;
}

}  // namespace webkit
