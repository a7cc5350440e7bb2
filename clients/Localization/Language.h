#pragma once
// The languages the program ships, with their plural rules.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kestrova {

enum class Language { fr, en, de, it, ca, es, pt, nl, pl, fi, sv };

enum class PluralForm { zero, one, two, few, many, other };

inline constexpr std::array<Language, 11> kAllLanguages{Language::fr, Language::en, Language::de, Language::it,
                                                        Language::ca, Language::es, Language::pt, Language::nl,
                                                        Language::pl, Language::fi, Language::sv};

// The two-letter code ("fr").
std::string_view rawValue(Language language);
// Exact, case-sensitive match of one of the eleven codes.
std::optional<Language> languageFromRawValue(std::string_view code);

std::string_view rawValue(PluralForm form);
std::optional<PluralForm> pluralFormFromRawValue(std::string_view text);

// The language's plural rule: French (n <= 1 is one), Polish (one, few, many), or one-or-other.
PluralForm pluralRule(Language language, std::int64_t count);
// The raw value of the form the rule gives for the count: "one", "few", "many" or "other".
std::string pluralSuffix(Language language, std::int64_t count);

}  // namespace kestrova
