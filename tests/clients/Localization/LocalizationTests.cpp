/*
 * Checks how a language is chosen from a preference list, which plural form a count takes, and how
 * a text is looked up and filled in. Most tests build a Localization over a small fixture bundle,
 * so that their expected texts do not depend on the shipped ones. The last two read the shipped
 * tables line by line as plain files. Tests that override the preferred languages set shared state
 * and reset it before they end.
 */
#include "clients/Localization/Localization.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <set>

#include "platform/foundation/Locale.h"
#include "platform/ui/SystemTexts.h"

namespace {
using kestrova::Language;
using kestrova::Localization;
using kestrova::PluralForm;
namespace fs = std::filesystem;

const fs::path kStrings = fs::path(KESTROVA_TEST_DATA_DIR) / "Fixtures" / "Strings.bundle";

foundation::Bundle strings() { return *foundation::Bundle::atPath(kStrings); }

// Only the first two characters count, compared exactly, and the first preference that gives a
// known language wins. "zh-Hans-CN" gives "zh", which is unknown, so "pt-BR" decides; "fil" gives
// "fi" and reads as Finnish; "FR" does not match "fr"; "f" is too short and is passed over. With
// no match left, or an empty list, the answer is English.
TEST(Language, ChoiceReadsTheFirstTwoCharactersOfEachPreference) {
    const std::vector<std::pair<std::vector<std::string>, Language>> cases = {
        {{"de-CH", "fr-FR"}, Language::de}, {{"zh-Hans-CN", "pt-BR"}, Language::pt}, {{"ja"}, Language::en},
        {{"fil"}, Language::fi},            {{"FR"}, Language::en},                   {{}, Language::en},
        {{"f", "sv_SE"}, Language::sv},     {{"pl"}, Language::pl},
    };
    for (const auto& [preferences, expected] : cases)
        EXPECT_EQ(Localization(preferences, strings()).language(), expected) << ::testing::PrintToString(preferences);
}

// The system's own words (a bar's Back, a sheet's Cancel) speak the language the app's texts do,
// whatever the preferences: each of the eleven alone, and lists that only the full rule reads right.
TEST(Language, TheSystemSpeaksTheLanguageTheAppChooses) {
    std::vector<std::vector<std::string>> preferences = {
        {"de-CH", "fr-FR"}, {"zh-Hans-CN", "pt-BR"}, {"ja"}, {"fil"}, {"FR", "sv_SE"}, {}, {"f", "pl"}, {"en-GB", "fr"},
    };
    // The added region belongs to no real locale, so only the language part can decide.
    for (const auto language : kestrova::kAllLanguages)
        preferences.push_back({std::string(kestrova::rawValue(language)) + "-XX"});
    for (const auto& preferred : preferences) {
        // The system reads its language from this override, while Localization is given the same
        // list directly; the two must reach the same answer.
        foundation::Locale::setPreferredLanguagesOverride(preferred);
        EXPECT_EQ(ui::systemLanguage(), kestrova::rawValue(Localization(preferred, strings()).language()))
            << ::testing::PrintToString(preferred);
    }
    foundation::Locale::setPreferredLanguagesOverride(std::nullopt);
}

// French takes "one" for every count below 2, negative ones included, while English takes it for
// exactly 1. In Polish the last digits decide: 22 and 1004 end in 2 to 4 and take "few", but 12,
// 112 and 1014 end in 12 to 14 and take "many". Polish 21 is "many" as well, since "one" is for 1
// alone, and so is -2.
TEST(Language, PluralRules) {
    struct Case {
        Language language;
        std::int64_t count;
        const char* suffix;
    };
    const std::vector<Case> cases = {
        {Language::fr, 0, "one"},    {Language::fr, 1, "one"},    {Language::fr, -5, "one"},  {Language::fr, 2, "other"},
        {Language::en, 0, "other"},  {Language::en, 1, "one"},    {Language::en, -1, "other"}, {Language::sv, 2, "other"},
        {Language::pl, 1, "one"},    {Language::pl, 2, "few"},    {Language::pl, 4, "few"},   {Language::pl, 5, "many"},
        {Language::pl, 12, "many"},  {Language::pl, 22, "few"},   {Language::pl, 112, "many"}, {Language::pl, 0, "many"},
        {Language::pl, 21, "many"},  {Language::pl, -2, "many"},  {Language::pl, 1004, "few"},  {Language::pl, 1014, "many"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kestrova::pluralSuffix(c.language, c.count), c.suffix)
            << kestrova::rawValue(c.language) << " " << c.count;
}

TEST(Language, RawValuesMatchExactly) {
    EXPECT_EQ(kestrova::languageFromRawValue("fi"), Language::fi);
    EXPECT_EQ(kestrova::languageFromRawValue("Fi"), std::nullopt);
    // Unlike the choice from preferences, this lookup does not cut the text to two characters, so
    // "fil" is no language here.
    EXPECT_EQ(kestrova::languageFromRawValue("fil"), std::nullopt);
    for (auto language : kestrova::kAllLanguages)
        EXPECT_EQ(kestrova::languageFromRawValue(kestrova::rawValue(language)), language);
    EXPECT_EQ(kestrova::pluralFormFromRawValue("few"), PluralForm::few);
    EXPECT_EQ(kestrova::pluralFormFromRawValue("Few"), std::nullopt);
    EXPECT_EQ(kestrova::rawValue(PluralForm::zero), "zero");
}

TEST(Localization, PluralKeysTakeTheLanguagesSuffix) {
    const Localization french({"fr-FR"}, strings());
    const Localization english({"en"}, strings());
    const Localization polish({"pl-PL"}, strings());
    // The count only picks the form, here "jobs.one" as French treats 0 like 1. The digits in the
    // text come from the substitution, so callers pass the number twice.
    EXPECT_EQ(french.localize("jobs", 0, {{"count", "0"}}), "0 offre");
    EXPECT_EQ(english.localize("jobs", 0, {{"count", "0"}}), "0 jobs");
    EXPECT_EQ(english.localize("jobs", 1, {{"count", "1"}}), "1 job");
    EXPECT_EQ(polish.localize("jobs", 3, {{"count", "3"}}), "3 oferty");
    EXPECT_EQ(polish.localize("jobs", 15, {{"count", "15"}}), "15 ofert");
    EXPECT_EQ(polish.localize("jobs", 1, {{"count", "1"}}), "1 oferta");
}

TEST(Localization, MissingKeysComeBackAsTheKeyWithAnySuffix) {
    const Localization english({"en"}, strings());
    EXPECT_EQ(english.localize("absent"), "absent");
    EXPECT_EQ(english.localize("absent", 1), "absent.one");
    // A text missing from the chosen language's table is not borrowed from the English one, which
    // does have it.
    EXPECT_EQ(Localization({"pl"}, strings()).localize("welcome"), "welcome");  // not in the Polish table
    EXPECT_EQ(english.localize("jobs"), "jobs");                               // only plural forms exist
}

TEST(Localization, SubstitutionsReplaceEveryPlaceholderLiterally) {
    const Localization english({"en"}, strings());
    EXPECT_EQ(english.localize("welcome", std::nullopt, {{"firstName", "Ada"}}), "Hello Ada, welcome Ada!");
    EXPECT_EQ(english.localize("welcome"), "Hello {{firstName}}, welcome {{firstName}}!");
    EXPECT_EQ(english.localize("welcome", std::nullopt, {{"FirstName", "Ada"}, {"other", "x"}}),
              "Hello {{firstName}}, welcome {{firstName}}!");
    // The inserted value is itself the placeholder and comes back unchanged. A replacement that
    // searched its own output again would never finish.
    EXPECT_EQ(english.localize("welcome", std::nullopt, {{"firstName", "{{firstName}}"}}),
              "Hello {{firstName}}, welcome {{firstName}}!");
}

TEST(Localization, AMissingLanguageFolderFallsBackToTheGivenBundle) {
    const Localization german({"de"}, strings());
    // The chosen language stays German, so plural rules still follow it, although the lookups go
    // to the bundle that was passed in.
    EXPECT_EQ(german.language(), Language::de);
    EXPECT_EQ(german.languageBundle().bundlePath(), kStrings);
    EXPECT_EQ(german.localize("welcome"), "welcome");
    EXPECT_EQ(Localization({"fr"}, strings()).languageBundle().bundlePath(), kStrings / "fr.lproj");
}

TEST(Localization, LiveIsOneInstanceFromTheEnvironment) {
    // Has to be set before the process first calls live(), because later calls return that same
    // instance with the language it was built with.
    foundation::Locale::setPreferredLanguagesOverride(std::vector<std::string>{"fr-FR", "en"});
    auto live = Localization::live();
    EXPECT_EQ(live, Localization::live());
    EXPECT_EQ(live->language(), Language::fr);
    foundation::Locale::setPreferredLanguagesOverride(std::nullopt);
}

// Both shipped tables hold the same keys, so a screen never shows a key in one language only.
TEST(Localization, ShippedTablesHaveTheSameKeys) {
    // A key is the text before the first " = ". Sets ignore order and repeats, so the tables may
    // be arranged differently.
    auto keys = [](const char* language) {
        std::set<std::string> found;
        std::ifstream in(fs::path(KESTROVA_LOCALIZATION_RESOURCES) / (std::string(language) + ".lproj") /
                         "Localizable.table");
        EXPECT_TRUE(in) << language;
        std::string line;
        while (std::getline(in, line))
            if (!line.empty() && line[0] != '#') found.insert(line.substr(0, line.find(" = ")));
        return found;
    };
    EXPECT_EQ(keys("en"), keys("fr"));
}

// The French texts of both programs speak to the student in one register, "tu": no "vous", no
// "votre"/"vos", no verb in the "-ez" form ("Essayez", "Revenez").
TEST(Localization, FrenchTablesAddressTheStudentAsTu) {
    // Common words that end like the verb form but are no verbs.
    const std::string kAllowed[] = {"chez", "assez", "nez"};
    for (const fs::path& table : {fs::path(KESTROVA_LOCALIZATION_RESOURCES) / "fr.lproj" / "Localizable.table",
                                  fs::path(KESTROVA_SHARE_EXTENSION_RESOURCES) / "fr.lproj" / "Localizable.table"}) {
        std::ifstream in(table);
        ASSERT_TRUE(in) << table;
        std::string line;
        int values = 0;
        while (std::getline(in, line)) {
            const auto equals = line.find(" = ");
            // Comments, empty lines and lines without a value are left out, and the key is never
            // checked, only the text after " = ".
            if (line.empty() || line[0] == '#' || equals == std::string::npos) continue;
            ++values;
            // Words of ASCII letters and the bytes of accented ones, lower-cased.
            std::string word;
            // The added space ends the last word, which would otherwise never be checked.
            const std::string text = line.substr(equals + 3) + ' ';
            for (const char c : text) {
                // The cast keeps accented bytes from being negative, which isalpha and tolower do
                // not accept. In UTF-8 those bytes are 0x80 or above, so "vôtre" stays one word.
                const auto byte = static_cast<unsigned char>(c);
                if (std::isalpha(byte) || byte >= 0x80) {
                    word += static_cast<char>(std::tolower(byte));
                    continue;
                }
                const bool plural = word == "vous" || word == "votre" || word == "vos" || word == "vôtre";
                // "Réessayez." ends at the full stop as "réessayez" and is reported. Between two
                // separators the word is empty and passes both tests.
                const bool verb = word.size() > 3 && word.ends_with("ez") &&
                                  std::find(std::begin(kAllowed), std::end(kAllowed), word) == std::end(kAllowed);
                EXPECT_FALSE(plural || verb) << "\"" << word << "\" in " << table.filename() << ": " << line;
                word.clear();
            }
        }
        // A table that yielded no values would pass the word checks without testing anything.
        EXPECT_GT(values, 0) << table;
    }
}

}  // namespace
