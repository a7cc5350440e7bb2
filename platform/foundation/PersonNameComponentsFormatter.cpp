/*
 * Turns the separate pieces of a name into one display string. Each piece is first trimmed, and a
 * blank one is treated as missing, so the later steps need only ask whether a piece is there. The
 * script of the given, middle and family names, together with the locale's language, then settles
 * the order and the separator, and the style picks which pieces are joined. ICU supplies the
 * script lookup, character boundaries and upper-casing. No state is kept between calls beyond the
 * formatter's own style and locale.
 */
#include "platform/foundation/PersonNameComponentsFormatter.h"

#include <unicode/brkiter.h>
#include <unicode/uscript.h>

#include <memory>
#include <vector>

#include "platform/foundation/IcuSupport.h"

namespace foundation {

namespace {

// Trims spaces, tabs and newlines from both ends: " Ann " has its first kept character at 1 and
// its last at 3, so 3 characters are copied. Blank text comes back as nullopt, never as an empty
// string, which initial() relies on.
std::optional<std::string> present(const std::optional<std::string>& piece) {
    if (!piece) return std::nullopt;
    const auto first = piece->find_first_not_of(" \t\n");
    if (first == std::string::npos) return std::nullopt;
    return piece->substr(first, piece->find_last_not_of(" \t\n") - first + 1);
}

// Whether every letter of the text is written in Han, Hiragana, Katakana or Hangul.
bool isEastAsian(const std::string& text) {
    const auto unicode = icu_support::toUnicode(text);
    bool any = false;
    for (int32_t i = 0; i < unicode.length();) {
        const UChar32 c = unicode.char32At(i);
        // Characters outside the basic plane, such as rarer Han ones, take two UTF-16 units, so
        // the step follows the character's length.
        i += U16_LENGTH(c);
        UErrorCode status = U_ZERO_ERROR;
        const UScriptCode script = uscript_getScript(c, &status);
        // Spaces, digits and punctuation belong to no single script and must not decide the
        // answer.
        if (U_FAILURE(status) || script == USCRIPT_COMMON || script == USCRIPT_INHERITED) continue;
        if (script != USCRIPT_HAN && script != USCRIPT_HIRAGANA && script != USCRIPT_KATAKANA &&
            script != USCRIPT_HANGUL) {
            return false;
        }
        any = true;
    }
    // Text without a single letter, such as "123", does not count as East Asian.
    return any;
}

// The first user-perceived character, in upper case.
std::string initial(const std::string& piece, const icu::Locale& locale) {
    // The piece must not be empty, since its first character is read unconditionally; callers pass
    // only what present() returned.
    auto unicode = icu_support::toUnicode(piece);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> characters(icu::BreakIterator::createCharacterInstance(locale, status));
    // The first code point is the fallback when no break iterator can be had. The iterator
    // otherwise extends it over combining marks, so "e" followed by a combining accent stays
    // whole.
    int32_t end = U16_LENGTH(unicode.char32At(0));
    if (U_SUCCESS(status) && characters) {
        characters->setText(unicode);
        characters->first();
        const int32_t next = characters->next();
        if (next != icu::BreakIterator::DONE) end = next;
    }
    icu::UnicodeString first(unicode, 0, end);
    // Casing follows the locale: "i" becomes "İ" in Turkish. The result can also be longer than
    // its source, as "ß" becomes "SS".
    first.toUpper(locale);
    return icu_support::toUTF8(first);
}

// The separator goes in only once something has been written, so a missing piece leaves no
// doubled, leading or trailing separator.
std::string joined(const std::vector<std::optional<std::string>>& pieces, const std::string& separator) {
    std::string out;
    for (const auto& piece : pieces) {
        if (!piece) continue;
        if (!out.empty()) out += separator;
        out += *piece;
    }
    return out;
}

}  // namespace

std::string PersonNameComponentsFormatter::string(const PersonNameComponents& components) const {
    const auto prefix = present(components.namePrefix);
    const auto given = present(components.givenName);
    const auto middle = present(components.middleName);
    const auto family = present(components.familyName);
    const auto suffix = present(components.nameSuffix);
    const auto nickname = present(components.nickname);
    const Locale chosen = locale.value_or(Locale::current());
    const auto icuLocale = icu_support::toIcu(chosen);

    // Prefix, suffix and nickname stay out of the script test, so a "Dr." in front of a Han name
    // does not turn it into a Western one.
    const std::string core = joined({given, middle, family}, "");
    const bool eastAsian = !core.empty() && isEastAsian(core);
    const std::string language = icuLocale.getLanguage();
    // The script outranks the locale: a Han name puts the family first even in an English locale.
    // Hungarian and Vietnamese change the order only and keep the space.
    const bool familyFirst = eastAsian || language == "hu" || language == "vi";
    const std::string separator = eastAsian ? "" : " ";

    switch (style) {
        case Style::shortStyle:
            if (nickname) return *nickname;
            if (given) return *given;
            return family.value_or("");
        case Style::abbreviated: {
            std::optional<std::string> a = given ? std::optional(initial(*given, icuLocale)) : std::nullopt;
            std::optional<std::string> b = family ? std::optional(initial(*family, icuLocale)) : std::nullopt;
            // Names in East Asian characters are not shortened to initials: the family name stands for them.
            if (eastAsian) return family.value_or(given.value_or(""));
            return familyFirst ? joined({b, a}, "") : joined({a, b}, "");
        }
        case Style::longStyle: {
            const std::string name =
                familyFirst ? joined({family, middle, given}, separator) : joined({given, middle, family}, separator);
            // The title and suffix keep their spaces even around an East Asian name. An empty name
            // becomes nullopt so that "Dr." and "Jr." are not joined by two spaces. The nickname
            // steps in only when prefix and suffix are missing too.
            const std::string whole = joined({prefix, name.empty() ? std::nullopt : std::optional(name), suffix}, " ");
            return whole.empty() ? nickname.value_or("") : whole;
        }
        case Style::defaultStyle:
        case Style::medium: {
            const std::string name = familyFirst ? joined({family, given}, separator) : joined({given, family}, separator);
            return name.empty() ? nickname.value_or("") : name;
        }
    }
    // Reached only if style holds a value outside the enumeration.
    return {};
}

// The temporary formatter leaves its locale unset, so the current one applies.
std::string PersonNameComponentsFormatter::localizedString(const PersonNameComponents& components, Style style) {
    PersonNameComponentsFormatter formatter;
    formatter.style = style;
    return formatter.string(components);
}

}  // namespace foundation
