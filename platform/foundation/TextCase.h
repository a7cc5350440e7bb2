#pragma once
// Case mapping and case- or accent-blind matching of text.
// `lowercased` is the ASCII mapping for identifiers, schemes and keys, where a letter outside
// ASCII must stay as it is; what a person reads and types goes through the Unicode forms below.
#include <string>
#include <string_view>

#include "platform/foundation/Locale.h"

namespace foundation {

std::string lowercased(std::string_view text);

// The full Unicode lower-case mapping, the same in every language ("ÉCOLE" -> "école",
// "ΣΟΦΊΑ" -> "σοφία", with the final sigma).
std::string unicodeLowercased(std::string_view text);
// The lower-case mapping in the locale's rules (in Turkish, "I" -> "ı" and "İ" -> "i").
std::string localizedLowercased(std::string_view text, const Locale& locale);

// The text with its diacritical marks taken off ("Évry" -> "Evry", "ø" stays: it is a letter
// of its own), in composed form.
std::string foldingDiacritics(std::string_view text);

// Whether `text` holds `other`, letter case set aside under the locale's rules; accents count
// ("Côte" holds "CÔ", not "co"). Canonically equivalent spellings of a letter match. An empty
// `other` is found in nothing.
bool localizedCaseInsensitiveContains(std::string_view text, std::string_view other,
                                      const Locale& locale = Locale::current());
// The same with accents set aside too ("Côte d’Ivoire" holds "cote"): what a search field does.
bool localizedStandardContains(std::string_view text, std::string_view other, const Locale& locale = Locale::current());
// Whether `text` begins with `prefix`, letter case set aside as localizedCaseInsensitiveContains
// does ("Événements" begins with "évén"). An empty `prefix` begins nothing.
bool localizedCaseInsensitiveHasPrefix(std::string_view text, std::string_view prefix,
                                       const Locale& locale = Locale::current());

}  // namespace foundation
