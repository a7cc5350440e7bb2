/*
 * Covers a timestamp made of whole seconds since 1970 and a nanosecond part, converted from and to
 * dates that count seconds from 2001. The tests reach its two members through an access helper,
 * which can also build values that the conversion from a date would not produce. Conversion from a
 * date yields a normalised, clamped pair, whereas a pair built directly is kept as given. The
 * coding tests go through the JSON wire form, partly with cases read from a fixture file.
 */
#include "models/ProtobufTimestamp/ProtobufTimestamp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "tests/models/ProtobufTimestampTestAccess.h"
#include "tests/models/WireCoding.h"

namespace kestrova {
namespace {

using Access = ProtobufTimestampTestAccess;
using testing::decodeWire;
using testing::encodeWire;
using testing::loadFixture;

constexpr double k1970 = -978307200.0;  // 1970-01-01T00:00:00Z in seconds since 2001

ProtobufTimestamp fromSince2001(double t) { return ProtobufTimestamp(foundation::Date{t}); }

TEST(ProtobufTimestampFromDate, SplitsSecondsAndNanos) {
    struct Case {
        const char* name;
        double sinceReferenceDate;
        std::int64_t seconds;
        std::int32_t nanos;
    };
    // Seconds round down and nanos stay from 0 to 999,999,999, so -0.75 since 1970 becomes -1
    // second plus 250,000,000 nanos. A fraction of 0.9999999999 is 999,999,999.9 nanos, which
    // rounds to a full second and must carry: 978,307,200 + 101 = 978,307,301.
    const Case cases[] = {
        {"the 2001 reference date", 0.0, 978'307'200, 0},
        {"a whole second", 12.0, 978'307'212, 0},
        {"1970-01-02T00:00:00.5Z", k1970 + 86400.5, 86400, 500'000'000},
        {"1969-12-31T23:59:59.25Z", k1970 - 0.75, -1, 250'000'000},
        {"a fraction that rounds up to the next second", 100.9999999999, 978'307'301, 0},
        {"before 2001, the fraction still counts up", -0.25, 978'307'199, 750'000'000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto t = fromSince2001(c.sinceReferenceDate);
        EXPECT_EQ(Access::seconds(t), c.seconds);
        EXPECT_EQ(Access::nanos(t), c.nanos);
    }
}

TEST(ProtobufTimestampFromDate, RoundTripsWithinAMicrosecond) {
    for (double t : {0.0, 1.5, 86'399.123456, 758'000'000.987654, 1'000'000'000.000001}) {
        SCOPED_TRACE(t);
        // Near one billion seconds, neighbouring doubles lie about 0.12 microseconds apart, so
        // exact equality cannot be expected.
        EXPECT_LT(std::fabs(fromSince2001(t).date().timeIntervalSinceReferenceDate - t), 1e-6);
    }
}

// Out-of-range and non-finite dates are clamped, never converted with undefined behaviour.
TEST(ProtobufTimestampFromDate, ClampsDatesItCannotRepresent) {
    constexpr auto max = std::numeric_limits<std::int64_t>::max();
    constexpr auto min = std::numeric_limits<std::int64_t>::min();
    struct Case {
        const char* name;
        double sinceReferenceDate;
        std::int64_t seconds;
        std::int32_t nanos;
    };
    // The last case is the largest double below 2^63. It fits a 64-bit integer until the
    // 978,307,200 seconds between 1970 and 2001 are added, so the range has to be judged on the
    // shifted value. NaN falls back to zero, which is the start of 1970.
    const Case cases[] = {
        {"+infinity", std::numeric_limits<double>::infinity(), max, 999'999'999},
        {"-infinity", -std::numeric_limits<double>::infinity(), min, 0},
        {"NaN", std::numeric_limits<double>::quiet_NaN(), 0, 0},
        {"far future", 1e300, max, 999'999'999},
        {"far past", -1e300, min, 0},
        {"2^63 - 2^10: fits before the shift, not after", 9223372036854774784.0, max, 999'999'999},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto t = fromSince2001(c.sinceReferenceDate);
        EXPECT_EQ(Access::seconds(t), c.seconds);
        EXPECT_EQ(Access::nanos(t), c.nanos);
    }
}

TEST(ProtobufTimestampDate, AddsNanosWithoutNormalising) {
    EXPECT_EQ(Access::make(86400, 500'000'000).date().timeIntervalSince1970(), 86400.5);
    // Received nanos beyond a second shift the date by their full value.
    EXPECT_EQ(Access::make(1, 1'000'000'000).date(), Access::make(2, 0).date());
    // Negative nanos count backwards: 2 - 0.5 = 1.5.
    EXPECT_EQ(Access::make(2, -500'000'000).date().timeIntervalSince1970(), 1.5);
}

TEST(ProtobufTimestampDate, ExtremeSecondsGiveAFiniteDate) {
    // Taking 978,307,200 from the smallest 64-bit integer would overflow in integer arithmetic,
    // while a double holds the result with some loss of precision.
    const auto bottom = Access::make(std::numeric_limits<std::int64_t>::min(), 0).date();
    const auto top = Access::make(std::numeric_limits<std::int64_t>::max(), 999'999'999).date();
    EXPECT_TRUE(std::isfinite(bottom.timeIntervalSinceReferenceDate));
    EXPECT_TRUE(std::isfinite(top.timeIntervalSinceReferenceDate));
    EXPECT_LT(bottom, top);
}

TEST(ProtobufTimestampEquality, ComparesBothMembers) {
    // The same instant written two ways is not the same timestamp.
    EXPECT_NE(Access::make(1, 1'000'000'000), Access::make(2, 0));
    // A single nanosecond is enough to make two timestamps differ.
    EXPECT_NE(Access::make(2, 0), Access::make(2, 1));
    EXPECT_EQ(Access::make(2, 500'000'000), fromSince2001(k1970 + 2.5));
    std::hash<ProtobufTimestamp> hash;
    // Equal values must hash alike for unordered containers to find them.
    EXPECT_EQ(hash(Access::make(7, 8)), hash(Access::make(7, 8)));
}

TEST(ProtobufTimestampCoding, DecodesTheWireForm) {
    const auto fixture = loadFixture("fixtures/timestamp.json");
    for (const auto& c : fixture["decodes"]) {
        // The trace prints the fixture's JSON, the only thing that tells one failing case from
        // another.
        SCOPED_TRACE(c["json"].dump());
        const auto t = decodeWire<ProtobufTimestamp>(c["json"]);
        EXPECT_EQ(Access::seconds(t), c["seconds"].get<std::int64_t>());
        EXPECT_EQ(Access::nanos(t), c["nanos"].get<std::int32_t>());
    }
}

TEST(ProtobufTimestampCoding, RejectsMalformedWireForms) {
    testing::expectFailures<ProtobufTimestamp>(loadFixture("fixtures/timestamp.json"));
}

TEST(ProtobufTimestampCoding, EncodesBothMembersAlways) {
    // The comparison is on exact text, so member order matters as well as the zero nanos being
    // written out.
    EXPECT_EQ(encodeWire(Access::make(5, 0)), R"({"seconds":5,"nanos":0})");
    EXPECT_EQ(encodeWire(Access::make(-1, 250'000'000)), R"({"seconds":-1,"nanos":250000000})");
    // The lowest seconds with the highest nanos must survive a full trip through the text.
    const auto t = Access::make(std::numeric_limits<std::int64_t>::min(), 999'999'999);
    EXPECT_EQ(decodeWire<ProtobufTimestamp>(encodeWire(t)), t);
}

}  // namespace
}  // namespace kestrova
