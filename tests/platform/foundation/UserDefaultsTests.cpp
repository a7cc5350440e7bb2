#include "platform/foundation/UserDefaults.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/foundation/Paths.h"
#include "tests/support/TempHome.h"

namespace {
using foundation::Data;
using foundation::Date;
using foundation::PropertyList;
using foundation::PropertyListArray;
using foundation::PropertyListDictionary;
using foundation::UserDefaults;
namespace fs = std::filesystem;

class UserDefaultsTest : public ::testing::Test {
protected:
    testsupport::TempHome home;
};

TEST_F(UserDefaultsTest, EveryPropertyListKindComesBackAsWritten) {
    auto defaults = UserDefaults::suite("group.com.kestrova.test");
    ASSERT_TRUE(defaults);
    const std::vector<PropertyList> values = {
        PropertyList(true),
        PropertyList(std::int64_t{-9223372036854775807LL - 1}),
        PropertyList(2.5),
        PropertyList("text with \0 inside and é"),
        PropertyList(Data::fromString(std::string("\x00\xff\x10", 3))),
        PropertyList(Date{123456.25}),
        PropertyList(PropertyListArray{PropertyList(1), PropertyList("two"), PropertyList(PropertyListArray{})}),
        PropertyList(PropertyListDictionary{{"a", PropertyList(false)},
                                            {"b", PropertyList(PropertyListDictionary{{"c", PropertyList(3.0)}})}}),
    };
    for (std::size_t i = 0; i < values.size(); ++i) defaults->set(values[i], "key" + std::to_string(i));
    for (std::size_t i = 0; i < values.size(); ++i) {
        auto read = defaults->object("key" + std::to_string(i));
        ASSERT_TRUE(read) << i;
        EXPECT_EQ(*read, values[i]) << i;
    }
    EXPECT_EQ(defaults->dictionaryRepresentation().size(), values.size());
    EXPECT_TRUE(fs::exists(foundation::appGroupDirectory("group.com.kestrova.test") / "Preferences"));
}

TEST_F(UserDefaultsTest, TypedLookupsConvertAsThePlatformDoes) {
    auto defaults = UserDefaults::suite("typed");
    ASSERT_TRUE(defaults);
    defaults->set(PropertyList("42abc"), "numericText");
    defaults->set(PropertyList("YES"), "yesText");
    defaults->set(PropertyList(7), "seven");
    defaults->set(PropertyList(3.9), "almostFour");
    defaults->set(PropertyList(Date{10}), "date");

    EXPECT_EQ(defaults->integer("numericText"), 42);
    EXPECT_TRUE(defaults->boolValue("numericText"));
    EXPECT_TRUE(defaults->boolValue("yesText"));
    EXPECT_EQ(defaults->integer("yesText"), 0);
    EXPECT_EQ(defaults->string("seven"), "7");
    EXPECT_TRUE(defaults->boolValue("seven"));
    EXPECT_EQ(defaults->integer("almostFour"), 3);
    EXPECT_EQ(defaults->string("date"), std::nullopt);
    EXPECT_FALSE(defaults->boolValue("date"));
    EXPECT_EQ(defaults->dictionary("seven"), std::nullopt);

    EXPECT_EQ(defaults->integer("missing"), 0);
    EXPECT_FALSE(defaults->boolValue("missing"));
    EXPECT_EQ(defaults->string("missing"), std::nullopt);
}

TEST_F(UserDefaultsTest, TakeObjectReadsAndRemovesOnce) {
    auto defaults = UserDefaults::suite("take");
    ASSERT_TRUE(defaults);
    defaults->set(PropertyList("profile"), "handover");
    EXPECT_EQ(defaults->takeObject("handover"), PropertyList("profile"));
    EXPECT_EQ(defaults->takeObject("handover"), std::nullopt);
    EXPECT_EQ(defaults->object("handover"), std::nullopt);
}

TEST_F(UserDefaultsTest, RemovedEntryReadsAbsentAndOthersStay) {
    auto defaults = UserDefaults::suite("remove");
    ASSERT_TRUE(defaults);
    defaults->set(PropertyList(1), "a");
    defaults->set(PropertyList(2), "b");
    defaults->removeObject("a");
    defaults->removeObject("never-written");
    EXPECT_EQ(defaults->object("a"), std::nullopt);
    EXPECT_EQ(defaults->integer("b"), 2);
}

TEST_F(UserDefaultsTest, ACorruptStoreIsReportedMovedAsideAndReplaced) {
    const fs::path file = home.path() / "preferences" / "damaged.defaults.sqlite";
    fs::create_directories(file.parent_path());
    {
        std::ofstream out(file, std::ios::binary);
        out << std::string(8192, '\x5a');
    }
    testing::internal::CaptureStderr();
    auto defaults = UserDefaults::suite("damaged");
    const std::string reported = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(defaults);
    EXPECT_NE(reported.find("unreadable"), std::string::npos) << reported;
    EXPECT_TRUE(fs::exists(fs::path(file.string() + ".corrupt")));
    EXPECT_TRUE(defaults->dictionaryRepresentation().empty());
    defaults->set(PropertyList(5), "fresh");
    EXPECT_EQ(defaults->integer("fresh"), 5);
}

TEST_F(UserDefaultsTest, SuiteNamesThatCannotNameAFileAreRefused) {
    EXPECT_EQ(UserDefaults::suite(""), nullptr);
    EXPECT_EQ(UserDefaults::suite("../escape"), nullptr);
    EXPECT_EQ(UserDefaults::suite(".."), nullptr);
}

TEST_F(UserDefaultsTest, OneInstancePerStoreInAProcess) {
    EXPECT_EQ(UserDefaults::suite("same"), UserDefaults::suite("same"));
    EXPECT_NE(UserDefaults::suite("same"), UserDefaults::suite("other"));
}

TEST(PropertyListSerialization, EveryTruncationOfAValueIsRejected) {
    const PropertyList value(PropertyListDictionary{
        {"list", PropertyList(PropertyListArray{PropertyList(1), PropertyList("x"), PropertyList(Date{2})})},
        {"data", PropertyList(Data::fromString("bytes"))},
        {"flag", PropertyList(true)}});
    const std::string bytes = value.serialized();
    EXPECT_EQ(PropertyList::deserialize(bytes), value);
    for (std::size_t n = 0; n < bytes.size(); ++n)
        EXPECT_EQ(PropertyList::deserialize(std::string_view(bytes).substr(0, n)), std::nullopt) << n;
    EXPECT_EQ(PropertyList::deserialize(bytes + "x"), std::nullopt);
}

TEST(PropertyListSerialization, DeepNestingIsRefusedRatherThanOverflowingTheStack) {
    std::string bytes;
    for (int i = 0; i < 100000; ++i) bytes += std::string("a\x01\x00\x00\x00", 5);
    EXPECT_EQ(PropertyList::deserialize(bytes), std::nullopt);
}

}  // namespace
