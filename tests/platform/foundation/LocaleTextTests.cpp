// What the pickers, searches and headers of the profile and onboarding ask of the locale data:
// regions and their names, case and accent handling, month and weekday names, person names.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/foundation/Calendar.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/PersonNameComponentsFormatter.h"
#include "platform/foundation/TextCase.h"

using namespace foundation;

namespace {

// Exact match on the whole string: a code in another letter case or with a space around it counts
// as absent.
bool has(const std::vector<std::string>& list, const std::string& value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// The regions with nothing below them. A grouping such as 150 has subregions and drops out, while
// FR has none and stays. An unknown identifier has none either, so the filter means something only
// because its input comes from isoRegions().
std::vector<std::string> leafRegions() {
    std::vector<std::string> out;
    for (const auto& region : Region::isoRegions()) {
        if (region.subRegions().empty()) out.push_back(region.identifier);
    }
    return out;
}

}  // namespace

TEST(RegionTests, IsoListsHoldCountriesAndTheGroupingsAboveThem) {
    const auto codes = Locale::isoRegionCodes();
    // A lower bound rather than an exact number, so locale data that gains or loses a few codes
    // still passes.
    EXPECT_GT(codes.size(), 240u);
    EXPECT_TRUE(has(codes, "FR") && has(codes, "CI") && has(codes, "ZW"));
    // Two characters each: the numeric groupings such as 001 appear in isoRegions() below but not
    // in this list.
    EXPECT_TRUE(std::all_of(codes.begin(), codes.end(), [](const std::string& c) { return c.size() == 2; }));

    std::vector<std::string> all;
    for (const auto& region : Region::isoRegions()) all.push_back(region.identifier);
    EXPECT_TRUE(has(all, "001") && has(all, "150") && has(all, "FR"));
    const auto europe = Region{"150"}.subRegions();
    EXPECT_FALSE(europe.empty());
    EXPECT_TRUE(Region{"FR"}.subRegions().empty());
    // An unknown identifier gives an empty list, not an error, so an empty list alone does not
    // tell a country from a mistyped code.
    EXPECT_TRUE(Region{"not a region"}.subRegions().empty());

    // The country pickers list the leaves: countries and territories, no continent.
    const auto leaves = leafRegions();
    EXPECT_TRUE(has(leaves, "FR") && has(leaves, "DE") && has(leaves, "CI"));
    EXPECT_FALSE(has(leaves, "001") || has(leaves, "150") || has(leaves, "419"));
}

TEST(RegionTests, RegionNamesInTheLocalesLanguage) {
    const Locale french("fr_FR");
    EXPECT_EQ(french.localizedStringForRegionCode("FR"), "France");
    EXPECT_EQ(french.localizedStringForRegionCode("fr"), "France") << "the letter case of a code does not matter";
    EXPECT_EQ(french.localizedStringForRegionCode("DE"), "Allemagne");
    EXPECT_EQ(Locale("en_US").localizedStringForRegionCode("de"), "Germany");
    EXPECT_EQ(Locale("en_US").localizedStringForRegionCode("419"), "Latin America");
    // Each of these gives no name at all instead of echoing the code: nothing, one letter, three
    // letters, a letter with a digit, two digits, and XY, which has the right form but names no
    // region. Three digits are a valid form, as 419 shows above.
    for (const char* bad : {"", "F", "FRA", "F1", "12", "XY"}) {
        EXPECT_FALSE(french.localizedStringForRegionCode(bad)) << bad;
    }
    // Every country a picker lists has a name to show.
    for (const auto& code : leafRegions()) EXPECT_TRUE(french.localizedStringForRegionCode(code)) << code;
}

TEST(TextCaseTests, LowerCasingIsUnicodeAndFollowsTheLocaleWhereAsked) {
    // The É is not ASCII and keeps its case, while the COLE after it becomes cole.
    EXPECT_EQ(lowercased("ÉCOLE Normale"), "École normale") << "the identifier form touches ASCII only";
    EXPECT_EQ(unicodeLowercased("ÉCOLE Normale"), "école normale");
    EXPECT_EQ(unicodeLowercased("ΟΔΟΣ"), "οδος") << "with the final sigma";
    // Each Greek letter here takes two bytes in UTF-8, so byte 6 is where the fourth begins.
    // U+03C2 is the sigma used at the end of a word; lowering each letter without its context
    // would give U+03C3.
    EXPECT_EQ(unicodeLowercased("ΟΔΟΣ").substr(6), "\u03C2");
    EXPECT_EQ(unicodeLowercased("DIYARBAKIR"), "diyarbakir");
    EXPECT_EQ(localizedLowercased("DİYARBAKIR", Locale("tr_TR")), "diyarbakır");
    EXPECT_EQ(localizedLowercased("DİYARBAKIR", Locale("en_US")), "di\u0307yarbakir");
    // Only marks that Unicode can split from their letter are dropped: É, ó and ź lose theirs, but
    // Ł and Ø are letters of their own with no decomposition and stay. Letter case is kept.
    EXPECT_EQ(foldingDiacritics("Évry-Courcouronnes, Łódź, Øresund"), "Evry-Courcouronnes, Łodz, Øresund");
}

TEST(TextCaseTests, ContainsSetsCaseAsideAndAccentsOnlyInTheStandardForm) {
    struct Case {
        const char* text;
        const char* search;
        const char* locale;
        bool caseInsensitive;  // localizedCaseInsensitiveContains
        bool standard;         // localizedStandardContains
    };
    const Case cases[] = {
        {"Côte d’Ivoire", "CÔTE", "fr_FR", true, true},
        {"Côte d’Ivoire", "cote", "fr_FR", false, true},
        {"Réunion", "re\u0301u", "fr_FR", true, true},  // a decomposed accent meets the composed one
        {"Straße", "STRASSE", "de_DE", true, true},
        {"Diyarbakır", "IR", "tr_TR", true, true},  // Turkish I is dotless
        {"Diyarbakır", "IR", "en_US", false, false},
        {"Sierra Leone", " leone", "en_US", true, true},  // nothing is trimmed
        {"France", " fr", "en_US", false, false},
        {"France", "", "en_US", false, false},
        {"", "a", "en_US", false, false},
    };
    for (const auto& c : cases) {
        // Both forms run on the same row, so a change to the shared folding shows up in each
        // column separately.
        EXPECT_EQ(localizedCaseInsensitiveContains(c.text, c.search, Locale(c.locale)), c.caseInsensitive)
            << c.text << " / " << c.search;
        EXPECT_EQ(localizedStandardContains(c.text, c.search, Locale(c.locale)), c.standard) << c.text << " / " << c.search;
    }
}

// The beginning is compared after case folding and composition, not byte by byte, so the prefix
// may have another length in bytes than the text it matches. An empty prefix begins nothing, which
// differs from the usual rule for strings.
TEST(TextCaseTests, APrefixSetsCaseAsideButNotAccents) {
    struct Case {
        const char* text;
        const char* prefix;
        bool begins;
    };
    // STRASS matches because Straße folds to strasse: the first four letters agree, and the ß
    // supplies both of the last two.
    const Case cases[] = {
        {"Événements", "événements", true},
        {"Événements", "E\u0301VÉN", true},  // a decomposed accent meets the composed one
        {"Événements", "even", false},       // accents count
        {"Straße", "STRASS", true},
        {"My jobs", "jobs", false},  // a part in the middle is no beginning
        {"My jobs", "", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(localizedCaseInsensitiveHasPrefix(c.text, c.prefix, Locale("fr_FR")), c.begins)
            << c.text << " / " << c.prefix;
    }
}

TEST(CalendarSymbolTests, MonthAndWeekdayNamesOfTheLocale) {
    // The zone is fixed to GMT, so nothing in these calendars depends on the zone of the machine
    // that runs the test.
    const auto in = [](const char* locale) {
        return Calendar(Calendar::Identifier::gregorian, TimeZone::gmt(), Locale(locale));
    };
    const auto french = in("fr_FR");
    // An ASSERT, because front(), back() and the index below would be undefined on a list that
    // came back empty or short.
    ASSERT_EQ(french.monthSymbols().size(), 12u);
    EXPECT_EQ(french.monthSymbols().front(), "janvier");
    EXPECT_EQ(french.monthSymbols().back(), "décembre");
    // The lists count from zero while months count from one, so index 6 is July. In the same way
    // index 8 is September in the English list below.
    EXPECT_EQ(french.shortStandaloneMonthSymbols()[6], "juil.");
    ASSERT_EQ(french.shortWeekdaySymbols().size(), 7u);
    EXPECT_EQ(french.shortWeekdaySymbols().front(), "dim.") << "Sunday first, as the weekday component counts";

    const auto english = in("en_US");
    EXPECT_EQ(english.shortWeekdaySymbols(), (std::vector<std::string>{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"}));
    // Sunday holds index 0, so Monday is at 1.
    EXPECT_EQ(english.weekdaySymbols()[1], "Monday");
    EXPECT_EQ(english.shortMonthSymbols()[8], "Sep");

    // Russian inflects a month inside a date and not on its own.
    const auto russian = in("ru_RU");
    EXPECT_EQ(russian.monthSymbols().front(), "января");
    EXPECT_EQ(russian.standaloneMonthSymbols().front(), "январь");

    // The override is static state that outlives this test. The check that follows is an EXPECT,
    // which carries on after a failure, so the reset at the end is reached and later tests do not
    // read German names.
    Locale::setCurrentOverride("de_DE");
    EXPECT_EQ(Calendar(Calendar::Identifier::gregorian, TimeZone::gmt()).monthSymbols()[2], "März")
        << "a calendar without a locale names months in the current one";
    Locale::setCurrentOverride(std::nullopt);
}

TEST(PersonNameFormatterTests, NamesAreWrittenInTheOrderOfTheirScriptAndLocale) {
    using Style = PersonNameComponentsFormatter::Style;
    // The fields are given by position: prefix, given name, middle name, family name, suffix,
    // nickname. The long style below writes the first five, the short style the last.
    const PersonNameComponents full{"Dr.", "Camille", "Anne", "Durand", "Jr.", "Cam"};
    struct Case {
        PersonNameComponents name;
        Style style;
        const char* locale;
        const char* expected;
    };
    // The script of the name weighs more than the locale: 山田太郎 puts the family name first and has
    // no space even under French, while Taro Yamada in Latin letters keeps the given name first
    // under Japanese. Hungarian does reverse a Latin name. The short style takes the nickname, or
    // the given name when there is none. Abbreviated gives upper-case initials, but the whole
    // family name for the Japanese one. Spaces around a part are cut, and a part of spaces alone
    // counts as missing.
    const Case cases[] = {
        {{.givenName = "Camille", .familyName = "Durand"}, Style::defaultStyle, "fr_FR", "Camille Durand"},
        {full, Style::defaultStyle, "en_US", "Camille Durand"},
        {full, Style::medium, "en_US", "Camille Durand"},
        {full, Style::longStyle, "en_US", "Dr. Camille Anne Durand Jr."},
        {full, Style::shortStyle, "en_US", "Cam"},
        {{.givenName = "Camille", .familyName = "Durand"}, Style::shortStyle, "en_US", "Camille"},
        {{.givenName = "élodie", .familyName = "Ørsted"}, Style::abbreviated, "fr_FR", "ÉØ"},
        {{.givenName = "Camille"}, Style::defaultStyle, "fr_FR", "Camille"},
        {{.givenName = "  ", .familyName = "Durand"}, Style::defaultStyle, "fr_FR", "Durand"},
        {{.givenName = " Camille ", .familyName = "Durand"}, Style::defaultStyle, "fr_FR", "Camille Durand"},
        {{}, Style::defaultStyle, "fr_FR", ""},
        {{.givenName = "太郎", .familyName = "山田"}, Style::defaultStyle, "fr_FR", "山田太郎"},
        {{.givenName = "太郎", .familyName = "山田"}, Style::abbreviated, "ja_JP", "山田"},
        {{.givenName = "Taro", .familyName = "Yamada"}, Style::defaultStyle, "ja_JP", "Taro Yamada"},
        {{.givenName = "Ferenc", .familyName = "Molnár"}, Style::defaultStyle, "hu_HU", "Molnár Ferenc"},
    };
    for (const auto& c : cases) {
        // A new formatter for each row, so no style or locale carries over from the row before.
        PersonNameComponentsFormatter formatter;
        formatter.style = c.style;
        formatter.locale = Locale(c.locale);
        EXPECT_EQ(formatter.string(c.name), c.expected) << c.expected;
    }
}
