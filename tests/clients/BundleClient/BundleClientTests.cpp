/*
 * Checks how bundle facts are read from an information dictionary and what replaces them when they
 * are absent. Hand-made closures cover the fallbacks and show that nothing is cached between
 * reads. The live client is then pointed at a sample bundle through a process-wide override, and
 * finally at the bundle that belongs to the test program.
 */
#include "clients/BundleClient/BundleClient.h"

#include <gtest/gtest.h>

#include "platform/foundation/Bundle.h"

namespace {
using foundation::PropertyList;
using foundation::PropertyListDictionary;
using kestrova::BundleClient;

// The identifier closure returns a value found in no dictionary here, so an answer taken from the
// wrong source would stand out.
BundleClient withInfo(std::optional<PropertyListDictionary> info) {
    return BundleClient{.bundleIdentifier = [] { return std::optional<std::string>("from.closure"); },
                        .infoDictionary = [info] { return info; }};
}

TEST(BundleClient, VersionStringsFallBackWhenMissingOrNotText) {
    struct Case {
        std::optional<PropertyListDictionary> info;
        std::string identifier, shortVersion, version;
    };
    // No dictionary and an empty one give the same fallbacks. In the last row the entries exist
    // but hold the numbers 1.5 and 42, which are not converted to text, so the version reads "0"
    // and not "42".
    const std::vector<Case> cases = {
        {std::nullopt, "Unknown", "Unknown", "0"},
        {PropertyListDictionary{}, "Unknown", "Unknown", "0"},
        {PropertyListDictionary{{"CFBundleIdentifier", PropertyList("com.kestrova.app")},
                                {"CFBundleShortVersionString", PropertyList("1.0.0")},
                                {"CFBundleVersion", PropertyList("42")}},
         "com.kestrova.app", "1.0.0", "42"},
        {PropertyListDictionary{{"CFBundleShortVersionString", PropertyList(1.5)}, {"CFBundleVersion", PropertyList(42)}},
         "Unknown", "Unknown", "0"},
    };
    for (const auto& c : cases) {
        auto client = withInfo(c.info);
        EXPECT_EQ(client.identifier(), c.identifier);  // never the bundleIdentifier closure
        EXPECT_EQ(client.shortVersionString(), c.shortVersion);
        EXPECT_EQ(client.version(), c.version);
    }
}

// The closure puts its own call count in the version, so a cached dictionary would answer "1"
// twice.
TEST(BundleClient, InfoDictionaryIsAskedAgainAtEachRead) {
    int calls = 0;
    BundleClient client{.bundleIdentifier = [] { return std::optional<std::string>(); },
                        .infoDictionary = [&calls] {
                            ++calls;
                            return std::optional(PropertyListDictionary{
                                {"CFBundleVersion", PropertyList(std::to_string(calls))}});
                        }};
    EXPECT_EQ(client.version(), "1");
    EXPECT_EQ(client.version(), "2");
}

TEST(BundleClient, LiveReadsTheMainBundle) {
    const auto sample = std::filesystem::path(KESTROVA_TEST_DATA_DIR) / "Fixtures" / "App.bundle";
    foundation::Bundle::setMainBundlePathOverride(sample);
    auto client = BundleClient::live();
    EXPECT_EQ(client.bundleIdentifier(), "com.kestrova.app");
    EXPECT_EQ(client.identifier(), "com.kestrova.app");
    EXPECT_EQ(client.shortVersionString(), "1.0.0");
    EXPECT_EQ(client.version(), "7");
    // The same client follows the changed path, so the live closures look up the main bundle when
    // called. With no bundle there, the direct identifier is empty while the version text falls
    // back.
    foundation::Bundle::setMainBundlePathOverride(sample / "missing");
    EXPECT_EQ(client.bundleIdentifier(), std::nullopt);
    EXPECT_EQ(client.shortVersionString(), "Unknown");
    // The override is shared by the whole process, and the next test needs the real main bundle.
    foundation::Bundle::setMainBundlePathOverride(std::nullopt);
}

TEST(BundleClient, LiveFindsTheBundleTheBuildLaysOutBesideTheProgram) {
    auto client = BundleClient::live();
    EXPECT_EQ(client.identifier(), "com.kestrova.app");
    EXPECT_EQ(client.shortVersionString(), KESTROVA_PROJECT_VERSION);
    // The sample bundle says "7", so "12" also proves that no override is left over.
    EXPECT_EQ(client.version(), "12");
    EXPECT_TRUE(foundation::Bundle::main().pathForResource("en", "lproj"));
    EXPECT_TRUE(foundation::Bundle::main().pathForResource("fr", "lproj"));
}

}  // namespace
