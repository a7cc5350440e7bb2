/*
 * Converts languages and plural forms to and from their text, and picks the plural form for a
 * count. Both conversions use the enumerator's value as an index into a name table, so tables and
 * enums must change together.
 */
#include "clients/Localization/Language.h"

namespace kestrova {
namespace {

// Same order as the enumerators of Language; a code out of place would give another language's
// text.
constexpr std::array<std::string_view, 11> kLanguageCodes{"fr", "en", "de", "it", "ca", "es",
                                                          "pt", "nl", "pl", "fi", "sv"};
constexpr std::array<std::string_view, 6> kPluralFormNames{"zero", "one", "two", "few", "many", "other"};

// Zero and negative counts are also "one" here, unlike in oneOrOther.
PluralForm french(std::int64_t n) { return n <= 1 ? PluralForm::one : PluralForm::other; }

PluralForm oneOrOther(std::int64_t n) { return n == 1 ? PluralForm::one : PluralForm::other; }

PluralForm polish(std::int64_t n) {
    if (n == 1) return PluralForm::one;
    const std::int64_t lastDigit = n % 10;  // keeps the sign of n, so negative counts are many
    const std::int64_t lastTwo = n % 100;
    // 22 ends in 2 and is few; 12 also ends in 2 but lies in 10 to 19, so it is many, as is 0.
    if (lastDigit >= 2 && lastDigit <= 4 && !(lastTwo >= 10 && lastTwo <= 19)) return PluralForm::few;
    return PluralForm::many;
}

}  // namespace

std::string_view rawValue(Language language) { return kLanguageCodes[static_cast<std::size_t>(language)]; }

std::optional<Language> languageFromRawValue(std::string_view code) {
    for (std::size_t i = 0; i < kLanguageCodes.size(); ++i)
        if (kLanguageCodes[i] == code) return static_cast<Language>(i);
    return std::nullopt;
}

std::string_view rawValue(PluralForm form) { return kPluralFormNames[static_cast<std::size_t>(form)]; }

std::optional<PluralForm> pluralFormFromRawValue(std::string_view text) {
    for (std::size_t i = 0; i < kPluralFormNames.size(); ++i)
        if (kPluralFormNames[i] == text) return static_cast<PluralForm>(i);
    return std::nullopt;
}

PluralForm pluralRule(Language language, std::int64_t count) {
    switch (language) {
        case Language::fr: return french(count);
        case Language::pl: return polish(count);
        default: return oneOrOther(count);
    }
}

std::string pluralSuffix(Language language, std::int64_t count) {
    return std::string(rawValue(pluralRule(language, count)));
}

}  // namespace kestrova
