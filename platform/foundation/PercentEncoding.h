#pragma once
// Percent-encoding of URL parts with the character sets the platform names.
#include <optional>
#include <string>
#include <string_view>

namespace foundation {

// Characters that stay as they are in each URL part; every other byte is written %XX (upper-case hex).
enum class URLCharacterSet {
    userAllowed,      // unreserved and sub-delims
    passwordAllowed,  // unreserved and sub-delims
    hostAllowed,      // unreserved, sub-delims, ":", "[" and "]"
    pathAllowed,      // unreserved, sub-delims, ":", "@" and "/"
    queryAllowed,     // unreserved, sub-delims, ":", "@", "/" and "?"
    fragmentAllowed,  // as queryAllowed
    // A name or value inside a query: queryAllowed less "&", "=", "+" and "#", so a "+" is never
    // read back as a space and a value can never split its item.
    queryItemAllowed,
    unreserved,       // ALPHA, DIGIT, "-", ".", "_", "~"
};

bool isAllowed(URLCharacterSet set, unsigned char c);
std::string percentEncode(std::string_view text, URLCharacterSet allowed);
// Decodes every %XX; nullopt when a "%" is not followed by two hexadecimal digits.
std::optional<std::string> percentDecode(std::string_view text);

}  // namespace foundation
