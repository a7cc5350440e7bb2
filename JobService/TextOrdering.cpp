/*
 * Brings texts to NFC through ICU before comparing them, so that "é" as one code point and "e"
 * followed by a combining accent come out equal.
 */
#include "JobService/TextOrdering.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

namespace kestrova {

std::string canonicalForm(std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    // If ICU fails, the text is returned as it came, and the comparison then uses its raw bytes.
    if (U_FAILURE(status)) return std::string(text);
    icu::UnicodeString source = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    icu::UnicodeString normalized = nfc->normalize(source, status);
    if (U_FAILURE(status)) return std::string(text);
    std::string out;
    normalized.toUTF8String(out);
    return out;
}

// UTF-8 byte order is the order of scalar values.
bool canonicallyLess(std::string_view lhs, std::string_view rhs) { return canonicalForm(lhs) < canonicalForm(rhs); }

}  // namespace kestrova
