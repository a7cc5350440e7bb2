/*
 * Orders countries by their localized name with the accents removed, so "États-Unis" is compared
 * as "Etats-Unis" and sorts among the E names, not after Z.
 */
#include "UserProfileService/StudyCountry.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace kestrova {

namespace {

icu::UnicodeString withoutDiacritics(const std::string& text) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    icu::UnicodeString source = icu::UnicodeString::fromUTF8(text);
    // If ICU fails, the name is compared with its accents, so sorting still goes on.
    if (U_FAILURE(status)) return source;
    icu::UnicodeString decomposed = nfd->normalize(source, status);
    if (U_FAILURE(status)) return source;
    icu::UnicodeString stripped;
    for (int32_t i = 0; i < decomposed.length();) {
        const UChar32 ch = decomposed.char32At(i);
        if (u_charType(ch) != U_NON_SPACING_MARK) stripped.append(ch);
        // Steps over the whole code point: one UTF-16 unit, or two for a surrogate pair.
        i += U16_LENGTH(ch);
    }
    return stripped;
}

}  // namespace

// Names that differ only in accents are equivalent here, neither less than the other; letter case
// still counts.
bool operator<(const StudyCountry& a, const StudyCountry& b) {
    return withoutDiacritics(a.localized).compare(withoutDiacritics(b.localized)) < 0;
}

}  // namespace kestrova
