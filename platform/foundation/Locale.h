#pragma once
// A locale by identifier ("fr_FR", "en-US", "en_US_POSIX"); the data behind it comes from ICU.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace foundation {

class Locale {
public:
    // The identifier as given, less any encoding or modifier suffix ("fr_FR.UTF-8@euro" is "fr_FR").
    explicit Locale(std::string_view identifier);

    // The user's locale, from LC_ALL, then LANG ("C", "POSIX" and an empty value count as
    // absent), in the language of the main bundle's preferred localization when the bundle has
    // one: LANGUAGE=fr_FR with LANG=en_GB.UTF-8 is fr_GB. Without LC_ALL and LANG the region is
    // that of the preferred language which chose the localization (fr-FR gives fr_FR); without
    // anything the locale is en_US.
    static Locale current();
    // The same as current(): read at each call, so it follows the environment.
    static Locale autoupdatingCurrent() { return current(); }
    // The user's languages, most preferred first, as BCP 47 tags ("fr-FR", "en"): the entries of
    // LANGUAGE (colon-separated), then LC_ALL, then LANG, without repeats; ["en"] when none is set.
    static std::vector<std::string> preferredLanguages();
    // Replace what the environment says, for tests; nullopt goes back to the environment.
    static void setCurrentOverride(std::optional<std::string> identifier);
    static void setPreferredLanguagesOverride(std::optional<std::vector<std::string>> languages);

    // Two-letter ISO 639 codes known to ICU, in its order.
    static std::vector<std::string> isoLanguageCodes();
    // Two-letter ISO 3166 region codes in use ("AD", "AE", ... "ZW"), in ICU's order.
    static std::vector<std::string> isoRegionCodes();

    const std::string& identifier() const { return identifier_; }
    std::optional<std::string> languageCode() const;
    std::optional<std::string> regionCode() const;
    // The name of a language in this locale's language ("fr" in an English locale is "French");
    // nullopt when there is no name for the code.
    std::optional<std::string> localizedStringForLanguageCode(std::string_view code) const;
    // The name of a region in this locale's language ("fr" or "FR" in a French locale is
    // "France", "419" is "Amérique latine"); nullopt when there is no name for the code.
    std::optional<std::string> localizedStringForRegionCode(std::string_view code) const;

    bool operator==(const Locale&) const = default;

private:
    std::string identifier_;
};

// The one rule by which a language is chosen among those that something speaks: the first of the
// user's preferences (most preferred first) whose first two characters, or the whole identifier
// when it is shorter, are a code that `speaks` accepts ("fil" reads as "fi", "de-CH" as "de",
// "FR" as "FR"); that code, or nothing when no preference names one. The app's texts, the
// system's own words, a bundle's string tables and with them the locale of dates and numbers all
// choose by it, so that they always speak the same language.
std::optional<std::string> firstPreferredLanguage(const std::vector<std::string>& preferredLanguages,
                                                  const std::function<bool(std::string_view code)>& speaks);

// A region of the ISO lists: a country or territory by its two-letter code, or a grouping of
// them (the world, a continent, a sub-continent) by its three-digit UN M49 code.
struct Region {
    std::string identifier;

    // Every such region: the countries and territories and the groupings that hold them.
    static std::vector<Region> isoRegions();
    // The regions directly inside this one; none for a country or territory.
    std::vector<Region> subRegions() const;

    bool operator==(const Region&) const = default;
};

}  // namespace foundation
