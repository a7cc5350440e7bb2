/*
 * Checks what Device reports about the machine: the pure text helpers are fed fixed samples, while
 * the live values are tested for their form alone, as they differ between machines. The vendor
 * identifier is tested against temporary homes.
 */
#include "platform/foundation/Device.h"

#include <gtest/gtest.h>


#include "tests/support/TempHome.h"

namespace {
using foundation::Device;

TEST(Device, VersionsAreNormalisedToThreeNumbers) {
    // Parts are read as numbers, so 22.04 loses its zero and becomes 22.4.0. Reading stops at the
    // dash in 6.1.0-18-amd64, and a part that is absent counts as 0.
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"12", "12.0.0"},         {"22.04", "22.4.0"},  {"6.1.0-18-amd64", "6.1.0"},
        {"1.2.3.4", "1.2.3"},     {"bookworm", std::nullopt}, {"", std::nullopt},
        {"3.", "3.0.0"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(Device::normalizedVersion(text), expected) << text;
}

TEST(Device, OsReleaseFieldsAreUnquoted) {
    const std::string text = "PRETTY_NAME=\"Debian GNU/Linux 12\"\nNAME=\"Debian GNU/Linux\"\nVERSION_ID=12\nID=debian\n";
    // The key must match the whole name: PRETTY_NAME comes first and also ends in NAME.
    EXPECT_EQ(Device::osReleaseField(text, "NAME"), "Debian GNU/Linux");
    EXPECT_EQ(Device::osReleaseField(text, "VERSION_ID"), "12");
    EXPECT_EQ(Device::osReleaseField(text, "VERSION"), std::nullopt);
}

TEST(Device, LiveFactsHaveTheirForms) {
    EXPECT_FALSE(Device::model().empty());
    EXPECT_FALSE(Device::systemName().empty());
    const std::string version = Device::systemVersion();
    // Normalising a version that is already normal must change nothing.
    EXPECT_EQ(Device::normalizedVersion(version), version);
}

TEST(Device, IdentifierForVendorStaysTheSameAndIsKeptUnderTheHome) {
    testsupport::TempHome home;
    auto first = Device::identifierForVendor();
    ASSERT_TRUE(first);
    EXPECT_EQ(Device::identifierForVendor(), first);
    EXPECT_TRUE(std::filesystem::exists(home.path() / "device" / "identifier-for-vendor"));
    // A new home holds no stored identifier yet, so another one is made.
    testsupport::TempHome other;
    EXPECT_NE(Device::identifierForVendor(), first);
}

}  // namespace
