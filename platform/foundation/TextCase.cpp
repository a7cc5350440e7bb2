#include "platform/foundation/TextCase.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>

#include <cctype>

#include "platform/foundation/IcuSupport.h"

namespace foundation {

using icu_support::toIcu;
using icu_support::toUnicode;
using icu_support::toUTF8;

std::string lowercased(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string unicodeLowercased(std::string_view text) {
    auto unicode = toUnicode(text);
    unicode.toLower(icu::Locale::getRoot());
    return toUTF8(unicode);
}

std::string localizedLowercased(std::string_view text, const Locale& locale) {
    auto unicode = toUnicode(text);
    unicode.toLower(toIcu(locale));
    return toUTF8(unicode);
}

namespace {

icu::UnicodeString normalized(const icu::UnicodeString& text, bool decomposed) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* normalizer =
        decomposed ? icu::Normalizer2::getNFDInstance(status) : icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status)) return text;
    auto out = normalizer->normalize(text, status);
    return U_FAILURE(status) ? text : out;
}

icu::UnicodeString withoutMarks(const icu::UnicodeString& text) {
    const auto decomposed = normalized(text, true);
    icu::UnicodeString kept;
    for (int32_t i = 0; i < decomposed.length();) {
        const UChar32 c = decomposed.char32At(i);
        if (u_charType(c) != U_NON_SPACING_MARK) kept.append(c);
        i += U16_LENGTH(c);
    }
    return normalized(kept, false);
}

// The form both sides of a comparison are brought to: lower case in the locale's rules, then
// case-folded (so "ß" meets "SS"), accents off when asked, composed.
icu::UnicodeString comparable(std::string_view text, const Locale& locale, bool ignoringDiacritics) {
    auto unicode = toUnicode(text);
    const auto icuLocale = toIcu(locale);
    unicode.toLower(icuLocale);
    // Turkish and Azeri keep their dotless i apart from i, which the default folding would undo:
    // their lower case is compared as it is.
    const std::string language = icuLocale.getLanguage();
    if (language != "tr" && language != "az") unicode.foldCase(U_FOLD_CASE_DEFAULT);
    return ignoringDiacritics ? withoutMarks(unicode) : normalized(unicode, false);
}

bool contains(std::string_view text, std::string_view other, const Locale& locale, bool ignoringDiacritics) {
    if (other.empty()) return false;
    const auto haystack = comparable(text, locale, ignoringDiacritics);
    const auto needle = comparable(other, locale, ignoringDiacritics);
    return haystack.indexOf(needle) >= 0;
}

}  // namespace

std::string foldingDiacritics(std::string_view text) { return toUTF8(withoutMarks(toUnicode(text))); }

bool localizedCaseInsensitiveContains(std::string_view text, std::string_view other, const Locale& locale) {
    return contains(text, other, locale, false);
}

bool localizedStandardContains(std::string_view text, std::string_view other, const Locale& locale) {
    return contains(text, other, locale, true);
}

bool localizedCaseInsensitiveHasPrefix(std::string_view text, std::string_view prefix, const Locale& locale) {
    if (prefix.empty()) return false;
    return comparable(text, locale, false).startsWith(comparable(prefix, locale, false));
}

}  // namespace foundation
