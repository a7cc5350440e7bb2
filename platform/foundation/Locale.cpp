#include "platform/foundation/Locale.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>

#include "platform/foundation/IcuSupport.h"

namespace foundation {

namespace {

std::mutex overrideMutex;
std::optional<std::string> currentOverride;
std::optional<std::vector<std::string>> languagesOverride;

// "fr_FR.UTF-8@euro" -> "fr_FR"; "C" and "POSIX" say nothing about the user.
std::optional<std::string> localeFromEnvironmentValue(std::string_view value) {
    value = value.substr(0, value.find_first_of(".@"));
    if (value.empty() || value == "C" || value == "POSIX") return std::nullopt;
    return std::string(value);
}

std::optional<std::string> environment(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !*value) return std::nullopt;
    return std::string(value);
}

std::string toLanguageTag(std::string identifier) {
    std::replace(identifier.begin(), identifier.end(), '_', '-');
    return identifier;
}

}  // namespace

Locale::Locale(std::string_view identifier) : identifier_(identifier.substr(0, identifier.find_first_of(".@"))) {}

Locale Locale::current() {
    {
        std::lock_guard lock(overrideMutex);
        if (currentOverride) return Locale(*currentOverride);
    }
    for (const char* name : {"LC_ALL", "LANG"}) {
        if (auto value = environment(name))
            if (auto id = localeFromEnvironmentValue(*value)) return Locale(*id);
    }
    return Locale("en_US");
}

std::vector<std::string> Locale::preferredLanguages() {
    {
        std::lock_guard lock(overrideMutex);
        if (languagesOverride) return *languagesOverride;
    }
    std::vector<std::string> out;
    auto add = [&](std::string_view value) {
        if (auto id = localeFromEnvironmentValue(value)) {
            auto tag = toLanguageTag(*id);
            if (std::find(out.begin(), out.end(), tag) == out.end()) out.push_back(std::move(tag));
        }
    };
    if (auto language = environment("LANGUAGE")) {
        std::string_view rest = *language;
        while (!rest.empty()) {
            const auto colon = rest.find(':');
            add(rest.substr(0, colon));
            if (colon == std::string_view::npos) break;
            rest.remove_prefix(colon + 1);
        }
    }
    for (const char* name : {"LC_ALL", "LANG"})
        if (auto value = environment(name)) add(*value);
    if (out.empty()) out.push_back("en");
    return out;
}

void Locale::setCurrentOverride(std::optional<std::string> identifier) {
    std::lock_guard lock(overrideMutex);
    currentOverride = std::move(identifier);
}

void Locale::setPreferredLanguagesOverride(std::optional<std::vector<std::string>> languages) {
    std::lock_guard lock(overrideMutex);
    languagesOverride = std::move(languages);
}

std::vector<std::string> Locale::isoLanguageCodes() {
    std::vector<std::string> out;
    for (const char* const* code = icu::Locale::getISOLanguages(); *code; ++code)
        if (std::char_traits<char>::length(*code) == 2) out.emplace_back(*code);
    return out;
}

std::optional<std::string> Locale::languageCode() const {
    const std::string language = icu_support::toIcu(*this).getLanguage();
    if (language.empty()) return std::nullopt;
    return language;
}

std::optional<std::string> Locale::regionCode() const {
    const std::string region = icu_support::toIcu(*this).getCountry();
    if (region.empty()) return std::nullopt;
    return region;
}

std::optional<std::string> Locale::localizedStringForLanguageCode(std::string_view code) const {
    if (code.empty()) return std::nullopt;
    const std::string codeText(code);
    const icu::Locale language(codeText.c_str());
    if (std::string(language.getLanguage()).empty()) return std::nullopt;
    icu::UnicodeString name;
    language.getDisplayLanguage(icu_support::toIcu(*this), name);
    const std::string text = icu_support::toUTF8(name);
    // ICU echoes the code back when it has no name for it.
    if (text.empty() || text == language.getLanguage()) return std::nullopt;
    return text;
}

}  // namespace foundation
