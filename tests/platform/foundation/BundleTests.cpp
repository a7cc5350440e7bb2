/*
 * Checks how a bundle folder is read: its typed information, its string tables, its resources and
 * the choice of language. Absent information comes back as an empty optional, while an absent text
 * falls back to a given value or to the key. Most tests read prepared fixture folders, and the
 * language test writes its own. The main bundle path and the preferred languages are overrides for
 * the whole process, so a test that sets one clears it again.
 */
#include "platform/foundation/Bundle.h"

#include <fstream>

#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/foundation/Locale.h"
#include "tests/support/TempFolder.h"

namespace {
using foundation::Bundle;
using foundation::PropertyList;
namespace fs = std::filesystem;

// Built before the tests run, from a macro that the build has to define as a string.
const fs::path kSample = fs::path(KESTROVA_TEST_DATA_DIR) / "Fixtures" / "Sample.bundle";

TEST(Bundle, InformationDictionaryKeepsTheJsonKinds) {
    auto bundle = Bundle::atPath(kSample);
    ASSERT_TRUE(bundle);
    auto info = bundle->infoDictionary();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->at("CFBundleShortVersionString"), PropertyList("2.3.4"));
    EXPECT_EQ(info->at("CFBundleVersion"), PropertyList(57));
    // The pointer is null if the value is of another kind, so it is asserted before use.
    const auto* flags = info->at("Flags").get<foundation::PropertyListDictionary>();
    ASSERT_TRUE(flags);
    // Compared as a bool, since true has to stay distinct from the number 1. The same goes for 57
    // as an integer and 0.5 as a fraction.
    EXPECT_EQ(flags->at("beta"), PropertyList(true));
    EXPECT_EQ(flags->at("ratio"), PropertyList(0.5));
    EXPECT_EQ(flags->count("nothing"), 0u);
    EXPECT_EQ(bundle->bundleIdentifier(), "com.kestrova.sample");
}

// A key given twice keeps its first text, as a bundle serves it, and the reader names the later
// line rather than let it replace the first in silence.
TEST(Bundle, AStringTablesRepeatedKeyKeepsItsFirstTextAndIsReported) {
    const fs::path folder = fs::path(KESTROVA_TEST_DATA_DIR) / "Fixtures" / "RepeatedKeys.lproj";
    const auto reading = foundation::readStringTableFile(folder / "Localizable.table");
    // An empty text is still an entry, as farewell shows. The line without a separator adds none,
    // and neither problem stops the reading.
    EXPECT_EQ(reading.texts, (std::map<std::string, std::string, std::less<>>{{"farewell", ""}, {"greeting", "Hello"}}));
    EXPECT_EQ(reading.problems, (std::vector<std::string>{"line 4: \"greeting\" given again, first on line 2",
                                                          "line 5: not \"key = text\""}));
    const auto bundle = Bundle::atPath(folder);
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->localizedString("greeting"), "Hello");
}

TEST(Bundle, MissingFolderOrInfoGivesNothing) {
    EXPECT_FALSE(Bundle::atPath(kSample / "absent"));
    // A folder that exists makes a bundle even without an information file. Only its information
    // is then empty, whereas a missing folder gives no bundle at all.
    auto language = Bundle::atPath(kSample / "en.lproj");
    ASSERT_TRUE(language);
    EXPECT_EQ(language->infoDictionary(), std::nullopt);
    EXPECT_EQ(language->bundleIdentifier(), std::nullopt);
}

TEST(Bundle, LocalizedStringsFallBackToValueThenKey) {
    auto language = Bundle::atPath(kSample / "en.lproj");
    ASSERT_TRUE(language);
    EXPECT_EQ(language->localizedString("greeting"), "Hello {{name}}");
    // The expected text holds a real line break and a single backslash, so escapes are resolved on
    // reading.
    EXPECT_EQ(language->localizedString("two.lines"), "First\nSecond \\ end");
    // The text itself contains an equals sign, so a line is split at the first one only.
    EXPECT_EQ(language->localizedString("equals"), "a = b");
    EXPECT_EQ(language->localizedString("no separator here"), "no separator here");
    EXPECT_EQ(language->localizedString("absent"), "absent");
    // The given value comes before the key as a fallback. A table that doesn't exist is treated
    // like a missing key.
    EXPECT_EQ(language->localizedString("absent", "fallback"), "fallback");
    EXPECT_EQ(language->localizedString("greeting", {}, "OtherTable"), "greeting");
}

TEST(Bundle, ResourcePathsAndMainOverride) {
    auto bundle = Bundle::atPath(kSample);
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->pathForResource("en", "lproj"), kSample / "en.lproj");
    EXPECT_EQ(bundle->pathForResource("fr", "lproj"), std::nullopt);
    // This path would lead back to the en.lproj folder found above, so the empty result comes from
    // the ".." in the name and not from a missing folder.
    EXPECT_EQ(bundle->pathForResource("../Sample.bundle/en", "lproj"), std::nullopt);

    // Without an override the main bundle is named after the executable.
    EXPECT_EQ(Bundle::main().bundlePath().filename(), Bundle::executableName() + ".bundle");
    Bundle::setMainBundlePathOverride(kSample);
    EXPECT_EQ(Bundle::main().bundleIdentifier(), "com.kestrova.sample");
    Bundle::setMainBundlePathOverride(std::nullopt);
}

TEST(Bundle, LocalizedStringsComeFromThePreferredLanguageThenEnglish) {
    const testsupport::TempFolder own;
    const fs::path folder = own.path();
    fs::remove_all(folder);
    for (const auto& [language, text] : {std::pair{"en", "Upload"}, std::pair{"fr", "Envoyer"}}) {
        // Also recreates the parent folder removed just above.
        fs::create_directories(folder / (std::string(language) + ".lproj"));
        std::ofstream(folder / (std::string(language) + ".lproj") / "Localizable.table") << "upload = " << text << "\n";
    }
    auto bundle = Bundle::atPath(folder);
    ASSERT_TRUE(bundle);
    struct Case {
        std::vector<std::string> preferred;
        const char* expected;
    };
    // A region is ignored when looking for a folder, so fr-FR finds fr. de-DE has no folder and
    // gives way to the next preference, or to English when none is left. en-GB comes before fr, so
    // English wins although French is available.
    const Case cases[] = {
        {{"fr-FR"}, "Envoyer"}, {{"de-DE", "fr"}, "Envoyer"}, {{"de-DE"}, "Upload"}, {{"en-GB", "fr"}, "Upload"}, {{}, "Upload"},
    };
    for (const auto& c : cases) {
        // Set anew for each row, as the lookup reads the preference at the time of the call.
        foundation::Locale::setPreferredLanguagesOverride(c.preferred);
        EXPECT_EQ(foundation::NSLocalizedString("upload", *bundle), c.expected) << ::testing::PrintToString(c.preferred);
    }
    EXPECT_EQ(foundation::NSLocalizedString("absent", *bundle), "absent");
    foundation::Locale::setPreferredLanguagesOverride(std::nullopt);
    // A bundle without language folders answers from its own table.
    EXPECT_EQ(foundation::NSLocalizedString("greeting", *Bundle::atPath(kSample / "en.lproj")), "Hello {{name}}");
    fs::remove_all(folder);
}

}  // namespace
