/*
 * Checks the services that turn values into text or test text against a pattern: list joining,
 * regular expressions, postal address layout and link previews. The list and address tests run
 * tables of inputs with a locale and the exact text expected, so a new case is one more row. The
 * link test builds a small bundle on disk, because an icon provider depends on a picture being
 * there.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "platform/foundation/Bundle.h"
#include "platform/system/CNPostalAddressFormatter.h"
#include "platform/system/LPLinkMetadata.h"
#include "platform/system/ListFormatter.h"
#include "platform/system/RegularExpression.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace sysui;

TEST(ListFormatting, JoinsAsTheLocaleWrites) {
    struct Case {
        const char* locale;
        std::vector<std::string> items;
        std::string expected;
    };
    // The two English rows differ in the comma before "and". One item comes back unchanged, and an
    // empty list gives an empty string with no stray conjunction.
    for (const auto& c : {Case{"en_US", {"a.edu", "b.edu", "c.edu"}, "a.edu, b.edu, and c.edu"},
                          Case{"en_GB", {"A", "B", "C"}, "A, B and C"},
                          Case{"fr_FR", {"A", "B", "C"}, "A, B et C"},
                          Case{"fr_FR", {"école.fr", "lycée.fr"}, "école.fr et lycée.fr"},
                          Case{"en_US", {"only"}, "only"},
                          Case{"fr_FR", {}, ""}}) {
        EXPECT_EQ(ListFormatter(foundation::Locale(c.locale)).string(c.items), c.expected) << c.locale;
    }
}

TEST(RegularExpressions, WholeTextMatchIsNotAPartialFind) {
    RegularExpression digits("[0-9]+");
    EXPECT_TRUE(digits.matches("2876"));
    EXPECT_FALSE(digits.matches("id 2876"));
    EXPECT_TRUE(digits.isFoundIn("id 2876"));
    // The pattern needs at least one digit, so the empty text does not match.
    EXPECT_FALSE(digits.matches(""));

    // ICU syntax as the e-mail check writes it: escaped '&', hex escapes, a bracketed literal.
    auto predicate = NSPredicate::selfMatches(
        R"((?:[a-zA-Z0-9!#$%\&'*+/=?\^_`{|}~-]+(?:\.[a-zA-Z0-9!#$%\&'*+/=?\^_`{|}~-]+)*)@(?:(?:[a-zA-Z0-9](?:[a-zA-Z0-9-]*[a-zA-Z0-9])?\.)+[a-zA-Z0-9](?:[a-zA-Z0-9-]*[a-zA-Z0-9])?|\[[\x01-\x7f]+\]))");
    for (auto [text, expected] : {std::pair{"jane.doe@school.edu", true}, std::pair{"jane@localhost", false},
                                  std::pair{" jane@school.edu", false}, std::pair{"jane@[127.0.0.1]", true},
                                  std::pair{"jané@school.edu", false}}) {
        EXPECT_EQ(predicate.evaluate(text), expected) << text;
    }
    EXPECT_TRUE(RegularExpression("abc", RegularExpression::Options::caseInsensitive).matches("ABC"));
    try {
        // The constructor compiles the pattern, so a bad one throws here and the failure line
        // after it is reached only if it did not. The message has to quote the pattern.
        RegularExpression broken("(unclosed");
        ADD_FAILURE() << "compiled";
    } catch (const RegexError& e) {
        EXPECT_NE(std::string(e.what()).find("(unclosed"), std::string::npos);
    }
}

TEST(PostalAddressFormatting, LaysOutByCountry) {
    struct Case {
        CNPostalAddress address;
        const char* locale;
        std::string expected;
    };
    // The rows with a country code use a locale from another country to show that the code wins:
    // "fr" under en_US still gives "75002 Paris". The code is accepted in either case. The German
    // row drops its state, and the Texas row, having no city, starts without a comma. Fields left
    // out of an initializer keep their defaults.
    const std::vector<Case> cases = {
        {{.street = "12 rue de la Paix", .city = "Paris", .postalCode = "75002", .country = "France", .isoCountryCode = "fr"},
         "en_US", "12 rue de la Paix\n75002 Paris\nFrance"},
        {{.street = "Unter den Linden 5", .city = "Berlin", .state = "Berlin", .postalCode = "10117", .country = "Deutschland", .isoCountryCode = "DE"},
         "fr_FR", "Unter den Linden 5\n10117 Berlin\nDeutschland"},
        {{.street = "1 Main St", .city = "Springfield", .state = "IL", .postalCode = "62701", .country = "United States", .isoCountryCode = "US"},
         "fr_FR", "1 Main St\nSpringfield, IL 62701\nUnited States"},
        {{.street = "10 Downing St", .city = "London", .postalCode = "SW1A 2AA", .country = "United Kingdom", .isoCountryCode = "GB"},
         "en_US", "10 Downing St\nLondon\nSW1A 2AA\nUnited Kingdom"},
        // No code: the formatter's locale decides; missing parts leave no separators behind.
        {{.city = "Lyon", .country = "France"}, "fr_FR", "Lyon\nFrance"},
        {{.city = "Boston", .country = "United States"}, "en_US", "Boston\nUnited States"},
        {{.state = "Texas", .postalCode = "73301", .country = "United States"}, "en_US", "Texas 73301\nUnited States"},
        {{.country = "France"}, "fr_FR", "France"},
        {{.state = "Auvergne-Rhône-Alpes", .country = "France"}, "fr_FR", "Auvergne-Rhône-Alpes\nFrance"},
        {{.city = "Tokyo", .state = "Tokyo", .postalCode = "100-0001", .country = "Japan", .isoCountryCode = "JP"},
         "en_US", "100-0001 Tokyo\nTokyo\nJapan"},
        {{}, "en_US", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CNPostalAddressFormatter(foundation::Locale(c.locale)).string(c.address), c.expected) << c.expected;
    }
}

TEST(LinkMetadata, IconProviderOnlyForAPictureTheBundleHas) {
    const testsupport::TempFolder own;
    const auto& folder = own.path();
    std::filesystem::create_directories(folder / "Images");
    // The content is not a real picture, so the provider can depend on the file being present but
    // not on decoding it.
    std::ofstream(folder / "Images" / "ic_kestrova_filled.png") << "png";
    auto bundle = foundation::Bundle::atPath(folder);
    ASSERT_TRUE(bundle);
    // The name is given without folder or extension; the lookup supplies "Images" and ".png".
    auto icon = NSItemProvider::forImage("ic_kestrova_filled", *bundle);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->file, folder / "Images" / "ic_kestrova_filled.png");
    EXPECT_FALSE(NSItemProvider::forImage("missing", *bundle));
    // This path leads back to the picture that exists, yet it is refused: an image is asked for by
    // name, not by a path that climbs out of the folder.
    EXPECT_FALSE(NSItemProvider::forImage("../Images/ic_kestrova_filled", *bundle));

    LPLinkMetadata metadata;
    metadata.url = metadata.originalURL = foundation::URL::fromString("https://example.test/jobs/1");
    metadata.title = "Data analyst";
    metadata.iconProvider = icon;
    // The description joins the title, the URL in angle brackets and the icon's file name without
    // its extension.
    EXPECT_EQ(metadata.description(), "Data analyst <https://example.test/jobs/1> [icon ic_kestrova_filled]");
    std::filesystem::remove_all(folder);
}

}  // namespace
