/*
 * Chooses one shipped language, opens its string table, and produces texts and numbers in that
 * language. The language and its bundle are fixed at construction; localize then builds the full
 * key, looks it up and fills in the placeholders.
 */
#include "clients/Localization/Localization.h"

#include "platform/foundation/Locale.h"
#include "platform/foundation/NumberFormatter.h"

namespace kestrova {
namespace {

// By the platform's one rule, which the system's own words and the locale of dates follow too.
Language chooseLanguage(const std::vector<std::string>& preferredLanguages) {
    const auto code = foundation::firstPreferredLanguage(
        preferredLanguages, [](std::string_view candidate) { return languageFromRawValue(candidate).has_value(); });
    // The dereference relies on the helper returning only a code that the predicate accepted.
    return code ? *languageFromRawValue(*code) : Language::en;
}

foundation::Bundle openLanguageBundle(Language language, const foundation::Bundle& bundle) {
    if (auto path = bundle.pathForResource(rawValue(language), "lproj")) {
        if (auto opened = foundation::Bundle::atPath(*path)) return *opened;
    }
    return bundle;
}

void replaceAll(std::string& text, const std::string& placeholder, const std::string& value) {
    // The search resumes after the inserted value, so a value containing its own placeholder
    // cannot loop forever.
    for (std::size_t at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + value.size())) {
        text.replace(at, placeholder.size(), value);
    }
}

}  // namespace

// The language is chosen twice because languageBundle_ is declared, and so initialised, before
// language_.
Localization::Localization(const std::vector<std::string>& preferredLanguages, const foundation::Bundle& bundle)
    : languageBundle_(openLanguageBundle(chooseLanguage(preferredLanguages), bundle)),
      language_(chooseLanguage(preferredLanguages)) {}

std::string Localization::localize(std::string_view key, std::optional<std::int64_t> count,
                                   const Substitutions& substitutions) const {
    std::string fullKey(key);
    // In French, "days" with a count of 0 becomes "days.one".
    if (count) {
        fullKey += '.';
        fullKey += pluralSuffix(language_, *count);
    }
    std::string text = languageBundle_.localizedString(fullKey);
    // Replacements run in name order, so a value that contains a later name's placeholder has it
    // replaced too.
    for (const auto& [name, value] : substitutions) replaceAll(text, "{{" + name + "}}", value);
    return text;
}

std::string Localization::number(std::int64_t value) const {
    const auto current = foundation::Locale::current();
    const std::string code(rawValue(language_));
    if (current.languageCode() == code) return foundation::NumberFormatter::localizedString(value, current);
    // French texts for a user whose region is CH give "fr_CH".
    const auto region = current.regionCode();
    return foundation::NumberFormatter::localizedString(value, foundation::Locale(region ? code + "_" + *region : code));
}

std::shared_ptr<Localization> Localization::live() {
    static const std::shared_ptr<Localization> shared =
        std::make_shared<Localization>(foundation::Locale::preferredLanguages(), foundation::Bundle::main());
    return shared;
}

}  // namespace kestrova
