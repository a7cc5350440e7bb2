/*
 * Works out the user's locale and languages from overrides, environment variables and the main
 * bundle's localization, and asks ICU for codes, names and regions. current() takes its language
 * from the bundle where it can and its region from the environment, falling back on
 * preferredLanguages() for the region. The environment is read afresh on each call, and the two
 * overrides share one mutex.
 */
#include "platform/foundation/Locale.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <cstdlib>
#include <mutex>

#include <unicode/region.h>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/IcuSupport.h"

namespace foundation {

namespace {

// Guards both overrides below; hold it for every read or write of either.
std::mutex localeOverrideMutex;
std::optional<std::string> localeOverride;
std::optional<std::vector<std::string>> languagesOverride;

// "fr_FR.UTF-8@euro" -> "fr_FR"; "C" and "POSIX" say nothing about the user.
std::optional<std::string> localeFromEnvironmentValue(std::string_view value) {
    // Without a "." or "@" the search gives npos, and substr then keeps the whole value.
    value = value.substr(0, value.find_first_of(".@"));
    if (value.empty() || value == "C" || value == "POSIX") return std::nullopt;
    return std::string(value);
}

std::optional<std::string> environment(const char* name) {
    const char* value = std::getenv(name);
    // A variable that is set but empty counts as absent. The text is copied because a later change
    // to the environment may invalidate the pointer.
    if (!value || !*value) return std::nullopt;
    return std::string(value);
}

std::string toLanguageTag(std::string identifier) {
    std::replace(identifier.begin(), identifier.end(), '_', '-');
    return identifier;
}

}  // namespace

std::optional<std::string> firstPreferredLanguage(const std::vector<std::string>& preferredLanguages,
                                                  const std::function<bool(std::string_view code)>& speaks) {
    for (const auto& identifier : preferredLanguages) {
        const std::string_view code = std::string_view(identifier).substr(0, 2);
        // The code is a view into the caller's list, so it is copied before it is returned.
        if (!code.empty() && speaks(code)) return std::string(code);
    }
    return std::nullopt;
}

// Separators stay as given, so "en-US" and "en_US" compare unequal although ICU reads them alike.
Locale::Locale(std::string_view identifier) : identifier_(identifier.substr(0, identifier.find_first_of(".@"))) {}

Locale Locale::current() {
    {
        // The lock ends with this block. The mutex is not recursive, and preferredLanguages(),
        // called further down, takes it again.
        std::lock_guard lock(localeOverrideMutex);
        if (localeOverride) return Locale(*localeOverride);
    }
    std::optional<Locale> fromEnvironment;
    // A value that says nothing is passed over: LC_ALL=C with LANG=fr_FR.UTF-8 gives fr_FR.
    for (const char* name : {"LC_ALL", "LANG"}) {
        if (auto value = environment(name))
            if (auto id = localeFromEnvironmentValue(*value)) {
                fromEnvironment = Locale(*id);
                break;
            }
    }
    // Dates, numbers and lists are written in the language the program's own texts are shown
    // in, which LANGUAGE may choose apart from LANG; the region stays the environment's.
    const auto language = Bundle::main().preferredLocalization();
    if (!language) return fromEnvironment.value_or(Locale("en_US"));
    if (fromEnvironment) {
        // With the same language the environment's identifier is returned whole, keeping any
        // script or variant; otherwise only the region is carried over.
        if (fromEnvironment->languageCode() == language) return *fromEnvironment;
        const auto region = fromEnvironment->regionCode();
        return Locale(region ? *language + "_" + *region : *language);
    }
    // Without a region from the environment, the one the user gave with that language.
    if (!environment("LANGUAGE")) return Locale("en_US");
    for (const auto& tag : preferredLanguages()) {
        // The preference that chose it, read as the choice reads it ("fil-PH" chose "fi").
        if (std::string_view(tag).substr(0, 2) != *language) continue;
        const Locale preferred(tag);
        const auto region = preferred.regionCode();
        // For "fil-PH" with the localization "fi" this gives "fi_PH".
        return Locale(region ? *language + "_" + *region : *language);
    }
    return Locale("en_US");
}

std::vector<std::string> Locale::preferredLanguages() {
    {
        std::lock_guard lock(localeOverrideMutex);
        // An override is returned exactly as set, even an empty list, without tag conversion or
        // the "en" fallback.
        if (languagesOverride) return *languagesOverride;
    }
    std::vector<std::string> out;
    auto add = [&](std::string_view value) {
        if (auto id = localeFromEnvironmentValue(value)) {
            auto tag = toLanguageTag(*id);
            // Compared after conversion, so LANGUAGE=fr_FR:en with LANG=fr_FR.UTF-8 gives "fr-FR",
            // "en". The first occurrence keeps its place.
            if (std::find(out.begin(), out.end(), tag) == out.end()) out.push_back(std::move(tag));
        }
    };
    if (auto language = environment("LANGUAGE")) {
        std::string_view rest = *language;
        // "fr_FR::en" is offered as "fr_FR", "" and "en", and add drops the empty entry. A
        // trailing colon leaves rest empty and ends the loop.
        while (!rest.empty()) {
            const auto colon = rest.find(':');
            add(rest.substr(0, colon));
            if (colon == std::string_view::npos) break;
            rest.remove_prefix(colon + 1);
        }
    }
    // Unlike in current(), both variables contribute here, not just the first usable one.
    for (const char* name : {"LC_ALL", "LANG"})
        if (auto value = environment(name)) add(*value);
    if (out.empty()) out.push_back("en");
    return out;
}

void Locale::setCurrentOverride(std::optional<std::string> identifier) {
    std::lock_guard lock(localeOverrideMutex);
    localeOverride = std::move(identifier);
}

void Locale::setPreferredLanguagesOverride(std::optional<std::vector<std::string>> languages) {
    std::lock_guard lock(localeOverrideMutex);
    languagesOverride = std::move(languages);
}

std::vector<std::string> Locale::isoLanguageCodes() {
    std::vector<std::string> out;
    // ICU's list ends with a null pointer and also holds three-letter codes, which are left out.
    for (const char* const* code = icu::Locale::getISOLanguages(); *code; ++code)
        if (std::char_traits<char>::length(*code) == 2) out.emplace_back(*code);
    return out;
}

std::vector<std::string> Locale::isoRegionCodes() {
    std::vector<std::string> out;
    for (const char* const* code = icu::Locale::getISOCountries(); *code; ++code) out.emplace_back(*code);
    return out;
}

std::optional<std::string> Locale::languageCode() const {
    // ICU normalizes case while parsing, so "FR_fr" has the language "fr" and the region "FR". It
    // reports a missing part as an empty string, turned into nullopt here.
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
    // ICU wants a zero-terminated string, which a string_view does not promise.
    const std::string codeText(code);
    const icu::Locale language(codeText.c_str());
    if (std::string(language.getLanguage()).empty()) return std::nullopt;
    icu::UnicodeString name;
    language.getDisplayLanguage(icu_support::toIcu(*this), name);
    // The check that follows compares with ICU's parsed code, not the caller's, because "XX" would
    // be echoed as "xx".
    const std::string text = icu_support::toUTF8(name);
    // ICU echoes the code back when it has no name for it.
    if (text.empty() || text == language.getLanguage()) return std::nullopt;
    return text;
}

namespace {

// The code as ICU spells a region: letters in upper case, digits as they are; nullopt for
// anything that cannot be a region code (which ICU would read as some other subtag of a locale).
std::optional<std::string> regionSubtag(std::string_view code) {
    // Plain ASCII ranges keep the answer independent of the C locale, which isalpha would consult.
    const bool letters = code.size() == 2 && std::all_of(code.begin(), code.end(), [](char c) {
                             return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
                         });
    const bool digits = code.size() == 3 && std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!letters && !digits) return std::nullopt;
    std::string out(code);
    for (auto& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

std::optional<std::string> Locale::localizedStringForRegionCode(std::string_view code) const {
    const auto subtag = regionSubtag(code);
    if (!subtag) return std::nullopt;
    // "und" stands for an undetermined language, so only the region part carries meaning.
    const icu::Locale region("und", subtag->c_str());
    icu::UnicodeString name;
    region.getDisplayCountry(icu_support::toIcu(*this), name);
    const std::string text = icu_support::toUTF8(name);
    // ICU echoes the code back when it has no name for it.
    if (text.empty() || text == *subtag) return std::nullopt;
    return text;
}

std::vector<Region> Region::isoRegions() {
    std::vector<Region> out;
    for (auto type : {URGN_WORLD, URGN_CONTINENT, URGN_SUBCONTINENT, URGN_TERRITORY}) {
        // Reset for each type, because ICU calls do nothing when handed a status that already
        // holds a failure.
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::StringEnumeration> regions(icu::Region::getAvailable(type, status));
        if (U_FAILURE(status) || !regions) continue;
        while (const char* id = regions->next(nullptr, status)) {
            if (U_FAILURE(status)) break;
            // Region copies the text, as ICU's pointer is good only until the next call on the
            // enumeration.
            out.push_back({id});
        }
    }
    return out;
}

std::vector<Region> Region::subRegions() const {
    UErrorCode status = U_ZERO_ERROR;
    // ICU owns this object, so it must not be deleted, whereas the enumeration from
    // getContainedRegions belongs to the caller. An unknown identifier sets a failure status and
    // yields an empty list.
    const icu::Region* region = icu::Region::getInstance(identifier.c_str(), status);
    if (U_FAILURE(status) || !region) return {};
    std::unique_ptr<icu::StringEnumeration> contained(region->getContainedRegions(status));
    std::vector<Region> out;
    if (U_FAILURE(status) || !contained) return out;
    while (const char* id = contained->next(nullptr, status)) {
        if (U_FAILURE(status)) break;
        out.push_back({id});
    }
    return out;
}

}  // namespace foundation
