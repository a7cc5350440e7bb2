/*
 * Pins the exact JSON text the encoder produces for records, scalars, foundation values and dates,
 * and the errors it raises for values or call sequences it cannot write. Most tests pass a value
 * or a small record with an encode method to encodeToString and compare the whole string, so key
 * order, spacing and number formatting are all part of the expectation. A record opens containers
 * from the Encoder it is given, and a child container is finished as soon as its parent writes
 * again. Where converted keys or ISO 8601 dates matter, the tests share snakeEncoder; otherwise
 * they use a default JSONEncoder.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <stdexcept>

#include "TestRecords.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/UUID.h"

namespace {

using coding::JSONEncoder;
using namespace coding_test;

// Sets both strategies away from their defaults. A default encoder keeps keys as written and
// writes a date as its seconds since the reference date.
JSONEncoder snakeEncoder() {
    JSONEncoder encoder;
    encoder.keyEncodingStrategy = coding::KeyEncodingStrategy::convertToSnakeCase();
    encoder.dateEncodingStrategy = coding::DateEncodingStrategy::iso8601();
    return encoder;
}

// Test values are brace-initialised in field order, while the JSON follows the order of the calls
// in encode, so a reordering of either has to be matched in the test.
struct Form {
    std::string appVersion;
    std::string geoipCountryCode;
    std::optional<std::string> pageURLText;
    std::optional<std::int64_t> userID;
    std::map<std::string, int> countsByName;
    void encode(coding::Encoder& encoder) const {
        auto c = encoder.container();
        c.encode("appVersion", appVersion);
        c.encode("geoipCountryCode", geoipCountryCode);
        c.encodeIfPresent("pageURLText", pageURLText);
        c.encodeIfPresent("userID", userID);
        // The map's own keys are data, not member names: the snake-case strategy turns
        // countsByName into counts_by_name but leaves savedJobs inside it alone. std::map sorts
        // its keys, so job_ads comes first whatever the insertion order.
        c.encode("countsByName", countsByName);
    }
};

TEST(Encoder, WritesMembersInEncodeOrderWithSnakeCaseKeysAndLeavesOutEmptyOptionals) {
    Form form{"2.4.0", "FR", std::nullopt, 42, {{"savedJobs", 1}, {"job_ads", 2}}};
    EXPECT_EQ(snakeEncoder().encodeToString(form),
              R"({"app_version":"2.4.0","geoip_country_code":"FR","user_id":42,"counts_by_name":{"job_ads":2,"savedJobs":1}})");
    EXPECT_EQ(JSONEncoder{}.encodeToString(form),
              R"({"appVersion":"2.4.0","geoipCountryCode":"FR","userID":42,"countsByName":{"job_ads":2,"savedJobs":1}})");
    // The empty state and subState vanish completely instead of appearing as null.
    EXPECT_EQ(JSONEncoder{}.encodeToString(Location{"FR", std::nullopt, "Paris", std::nullopt}),
              R"({"country":"FR","city":"Paris"})");
}

TEST(Encoder, EscapesStringsAndKeepsUtf8AndSlashes) {
    // Mixes characters that have a short escape, control bytes that have none, and two- and
    // four-byte UTF-8 sequences. The slash also ends the \x1f escape, which would otherwise take
    // in following hex digits.
    std::string text = "q\"b\\s\n\t\r\b\f\x01\x1f/\xC3\xA9\xF0\x9F\x98\x80";
    EXPECT_EQ(JSONEncoder{}.encodeToString(text), "\"q\\\"b\\\\s\\n\\t\\r\\b\\f\\u0001\\u001f/\xC3\xA9\xF0\x9F\x98\x80\"");
    EXPECT_EQ(JSONEncoder{}.encodeToString(std::map<std::string, int>{{"a\"b", 1}}), R"({"a\"b":1})");
    struct Literals {
        void encode(coding::Encoder& encoder) const {
            auto c = encoder.container();
            // A literal is a const char array, which C++ converts to bool more readily than to
            // std::string. The expected "JOB" shows that it is written as text, not as true.
            c.encode("kind", "JOB");
            c.encode("view", std::string_view("a/b"));
        }
    };
    EXPECT_EQ(JSONEncoder{}.encodeToString(Literals{}), R"({"kind":"JOB","view":"a/b"})");
}

TEST(Encoder, Scalars) {
    JSONEncoder encoder;
    // A whole double loses its fraction, so 5.0 becomes 5, and exponents have at least two digits,
    // so 1e-7 becomes 1e-07.
    EXPECT_EQ(encoder.encodeToString(std::vector<double>{1.5, 5.0, 0.1, -0.25, 1e-7, 1e21}), "[1.5,5,0.1,-0.25,1e-07,1e+21]");
    // The minimum has no positive counterpart in int64, so formatting by negating first would
    // overflow.
    EXPECT_EQ(encoder.encodeToString(std::vector<std::int64_t>{std::numeric_limits<std::int64_t>::min(), 0, 7}),
              "[-9223372036854775808,0,7]");
    // This value is above the int64 maximum and not exactly representable as a double, so it has
    // to stay unsigned all the way to the text.
    EXPECT_EQ(encoder.encodeToString(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615");
    // A float is formatted at its own precision; widened to double first, 0.1f would print as
    // 0.10000000149011612.
    EXPECT_EQ(encoder.encodeToString(0.1f), "0.1");
    EXPECT_EQ(encoder.encodeToString(std::vector<bool>{true, false}), "[true,false]");
    // An array element keeps its position as null, unlike a keyed member written with
    // encodeIfPresent, which is dropped.
    EXPECT_EQ(encoder.encodeToString(std::vector<std::optional<int>>{1, std::nullopt}), "[1,null]");
    // Enums are written as the raw value from their case table: fastApply is paired with 2, and
    // hybrid below with "HYBRID".
    EXPECT_EQ(encoder.encodeToString(std::vector<ApplyType>{ApplyType::fastApply}), "[2]");
    EXPECT_EQ(encoder.encodeToString(RemoteKind::hybrid), R"("HYBRID")");
    EXPECT_EQ(encoder.encodeToString(std::vector<int>{}), "[]");
    EXPECT_EQ(encoder.encodeToString(std::map<std::string, int>{}), "{}");
}

TEST(Encoder, FoundationValues) {
    JSONEncoder encoder;
    auto uuid = foundation::UUID::fromString("6ba7b810-9dad-11d1-80b4-00c04fd430c8");
    ASSERT_TRUE(uuid);
    // Parsing accepts lower-case digits, but the output is upper case, so the text is not
    // preserved.
    EXPECT_EQ(encoder.encodeToString(*uuid), R"("6BA7B810-9DAD-11D1-80B4-00C04FD430C8")");
    auto url = foundation::URL::fromString("https://example.com/a?b=c");
    ASSERT_TRUE(url);
    EXPECT_EQ(encoder.encodeToString(*url), R"("https://example.com/a?b=c")");
    // Data is written as base64: two bytes give three symbols and one padding sign.
    EXPECT_EQ(encoder.encodeToString(foundation::Data::fromString("hi")), R"("aGk=")");
    EXPECT_EQ(encoder.encode(std::vector<int>{1}).toString(), "[1]");
}

TEST(Encoder, DateStrategies) {
    using foundation::Date;
    JSONEncoder iso = snakeEncoder();
    // The fraction is cut, not rounded: 828.9 stays at second 08.
    EXPECT_EQ(iso.encodeToString(Date::fromTimeIntervalSince1970(1680674828.9)), R"("2023-04-05T06:07:08Z")");
    // Before 1970 the cut must go downwards. Cutting -0.5 towards zero would give midnight on 1
    // January 1970 instead of the second before it.
    EXPECT_EQ(iso.encodeToString(Date::fromTimeIntervalSince1970(-0.5)), R"("1969-12-31T23:59:59Z")");
    EXPECT_EQ(iso.encodeToString(Date{0}), R"("2001-01-01T00:00:00Z")");
    EXPECT_EQ(JSONEncoder{}.encodeToString(Date{12.5}), "12.5");
    JSONEncoder since1970;
    since1970.dateEncodingStrategy = coding::DateEncodingStrategy::secondsSince1970();
    EXPECT_EQ(since1970.encodeToString(Date{0}), "978307200");
    JSONEncoder custom;
    // The closure gets an encoder for the date's own position, so it may write a whole object
    // where the date stood.
    custom.dateEncodingStrategy = coding::DateEncodingStrategy::customDate(
        [](const Date& date, coding::Encoder& encoder) {
            auto c = encoder.container();
            c.encode("t", date.timeIntervalSinceReferenceDate);
        });
    EXPECT_EQ(custom.encodeToString(std::vector<Date>{Date{1}}), R"([{"t":1}])");
    // NaN names no calendar moment, so the ISO strategy has nothing to write and throws.
    EXPECT_THROW(iso.encodeToString(Date{std::nan("")}), coding::EncodingError);
}

TEST(Encoder, NonFiniteNumbersAreInvalidValuesAtTheirPath) {
    struct Holder {
        std::vector<double> values;
        void encode(coding::Encoder& encoder) const { encoder.container().encode("values", values); }
    };
    try {
        // The value at index 0 is valid, so the path must show that the failure belongs to the
        // second element.
        JSONEncoder{}.encodeToString(Holder{{1.0, std::numeric_limits<double>::quiet_NaN()}});
        // FAIL records the failure and returns without throwing an EncodingError, so the catch
        // below cannot mistake it for the expected error.
        FAIL() << "no EncodingError";
    } catch (const coding::EncodingError& error) {
        EXPECT_EQ(error.kind(), coding::EncodingError::Kind::invalidValue);
        EXPECT_EQ(coding::pathStrings(error.codingPath()), (std::vector<std::string>{"values", "Index 1"}));
        EXPECT_EQ(error.debugDescription(), "Unable to encode Double.nan directly in JSON.");
    }
    EXPECT_THROW(JSONEncoder{}.encodeToString(-std::numeric_limits<double>::infinity()), coding::EncodingError);
}

TEST(Encoder, NestedContainersCloseWhenTheParentMovesOn) {
    struct Nested {
        void encode(coding::Encoder& encoder) const {
            auto c = encoder.container();
            c.encode("a", 1);
            auto inner = c.nestedContainer("inner");
            inner.encode("b", 2);
            auto list = inner.nestedUnkeyedContainer("list");
            list.encode(3);
            list.nestedContainer().encodeNil("n");
            c.encode("after", 4);  // finishes inner and list
            // A super encoder that nothing is written to still leaves its key, with an empty
            // object as the value.
            c.superEncoder("empty");
            // The same call can hold a bare value: the single value container puts "v" directly
            // under the key, with no object around it.
            c.superEncoder("value").singleValueContainer().encode(std::string("v"));
            auto again = encoder.container();  // the same container, still open
            again.encode("last", true);
        }
    };
    EXPECT_EQ(JSONEncoder{}.encodeToString(Nested{}),
              R"({"a":1,"inner":{"b":2,"list":[3,{"n":null}]},"after":4,"empty":{},"value":"v","last":true})");
}

TEST(Encoder, MisuseIsReportedNotWrittenAsBrokenJSON) {
    struct LateWrite {
        void encode(coding::Encoder& encoder) const {
            auto c = encoder.container();
            auto inner = c.nestedContainer("inner");
            c.encode("next", 1);
            // Writing "next" has already closed inner, so this key no longer has an object to go
            // into.
            inner.encode("late", 2);
        }
    };
    EXPECT_THROW(JSONEncoder{}.encodeToString(LateWrite{}), std::logic_error);
    struct TwoValues {
        void encode(coding::Encoder& encoder) const {
            auto single = encoder.singleValueContainer();
            single.encode(1);
            // One position holds one value; a second would leave 1 and 2 side by side without a
            // separator.
            single.encode(2);
        }
    };
    EXPECT_THROW(JSONEncoder{}.encodeToString(TwoValues{}), std::logic_error);
}

TEST(Encoder, ARecordThatWritesNothing) {
    struct Empty {
        void encode(coding::Encoder&) const {}
    };
    // Inside an array a silent record becomes an empty object, so the element count is kept. At
    // the top level, below, the same record is an error.
    EXPECT_EQ(JSONEncoder{}.encodeToString(std::vector<Empty>{Empty{}, Empty{}}), "[{},{}]");
    try {
        JSONEncoder{}.encodeToString(Empty{});
        FAIL() << "no EncodingError";
    } catch (const coding::EncodingError& error) {
        EXPECT_EQ(error.debugDescription(), "Top-level Empty did not encode any values.");
    }
}

TEST(Encoder, SnakeCaseRoundTripLosesRunsOfCapitals) {
    struct Keys {
        std::optional<int> appVersion;
        std::optional<int> userID;
        static Keys decode(const coding::Decoder& d) {
            auto c = d.container();
            return {c.decodeIfPresent<int>("appVersion"), c.decodeIfPresent<int>("userID")};
        }
        void encode(coding::Encoder& encoder) const {
            auto c = encoder.container();
            c.encodeIfPresent("appVersion", appVersion);
            c.encodeIfPresent("userID", userID);
        }
    };
    coding::JSONDecoder decoder;
    decoder.keyDecodingStrategy = coding::KeyDecodingStrategy::convertFromSnakeCase();
    // The loss is silent: decodeIfPresent finds no key matching userID and returns an empty
    // optional instead of throwing.
    Keys back = decoder.decode<Keys>(snakeEncoder().encodeToString(Keys{1, 2}));
    EXPECT_EQ(back.appVersion, 1);
    EXPECT_EQ(back.userID, std::nullopt);  // user_id is read as userId
}

}  // namespace
