/*
 * Checks how JSONDecoder turns JSON text into C++ values, covering numbers, strings, dates, key
 * conversion, container cursors, nesting depth and use from several threads. A test sets the
 * decoder's strategies, feeds it a small document, then compares the value or the kind of the
 * DecodingError raised. Values are read either through a type with a static decode function,
 * handed to decode<T>, or through a lambda that decodeWith runs on the root Decoder. The member
 * helper wraps the second route for reading one key. Expected values often sit right at a limit,
 * so a change that loosens or tightens a rule by one step fails here.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <thread>

#include "TestRecords.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/UUID.h"

namespace {

using coding::DecodingError;
using coding::JSONDecoder;
using Kind = coding::DecodingError::Kind;
using namespace coding_test;

// Returns a fresh decoder by value, so a test may change its copy without affecting another. With
// it "app_version" in the JSON is found as "appVersion", and dates must be ISO 8601 text.
JSONDecoder snake() {
    JSONDecoder decoder;
    decoder.keyDecodingStrategy = coding::KeyDecodingStrategy::convertFromSnakeCase();
    decoder.dateDecodingStrategy = coding::DateDecodingStrategy::iso8601();
    return decoder;
}

// Reads one member of a top-level object as T, which the caller has to name because no argument
// mentions it. It uses the plain decode, so an absent key throws even when T is an optional. The
// lambda can hold key by reference because it runs before decodeWith returns.
template <class T>
T member(const JSONDecoder& decoder, const std::string& json, const std::string& key) {
    return decodeWith(decoder, json, [&](const coding::Decoder& d) { return d.container().decode<T>(key); });
}

TEST(Decoder, ReadsARecordWithSnakeCaseKeysInAnyOrderAndIgnoresUnknownMembers) {
    // The unknown member comes first and holds a nested array and object, so skipping it means
    // stepping over a whole subtree. The second field of the expected record has no member in the
    // JSON and ends up as nullopt instead of raising an error.
    auto location = snake().decode<Location>(R"({"extra":[1,{"x":2}],"sub_state":"IDF","city":"Paris","country":"FR"})");
    EXPECT_EQ(location, (Location{"FR", std::nullopt, "Paris", "IDF"}));
}

TEST(Decoder, DecodeIfPresentTreatsAbsentAndNullAlikeButNotAWrongType) {
    JSONDecoder decoder;
    // Both lambdas produce an optional int, but this one goes through decode and the next through
    // decodeIfPresent. They differ on "{}": the first throws keyNotFound, the second gives
    // nullopt.
    auto read = [&](const std::string& json) { return member<std::optional<int>>(decoder, json, "n"); };
    auto readIfPresent = [&](const std::string& json) {
        return decodeWith(decoder, json, [](const coding::Decoder& d) { return d.container().decodeIfPresent<int>("n"); });
    };
    EXPECT_EQ(readIfPresent("{}"), std::nullopt);
    EXPECT_EQ(readIfPresent(R"({"n":null})"), std::nullopt);
    EXPECT_EQ(readIfPresent(R"({"n":3})"), 3);
    // The text "3" is not converted to a number, and because the member is present and not null
    // the failure is raised rather than turned into nullopt.
    EXPECT_EQ(decodingError([&] { readIfPresent(R"({"n":"3"})"); }).kind(), Kind::typeMismatch);
    // Asking a keyed container for null still requires the key, so an absent member raises
    // keyNotFound and is not reported as null. The value 0 is not null either.
    auto isNil = [&](const std::string& json) {
        return decodeWith(decoder, json, [](const coding::Decoder& d) { return d.container().decodeNil("n"); });
    };
    EXPECT_TRUE(isNil(R"({"n":null})"));
    EXPECT_FALSE(isNil(R"({"n":0})"));
    EXPECT_EQ(decodingError([&] { isNil("{}"); }).kind(), Kind::keyNotFound);
    // An array of two elements is read three times. The null is stepped over and gives nullopt,
    // and so does the read past the end, where a plain decode would throw valueNotFound.
    auto elements = decodeWith(decoder, "[1,null]", [](const coding::Decoder& d) {
        auto array = d.unkeyedContainer();
        std::vector<std::optional<int>> out;
        for (int i = 0; i < 3; ++i) out.push_back(array.decodeIfPresent<int>());  // the third is past the end
        return out;
    });
    EXPECT_EQ(elements, (std::vector<std::optional<int>>{1, std::nullopt, std::nullopt}));
    // A plain read of an optional still needs the key; null gives no value.
    EXPECT_EQ(decodingError([&] { read("{}"); }).kind(), Kind::keyNotFound);
    EXPECT_EQ(read(R"({"n":null})"), std::nullopt);
}

TEST(Decoder, IntegersAreStrict) {
    JSONDecoder decoder;
    // The limits must come back exactly, which rules out a detour through double:
    // 9223372036854775807 would round up to 9223372036854775808 there.
    EXPECT_EQ(member<std::int64_t>(decoder, R"({"v":-9223372036854775808})", "v"), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(member<std::int64_t>(decoder, R"({"v":9223372036854775807})", "v"), std::numeric_limits<std::int64_t>::max());
    // This value is above the int64 maximum, so it is readable only if large numbers keep an
    // unsigned form.
    EXPECT_EQ(member<std::uint64_t>(decoder, R"({"v":18446744073709551615})", "v"), std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(member<std::int32_t>(decoder, R"({"v":-2147483648})", "v"), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(member<std::int8_t>(decoder, R"({"v":-128})", "v"), -128);
    EXPECT_EQ(member<int>(decoder, R"({"v":5.0})", "v"), 5);  // a whole number written with a fraction
    EXPECT_EQ(member<int>(decoder, R"({"v":1e3})", "v"), 1000);
    // Reading these as int fails for different reasons: a fraction, another JSON type, null, one
    // step beyond either end of a 32-bit int, and 1e20, which is whole but far too large. The JSON
    // text is streamed into the assertion so that a failure shows which entry was accepted.
    const std::vector<std::string> rejected = {
        R"({"v":5.5})",  R"({"v":"5"})",        R"({"v":true})",        R"({"v":null})",
        R"({"v":[5]})",  R"({"v":2147483648})", R"({"v":-2147483649})", R"({"v":1e20})",
    };
    for (const auto& json : rejected) {
        EXPECT_THROW(member<int>(decoder, json, "v"), DecodingError) << json;
    }
    // One above the int8 maximum of 127; the value must not wrap round to -128.
    EXPECT_THROW(member<std::int8_t>(decoder, R"({"v":128})", "v"), DecodingError);
    EXPECT_THROW(member<std::uint64_t>(decoder, R"({"v":-1})", "v"), DecodingError);
}

TEST(Decoder, FloatingPointAcceptsIntegersAndBoolsAreOnlyBools) {
    JSONDecoder decoder;
    EXPECT_EQ(member<double>(decoder, R"({"v":3})", "v"), 3.0);
    EXPECT_EQ(member<double>(decoder, R"({"v":-0.25})", "v"), -0.25);
    // A double cannot hold this integer exactly. The decoded value and the C++ literal both round
    // to 2 to the power 64, so they compare equal.
    EXPECT_EQ(member<double>(decoder, R"({"v":18446744073709551615})", "v"), 18446744073709551615.0);
    EXPECT_EQ(member<float>(decoder, R"({"v":0.5})", "v"), 0.5f);
    // 1e300 is a valid double but lies beyond the float maximum of about 3.4e38, and it has to
    // raise an error instead of becoming infinity.
    EXPECT_THROW(member<float>(decoder, R"({"v":1e300})", "v"), DecodingError);
    EXPECT_THROW(member<double>(decoder, R"({"v":"1.5"})", "v"), DecodingError);
    EXPECT_TRUE(member<bool>(decoder, R"({"v":true})", "v"));
    EXPECT_FALSE(member<bool>(decoder, R"({"v":false})", "v"));
    EXPECT_THROW(member<bool>(decoder, R"({"v":"true"})", "v"), DecodingError);
}

TEST(Decoder, StringsKeepEscapesAndUnicode) {
    JSONDecoder decoder;
    EXPECT_EQ(member<std::string>(decoder, R"({"v":"a\"b\\c\/d\n\u00e9\ud83d\ude00"})", "v"),
              "a\"b\\c/d\n\xC3\xA9\xF0\x9F\x98\x80");
}

TEST(Decoder, ContainsAndAllKeysSeeConvertedKeysButDictionariesKeepTheirKeys) {
    // Collects what a decode function can see of the keys. Its own lookups use converted names,
    // including "countsByName" for the map member.
    struct Probe {
        bool hasAppVersion, hasWireName;
        std::vector<std::string> keys;
        std::map<std::string, int> counts;
        static Probe decode(const coding::Decoder& d) {
            auto c = d.container();
            return {c.contains("appVersion"), c.contains("app_version"), c.allKeys(),
                    c.decode<std::map<std::string, int>>("countsByName")};
        }
    };
    // Leading and trailing underscores survive conversion, so "_private_key_" becomes
    // "_privateKey_". Conversion applies to the member name "counts_by_name" but not inside the
    // map, where keys are data: "job_ads" stays as it is.
    auto probe = snake().decode<Probe>(
        R"({"app_version":1,"id":2,"_private_key_":3,"counts_by_name":{"job_ads":4,"savedJobs":5}})");
    EXPECT_TRUE(probe.hasAppVersion);
    EXPECT_FALSE(probe.hasWireName);
    // The expected vector fixes the order too: allKeys follows the order of the document and is
    // not sorted.
    EXPECT_EQ(probe.keys, (std::vector<std::string>{"appVersion", "id", "_privateKey_", "countsByName"}));
    EXPECT_EQ(probe.counts, (std::map<std::string, int>{{"job_ads", 4}, {"savedJobs", 5}}));
}

TEST(Decoder, ASnakeCaseMemberMatchesOnlyTheKeyItConvertsTo) {
    // Near misses share the length and the first and last letters of the converted key.
    struct Case {
        const char* wireKey;
        const char* key;
        bool matches;
    };
    // Rows show the edges of the conversion. A run of underscores counts as one break ("a__b"
    // gives "aB"), and the first word is lowercased once there is a break ("URL_path" gives
    // "urlPath"). A name without a break is left alone, so "Ab" does not match "ab". A leading
    // underscore is kept, so "_id" does not match "id".
    const Case cases[] = {
        {"user_i", "userI", true},     {"user_i", "useri", false}, {"a_b", "aB", true},
        {"a__b", "aB", true},          {"URL_path", "urlPath", true}, {"ab_cd_ef", "abCdEf", true},
        {"ab_cd_ef", "abCxEf", false}, {"Ab", "ab", false},        {"Ab", "Ab", true},
        {"_id", "_id", true},          {"_id", "id", false},
    };
    // A member function of a local struct cannot use the enclosing function's automatic variables,
    // so the key is passed through a static. It has to be set before each decode call.
    static const char* key = nullptr;
    struct Probe {
        bool found;
        static Probe decode(const coding::Decoder& d) { return {d.container().contains(key)}; }
    };
    for (const auto& c : cases) {
        key = c.key;
        // An unrelated member is placed first, so the lookup has to pass over a name that does not
        // match before it meets the one under test.
        const std::string json = std::string(R"({"other_member":0,")") + c.wireKey + R"(":1})";
        EXPECT_EQ(snake().decode<Probe>(json).found, c.matches) << c.wireKey << " / " << c.key;
    }
}

TEST(Decoder, MemberNamesRememberedFromEarlierObjectsAndDocumentsStillMatchOnlyThemselves) {
    // Two names that differ only in the middle (their ends decide where a converted name is kept),
    // read in either order, with documents of more distinct names than are kept in between.
    struct Pair {
        int x = 0, y = 0;
        // "abcdefgh_x_ijklmnop" converts to "abcdefghXIjklmnop". The two converted names have the
        // same length and differ in the ninth character alone, so comparing length or ends cannot
        // tell them apart.
        static Pair decode(const coding::Decoder& d) {
            auto c = d.container();
            return {c.decode<int>("abcdefghXIjklmnop"), c.decode<int>("abcdefghYIjklmnop")};
        }
        bool operator==(const Pair&) const = default;
    };
    // Reads the first and the last of 600 members, so both ends of a long run of names have to
    // resolve correctly.
    struct Many {
        int first = 0, last = 0;
        static Many decode(const coding::Decoder& d) {
            auto c = d.container();
            return {c.decode<int>("memberName0"), c.decode<int>("memberName599")};
        }
    };
    std::string many = "{";
    // The comma goes before every member but the first, giving "member_name_0":0, then
    // ,"member_name_1":1 and so on. Each value equals the number in its name, so a mixed-up lookup
    // shows in the result.
    for (int i = 0; i < 600; ++i) many += (i ? ",\"member_name_" : "\"member_name_") + std::to_string(i) + "\":" + std::to_string(i);
    many += "}";
    // One decoder serves all three rounds, so from the second round on the same names return after
    // the 600 others have gone through.
    const auto decoder = snake();
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(decoder.decode<Pair>(R"({"abcdefgh_x_ijklmnop":1,"abcdefgh_y_ijklmnop":2})"), (Pair{1, 2}));
        // The first object lists y before x, so the expected pair is {4, 3}: values follow names,
        // not positions.
        EXPECT_EQ(decoder.decode<std::vector<Pair>>(
                      R"([{"abcdefgh_y_ijklmnop":3,"abcdefgh_x_ijklmnop":4},{"abcdefgh_x_ijklmnop":5,"abcdefgh_y_ijklmnop":6}])"),
                  (std::vector<Pair>{{4, 3}, {5, 6}}));
        // Here x is found, but z has taken the place of y. A match on anything less than the full
        // name would accept z and hide the missing key.
        EXPECT_EQ(decodingError([&] { decoder.decode<Pair>(R"({"abcdefgh_x_ijklmnop":1,"abcdefgh_z_ijklmnop":2})"); }).kind(),
                  Kind::keyNotFound);
        const Many read = decoder.decode<Many>(many);
        EXPECT_EQ(read.first, 0);
        EXPECT_EQ(read.last, 599);
    }
}

TEST(Decoder, ALenientWrapperDropsElementsThatFailWithoutFailingTheList) {
    // Text, null, a record without a country and a numeric country all fail to decode as Location.
    // Safe turns each failure into an empty value, and the list carries on with the next element.
    auto items = snake().decode<std::vector<Safe<Location>>>(
        R"([{"country":"FR"},"text",null,{"city":"Lyon"},{"country":7},{"country":"DE","city":"Berlin"}])");
    std::vector<Location> kept;
    for (auto& item : items)
        if (item.value) kept.push_back(*item.value);
    // Failed elements keep their place as empty wrappers, so the size is still 6; leaving them out
    // is up to the caller, as the loop above does.
    EXPECT_EQ(items.size(), 6u);
    EXPECT_EQ(kept, (std::vector<Location>{{"FR", {}, {}, {}}, {"DE", {}, "Berlin", {}}}));
    // The list itself must still be an array.
    EXPECT_EQ(decodingError([] { snake().decode<std::vector<Safe<Location>>>("{}"); }).kind(), Kind::typeMismatch);
}

TEST(Decoder, UnkeyedDecodeStaysOnAnElementThatFailedSoAnotherTypeCanBeTried) {
    // Expected run: 1 is read as int; "two" fails as int and is then read as string; null is taken
    // by decodeNil; 3 is read as int. If a failed decode moved the cursor, the string read would
    // land on the null instead.
    auto values = decodeWith(JSONDecoder{}, R"([1,"two",null,3])", [](const coding::Decoder& d) {
        std::vector<std::string> out;
        auto array = d.unkeyedContainer();
        EXPECT_EQ(array.count(), 4);
        while (!array.isAtEnd()) {
            // Moves on only when the element is null; otherwise it returns false and leaves the
            // element for the reads below. After a null the loop must continue, because the cursor
            // already points at the next element.
            if (array.decodeNil()) {
                out.push_back("nil");
                continue;
            }
            try {
                out.push_back(std::to_string(array.decode<int>()));
            } catch (const DecodingError&) {
                out.push_back(array.decode<std::string>());
            }
        }
        return out;
    });
    EXPECT_EQ(values, (std::vector<std::string>{"1", "two", "nil", "3"}));
}

TEST(Decoder, SuperDecodersReadAMemberOrAnElementOnTheirOwn) {
    struct Result {
        bool absentIsNull;
        std::vector<std::string> absentPath;
        std::optional<Location> lenient;
        std::string element;
        static Result decode(const coding::Decoder& d) {
            auto c = d.container();
            Result r;
            // A missing key does not throw here. The decoder returned stands for null, and its
            // path already ends in the key asked for.
            auto absent = c.superDecoder("missing");
            r.absentIsNull = absent.singleValueContainer().decodeNil();
            r.absentPath = coding::pathStrings(absent.codingPath());
            // The place has a city but no country, so Location fails and the wrapper comes back
            // empty without disturbing the reads that follow.
            r.lenient = Safe<Location>::decode(c.superDecoder("place")).value;
            auto list = c.nestedUnkeyedContainer("list");
            // Taking a super decoder from an unkeyed container uses up one element, which is why
            // the list of one is at its end afterwards.
            r.element = list.superDecoder().singleValueContainer().decode<std::string>();
            EXPECT_TRUE(list.isAtEnd());
            return r;
        }
    };
    auto result = JSONDecoder{}.decode<Result>(R"({"place":{"city":"Lyon"},"list":["x"]})");
    EXPECT_TRUE(result.absentIsNull);
    EXPECT_EQ(result.absentPath, std::vector<std::string>{"missing"});
    EXPECT_FALSE(result.lenient.has_value());
    EXPECT_EQ(result.element, "x");
}

TEST(Decoder, RawValueEnumerations) {
    JSONDecoder decoder;
    // Raw values are matched by type as well as content: the number 2 selects fastApply, while the
    // text "2" and the unlisted -1 throw.
    EXPECT_EQ(member<ApplyType>(decoder, R"({"v":2})", "v"), ApplyType::fastApply);
    EXPECT_EQ(member<RemoteKind>(decoder, R"({"v":"HYBRID"})", "v"), RemoteKind::hybrid);
    EXPECT_EQ((member<std::vector<ApplyType>>(decoder, R"({"v":[1,3]})", "v")),
              (std::vector<ApplyType>{ApplyType::twoClicksApply, ApplyType::external}));
    EXPECT_THROW(member<ApplyType>(decoder, R"({"v":-1})", "v"), DecodingError);
    EXPECT_THROW(member<ApplyType>(decoder, R"({"v":"2"})", "v"), DecodingError);
    EXPECT_EQ(coding::caseForRawValue(kApplyTypeCases, 3), ApplyType::external);
    // The lookup itself reports an unlisted raw value as nullopt; it is decoding that turns this
    // into an error.
    EXPECT_EQ(coding::caseForRawValue(kApplyTypeCases, 4), std::nullopt);
    EXPECT_EQ(coding::rawValueOf(kRemoteKindCases, RemoteKind::onSite), "ON_SITE");
}

namespace outer::inner {
// Sits two namespaces deep, so that the name test shows both qualifiers being dropped.
struct Wrapped {};
}  // namespace outer::inner

TEST(Decoder, TypeNamesAreUnqualifiedAsErrorTextsGiveThem) {
    EXPECT_EQ(coding::typeName<ApplyType>(), "ApplyType");
    EXPECT_EQ(coding::typeName<Safe<Location>>(), "Safe<Location>");
    EXPECT_EQ(coding::typeName<outer::inner::Wrapped>(), "Wrapped");
    EXPECT_EQ(coding::typeName<std::vector<std::string>>(), "Array<String>");
    // The extra parentheses keep the preprocessor from splitting the macro argument at the comma
    // inside the template list. Names are built recursively, from the map down to the optional's
    // Int64.
    EXPECT_EQ((coding::typeName<std::map<std::string, std::optional<std::int64_t>>>()), "Dictionary<String, Optional<Int64>>");
    EXPECT_EQ(coding::typeName<int>(), "Int");
    EXPECT_EQ(coding::typeName<std::uint8_t>(), "UInt8");
}

TEST(Decoder, FoundationValues) {
    JSONDecoder decoder;
    // Lowercase hex digits are accepted, but uuidString gives uppercase.
    auto uuid = member<foundation::UUID>(decoder, R"({"v":"6ba7b810-9dad-11d1-80b4-00c04fd430c8"})", "v");
    EXPECT_EQ(uuid.uuidString(), "6BA7B810-9DAD-11D1-80B4-00C04FD430C8");
    EXPECT_EQ(member<foundation::URL>(decoder, R"({"v":"https://example.com/a?b=c"})", "v").absoluteString(),
              "https://example.com/a?b=c");
    EXPECT_EQ(member<foundation::Data>(decoder, R"({"v":"aGk="})", "v").toString(), "hi");
}

TEST(Decoder, DateStrategies) {
    using foundation::Date;
    const double april5 = 1680674828;  // 2023-04-05T06:07:08Z
    JSONDecoder iso = snake();
    EXPECT_EQ(member<Date>(iso, R"({"d":"2023-04-05T06:07:08Z"})", "d"), Date::fromTimeIntervalSince1970(april5));
    // The offset is subtracted to reach UTC: 08:07:08 at +02:00 is 06:07:08Z. The next line adds
    // five hours to 01:07:08 and arrives at the same instant.
    EXPECT_EQ(member<Date>(iso, R"({"d":"2023-04-05T08:07:08+02:00"})", "d"), Date::fromTimeIntervalSince1970(april5));
    EXPECT_EQ(member<Date>(iso, R"({"d":"2023-04-05T01:07:08-05:00"})", "d"), Date::fromTimeIntervalSince1970(april5));
    EXPECT_EQ(member<Date>(iso, R"({"d":"1969-12-31T23:59:59Z"})", "d"), Date::fromTimeIntervalSince1970(-1));
    EXPECT_EQ(member<Date>(iso, R"({"d":"2024-02-29T00:00:00Z"})", "d"), Date::fromTimeIntervalSince1970(1709164800));
    // Refused for, in order: fractional seconds, no zone, a space for the T, a lowercase t, 29
    // February outside a leap year, hour 24, an offset without a colon, a one-digit month, and
    // empty text. Each is a string with bad content, hence dataCorrupted; the number tried after
    // the loop is a typeMismatch.
    const std::vector<std::string> rejected = {
        "2023-04-05T06:07:08.123Z", "2023-04-05T06:07:08",       "2023-04-05 06:07:08Z", "2023-04-05t06:07:08Z",
        "2023-02-29T00:00:00Z",     "2023-04-05T24:00:00Z",      "2023-04-05T06:07:08+0200", "2023-4-05T06:07:08Z", ""};
    for (const auto& text : rejected) {
        DecodingError error = decodingError([&] { member<Date>(iso, R"({"d":")" + text + "\"}", "d"); });
        EXPECT_EQ(error.kind(), Kind::dataCorrupted) << text;
    }
    EXPECT_EQ(decodingError([&] { member<Date>(iso, R"({"d":0})", "d"); }).kind(), Kind::typeMismatch);

    JSONDecoder deferred;  // the platform's default: seconds since 2001-01-01
    EXPECT_EQ(member<Date>(deferred, R"({"d":12.5})", "d"), Date{12.5});
    JSONDecoder since1970;
    since1970.dateDecodingStrategy = coding::DateDecodingStrategy::secondsSince1970();
    // 978307200 is the number of seconds from 1970-01-01 to 2001-01-01, so it lands on Date's own
    // zero.
    EXPECT_EQ(member<Date>(since1970, R"({"d":978307200})", "d"), Date{0});
    JSONDecoder custom;
    // The function receives a decoder placed on the date value itself, so it reads through a
    // single value container. Doubling 4 to 8 proves that its result is the one used.
    custom.dateDecodingStrategy = coding::DateDecodingStrategy::customDate([](const coding::Decoder& d) {
        return Date{d.singleValueContainer().decode<double>() * 2};
    });
    EXPECT_EQ(member<Date>(custom, R"({"d":4})", "d"), Date{8});
}

TEST(Decoder, CustomKeysAndUserInfoReachDecodeFunctions) {
    JSONDecoder decoder;
    // Drops one leading "x", so "xcount" is looked up as "count". An empty key is fine too, since
    // substr(0, 1) on it returns an empty view.
    decoder.keyDecodingStrategy = coding::KeyDecodingStrategy::customKeys([](std::string_view key) {
        return std::string(key.substr(0, 1) == "x" ? key.substr(1) : key);
    });
    decoder.userInfo["scale"] = 10;
    auto value = decodeWith(decoder, R"({"xcount":4})", [](const coding::Decoder& d) {
        // any_cast needs the exact stored type. The literal 10 was stored as int, so a cast to
        // long, for example, would throw.
        return d.container().decode<int>("count") * std::any_cast<int>(d.userInfo().at("scale"));
    });
    EXPECT_EQ(value, 40);
}

TEST(Decoder, ReadsTextAndDataWithOrWithoutSpareCapacity) {
    // Every source holds a different country, so a result taken from the wrong buffer would show.
    std::string roomy = R"({"country":"FR"})";
    roomy.reserve(4096);  // parsed in place
    std::string tight = R"({"country":"DE"})";
    tight.shrink_to_fit();
    foundation::Data data = foundation::Data::fromString(R"({"country":"IT"})");
    data.mutableBytes().reserve(4096);
    EXPECT_EQ(snake().decode<Location>(roomy).country, "FR");
    EXPECT_EQ(snake().decode<Location>(tight).country, "DE");
    EXPECT_EQ(snake().decode<Location>(data).country, "IT");
    EXPECT_EQ(snake().decode<Location>(foundation::Data::fromString(R"({"country":"ES"})")).country, "ES");
    EXPECT_EQ(decodingError([] { snake().decode<Location>(foundation::Data{}); }).debugDescription(),
              "The given data was not valid JSON.");
}

// Decoding recurses from Tree::decode through the vector and back into Tree::decode, so the call
// stack grows with the nesting of the JSON. A vector may be declared here while Tree is still
// incomplete.
struct Tree {
    std::vector<Tree> children;
    static Tree decode(const coding::Decoder& d) { return {d.container().decode<std::vector<Tree>>("children")}; }
    // Follows the first child alone, which is enough for the single chain built by nestedTrees; a
    // leaf counts as 1.
    int depth() const { return children.empty() ? 1 : 1 + children.front().depth(); }
};

// Writes depth - 1 openings, one leaf and depth - 1 closings. For depth 2 that is
// {"children":[{"children":[]}]}.
std::string nestedTrees(int depth) {
    std::string json;
    for (int i = 1; i < depth; ++i) json += R"({"children":[)";
    json += R"({"children":[]})";
    for (int i = 1; i < depth; ++i) json += "]}";
    return json;
}

TEST(Decoder, DepthIsBoundedSoRecursiveRecordsCannotExhaustTheStack) {
    // JSON depth counts the object and the array of each level.
    int decodedDepth = 0;
    std::optional<DecodingError::Kind> tooDeep;
    // With two JSON levels per tree, 250 trees make 500 levels, which must pass, and 300 make 600,
    // which must be refused. An exception leaving a thread function would end the process, so the
    // expected error is caught inside and its kind handed out.
    std::thread worker([&] {
        decodedDepth = JSONDecoder{}.decode<Tree>(nestedTrees(250)).depth();
        try {
            JSONDecoder{}.decode<Tree>(nestedTrees(300));
        } catch (const DecodingError& error) {
            tooDeep = error.kind();
        }
    });
    // The results are plain variables written by the worker, so they may be read only after the
    // join.
    worker.join();
    EXPECT_EQ(decodedDepth, 250);
    EXPECT_EQ(tooDeep, Kind::dataCorrupted);
}

TEST(Decoder, NestedDocumentsAndThreadsDoNotShareState) {
    // A decode function that decodes another document while its own is being read.
    struct Outer {
        std::vector<int> inner;
        int after;
        // The inner document is parsed between two reads of the outer container, so c must still
        // give the right "after" once another decode has run to its end.
        static Outer decode(const coding::Decoder& d) {
            auto c = d.container();
            auto text = c.decode<std::string>("embedded");
            auto inner = JSONDecoder{}.decode<std::vector<int>>(text);
            return {inner, c.decode<int>("after")};
        }
    };
    auto outer = JSONDecoder{}.decode<Outer>(R"({"embedded":"[1,2,3]","after":9})");
    EXPECT_EQ(outer.inner, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(outer.after, 9);

    JSONDecoder shared = snake();
    std::vector<std::thread> threads;
    std::vector<int> ok(4, 0);
    for (int t = 0; t < 4; ++t) {
        // t is captured by value because the loop goes on changing it. Each thread writes its own
        // int in ok, so no lock is needed; a vector<bool> would pack neighbouring flags together
        // and lose that.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                // With i below 200 the numbers of different threads never overlap (0 to 199, 1000
                // to 1199 and so on), so a value leaking from another thread cannot pass as a
                // match.
                std::string country = std::to_string(t * 1000 + i);
                std::string json = R"({"country":")";
                json += country;
                json += "\"}";
                ok[t] += shared.decode<Location>(json).country == country;
            }
        });
    }
    // Joining comes before ok is read, and before the shared decoder goes out of scope.
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(ok, (std::vector<int>(4, 200)));
}

}  // namespace
