#pragma once
// User-visible texts by key, in the one language chosen at start from the user's preferences.
// String tables: "<code>.lproj/Localizable.table" in the bundle, one "key = text" per line
// (see foundation::Bundle); plural variants are keys with a suffix (".one", ".few", ".many", ".other").
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "clients/Localization/Language.h"
#include "platform/foundation/Bundle.h"

namespace kestrova {

class Localization {
public:
    using Substitutions = std::map<std::string, std::string>;

    // The first preference whose first two characters are a shipped language's code, else
    // English; its "<code>.lproj" folder in the bundle, or the bundle itself when it is missing.
    Localization(const std::vector<std::string>& preferredLanguages, const foundation::Bundle& bundle);

    const foundation::Bundle& languageBundle() const { return languageBundle_; }
    Language language() const { return language_; }

    // The text of the key (with a count, of "key.<plural suffix>"), every "{{name}}" replaced by
    // its substitution. A key missing from the table gives the key itself. Never fails.
    std::string localize(std::string_view key, std::optional<std::int64_t> count = std::nullopt,
                         const Substitutions& substitutions = {}) const;

    // A number as the texts' language writes numbers, in the user's region when it speaks that
    // language ("16 670" in Polish, "16.670" in German): every count a text shows is written so.
    std::string number(std::int64_t value) const;

    // One per process, from the environment's preferred languages and the main bundle.
    static std::shared_ptr<Localization> live();

private:
    foundation::Bundle languageBundle_;
    Language language_;
};

}  // namespace kestrova
