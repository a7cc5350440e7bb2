/*
 * Checks the integer mapping of Status and the lenient wrapper Safe, which turns a decoding
 * failure into an absent value. Status comes first and shows that bad input throws when decoded
 * directly; the Safe tests then feed similar input through the wrapper and expect no exception.
 * For lists, Safe keeps a slot for each element, compactSafeValues removes the empty slots, and
 * decodeSafeListIfPresent offers the same leniency to a record's list member.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "models/SharedModels/Location.h"
#include "models/SharedModels/Safe.h"
#include "models/SharedModels/Status.h"
#include "tests/models/WireCoding.h"

namespace kestrova {
namespace {

using testing::decodeWire;

TEST(Status, ConvertsFromAndToItsRawValue) {
    EXPECT_EQ(coding::caseForRawValue(kStatusCases, 0), Status::unspecified);
    EXPECT_EQ(coding::caseForRawValue(kStatusCases, 1), Status::applied);
    EXPECT_EQ(coding::caseForRawValue(kStatusCases, 2), Status::dismissed);
    EXPECT_EQ(coding::caseForRawValue(kStatusCases, 3), Status::saved);
    // The cases run from 0 to 3, so 4 and -1 are the nearest values outside and give no case.
    EXPECT_EQ(coding::caseForRawValue(kStatusCases, 4), std::nullopt);
    EXPECT_EQ(coding::caseForRawValue(kStatusCases, -1), std::nullopt);
    EXPECT_EQ(coding::rawValueOf(kStatusCases, Status::saved), 3);
}

TEST(Status, DecodesFromAnIntegerAndRejectsOthers) {
    EXPECT_EQ(decodeWire<Status>("2"), Status::dismissed);
    // Both are integers without a case, which is reported as dataCorrupted. For the string further
    // down, just the exception type is checked.
    for (const char* json : {"4", "-1"}) {
        SCOPED_TRACE(json);
        try {
            (void)decodeWire<Status>(json);
            ADD_FAILURE() << "decoded";
        } catch (const coding::DecodingError& e) {
            EXPECT_EQ(e.kind(), coding::DecodingError::Kind::dataCorrupted);
        }
    }
    EXPECT_THROW((void)decodeWire<Status>("\"saved\""), coding::DecodingError);
}

TEST(Safe, KeepsTheEntriesThatDecodeInOrder) {
    const auto list = decodeWire<std::vector<Safe<Location>>>(
        R"([{"country":"France","city":"Lyon"}, "Paris", null, {"city":"Nantes"}, 7, {"country":"Belgique"}])");
    // Failed entries still hold their slot: six elements in, six out. ASSERT stops the test here
    // and at the next size check, before values is indexed.
    ASSERT_EQ(list.size(), 6u);
    // Works on a copy, so list keeps its six slots. The first and last entries survive; the others
    // have the wrong type, are null or lack the country.
    const auto values = compactSafeValues(std::vector<Safe<Location>>(list));
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0], (Location{"France", std::nullopt, "Lyon", std::nullopt}));
    EXPECT_EQ(values[1], (Location{"Belgique", std::nullopt, std::nullopt, std::nullopt}));
}

TEST(Safe, SwallowsEveryKindOfFailure) {
    // A missing required member, a null, a wrong type, an enumeration value without a case.
    EXPECT_FALSE(decodeWire<Safe<Location>>(R"({"city":"Nantes"})").value());
    EXPECT_FALSE(decodeWire<Safe<Location>>("null").value());
    EXPECT_FALSE(decodeWire<Safe<std::string>>("null").value());
    EXPECT_FALSE(decodeWire<Safe<std::string>>("12").value());
    EXPECT_FALSE(decodeWire<Safe<Status>>("9").value());
    EXPECT_EQ(decodeWire<Safe<Status>>("3").value(), Status::saved);
}

TEST(Safe, ComparesByItsValue) {
    const auto absent = decodeWire<Safe<Status>>("9");
    const auto saved = decodeWire<Safe<Status>>("3");
    // 9 is an integer without a case and "x" is not an integer, yet the results are equal: the
    // reason for a failure plays no part in the comparison.
    EXPECT_EQ(absent, decodeWire<Safe<Status>>("\"x\""));
    EXPECT_NE(absent, saved);
    EXPECT_EQ(saved, decodeWire<Safe<Status>>("3"));
    EXPECT_NE(saved, decodeWire<Safe<Status>>("1"));
}

TEST(Safe, LenientListMemberMustStillBeAnArray) {
    struct Holder {
        std::vector<Location> places;
        static Holder decode(const coding::Decoder& decoder) {
            auto c = decoder.container();
            return Holder{decodeSafeListIfPresent<Location>(c, "places")};
        }
    };
    // Null and a missing member both give an empty list. Leniency covers the elements, not the
    // list itself, so a string in its place still throws.
    EXPECT_TRUE(decodeWire<Holder>(R"({"places":null})").places.empty());
    EXPECT_TRUE(decodeWire<Holder>(R"({})").places.empty());
    EXPECT_THROW((void)decodeWire<Holder>(R"({"places":"Lyon"})"), coding::DecodingError);
}

}  // namespace
}  // namespace kestrova
