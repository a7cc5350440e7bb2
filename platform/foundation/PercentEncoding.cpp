/*
 * Encodes and decodes URL text byte by byte, with isAllowed deciding which bytes the encoder
 * leaves alone. A multi-byte UTF-8 character becomes several escapes: é is written %C3%A9. No set
 * contains "%", so encoding twice turns "%20" into "%2520".
 */
#include "platform/foundation/PercentEncoding.h"

#include <cstring>

namespace foundation {

namespace {
bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}
// strchr also matches the terminating zero, so without the first test a NUL byte would count as a
// delimiter.
bool isSubDelim(unsigned char c) { return c != 0 && std::strchr("!$&'()*+,;=", c) != nullptr; }
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

bool isAllowed(URLCharacterSet set, unsigned char c) {
    if (isUnreserved(c)) return true;
    switch (set) {
        case URLCharacterSet::unreserved: return false;
        case URLCharacterSet::userAllowed:
        case URLCharacterSet::passwordAllowed: return isSubDelim(c);
        case URLCharacterSet::hostAllowed: return isSubDelim(c) || c == ':' || c == '[' || c == ']';
        case URLCharacterSet::pathAllowed: return isSubDelim(c) || c == ':' || c == '@' || c == '/';
        case URLCharacterSet::queryAllowed:
        case URLCharacterSet::fragmentAllowed: return isSubDelim(c) || c == ':' || c == '@' || c == '/' || c == '?';
        case URLCharacterSet::queryItemAllowed:
            // With this set "a=b&c" becomes "a%3Db%26c".
            return (isSubDelim(c) && c != '&' && c != '=' && c != '+') || c == ':' || c == '@' || c == '/' || c == '?';
    }
    return false;
}

std::string percentEncode(std::string_view text, URLCharacterSet allowed) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        // As a signed char, a byte above 0x7F would be negative and c >> 4 would index before the
        // table.
        const auto c = static_cast<unsigned char>(ch);
        if (isAllowed(allowed, c)) {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

std::optional<std::string> percentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Both digits must exist: "%4" has size 2, so at i = 0 the test 2 >= 2 rejects it. A "+"
        // is copied as it is, not turned into a space.
        if (i + 2 >= text.size()) return std::nullopt;
        const int hi = hexValue(text[i + 1]);
        const int lo = hexValue(text[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        // For "%2F", hi is 2 and lo is 15, giving 47, which is "/".
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return out;
}

}  // namespace foundation
