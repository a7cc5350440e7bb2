// Every kind of DecodingError, with the exact coding path and text a caller builds its report from.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "TestRecords.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/UUID.h"

namespace {

using coding::DecodingError;
using coding::JSONDecoder;
using Kind = coding::DecodingError::Kind;
using namespace coding_test;

// One row of the error table. The decode is stored as a function so that it throws when
// decodingError runs it, not while the table is being built.
struct ErrorCase {
    const char* name;
    std::function<void()> run;
    Kind kind;
    // Empty means the error belongs to the top-level value. Array positions appear as "Index 1",
    // counted from zero.
    std::vector<std::string> path;
    std::string description;
    std::string type;  // expected type (typeMismatch, valueNotFound) or missing key (keyNotFound)
};

JSONDecoder plain() { return JSONDecoder{}; }

// Rows use this when the JSON has snake_case names or an ISO 8601 date. It also makes the missing
// key text mention the converted name when that differs from the key asked for.
JSONDecoder snakeDecoder() {
    JSONDecoder decoder;
    decoder.keyDecodingStrategy = coding::KeyDecodingStrategy::convertFromSnakeCase();
    decoder.dateDecodingStrategy = coding::DateDecodingStrategy::iso8601();
    return decoder;
}

// Packs the reading of one member into a function to be run later. Arguments are taken by value
// and copied into the closure, because the caller's temporaries are gone by the time it runs. The
// inner lambda may use references, since it finishes within the outer call.
template <class T>
std::function<void()> decodeMember(JSONDecoder decoder, std::string json, std::string key) {
    return [=] { decodeWith(decoder, json, [&](const coding::Decoder& d) { return d.container().decode<T>(key); }); };
}

// Decodes the entire document as T, so errors about the top-level value have an empty path. The
// decoded value is dropped, as the rows expect an exception.
template <class T>
std::function<void()> whole(JSONDecoder decoder, std::string json) {
    return [=] { decoder.decode<T>(json); };
}

// Puts records inside an array inside an object, so that an error in one of them has both a key
// and an index in its path.
struct Listing {
    std::vector<Location> items;
    static Listing decode(const coding::Decoder& decoder) {
        return {decoder.container().decode<std::vector<Location>>("items")};
    }
};

TEST(DecodingErrors, CarryKindPathAndThePlatformsText) {
    // Shared by two rows that differ only in path. The second uses the snake_case decoder, yet its
    // text has no "converted to" part, because "country" is the same in both forms.
    const std::string noCountry =
        "No value associated with key CodingKeys(stringValue: \"country\", intValue: nil) (\"country\").";
    // For a missing key the path stops at the object that lacks it, and the key is reported
    // separately; for a bad value the path includes the member. A value of another JSON type is a
    // typeMismatch, while a number that does not fit or a string with bad content is
    // dataCorrupted. Null has its own wording for a member, an array element, a top-level scalar
    // and a record. The std::int32_t row expects "Int" because that type is the same as int here.
    // "userID" cannot match since "user_id" converts to "userId".
    const std::vector<ErrorCase> cases = {
        {"missing key", whole<Location>(plain(), R"({"city":"Lyon"})"), Kind::keyNotFound, {}, noCountry, "country"},
        {"missing key inside an array", whole<Listing>(snakeDecoder(), R"({"items":[{"country":"FR"},{"city":"Lyon"}]})"),
         Kind::keyNotFound, {"items", "Index 1"}, noCountry, "country"},
        {"missing key converted to snake_case", decodeMember<int>(snakeDecoder(), "{}", "appVersion"), Kind::keyNotFound, {},
         "No value associated with key CodingKeys(stringValue: \"appVersion\", intValue: nil) (\"appVersion\"), "
         "converted to app_version.",
         "appVersion"},
        {"a run of capitals never comes back from snake_case", decodeMember<int>(snakeDecoder(), R"({"user_id":1})", "userID"),
         Kind::keyNotFound, {},
         "No value associated with key CodingKeys(stringValue: \"userID\", intValue: nil) (\"userID\"), with divergent "
         "representation userId, converted to user_id.",
         "userID"},
        {"string for an integer", decodeMember<int>(plain(), R"({"count":"5"})", "count"), Kind::typeMismatch, {"count"},
         "Expected to decode Int but found a string/data instead.", "Int"},
        {"number for a string", decodeMember<std::string>(plain(), R"({"title":5})", "title"), Kind::typeMismatch, {"title"},
         "Expected to decode String but found a number instead.", "String"},
        {"number for a bool", decodeMember<bool>(plain(), R"({"flag":1})", "flag"), Kind::typeMismatch, {"flag"},
         "Expected to decode Bool but found a number instead.", "Bool"},
        {"array for a record", whole<Location>(plain(), "[]"), Kind::typeMismatch, {},
         "Expected to decode Dictionary<String, Any> but found an array instead.", "Dictionary<String, Any>"},
        {"object for a list", decodeMember<std::vector<int>>(plain(), R"({"ids":{}})", "ids"), Kind::typeMismatch, {"ids"},
         "Expected to decode Array<Any> but found a dictionary instead.", "Array<Any>"},
        {"null member", decodeMember<int>(plain(), R"({"count":null})", "count"), Kind::valueNotFound, {"count"},
         "Expected Int value but found null instead.", "Int"},
        {"null element", decodeMember<std::vector<std::int64_t>>(plain(), R"({"ids":[1,null]})", "ids"), Kind::valueNotFound,
         {"ids", "Index 1"}, "Expected Int64 but found null instead.", "Int64"},
        {"null top-level scalar", whole<double>(plain(), "null"), Kind::valueNotFound, {},
         "Expected Double but found null value instead.", "Double"},
        {"null record", decodeMember<Location>(plain(), R"({"place":null})", "place"), Kind::valueNotFound, {"place"},
         "Cannot get keyed decoding container -- found null value instead.", "KeyedDecodingContainer<CodingKeys>"},
        {"fraction for an integer", decodeMember<int>(plain(), R"({"count":5.5})", "count"), Kind::dataCorrupted, {"count"},
         "Parsed JSON number <5.5> does not fit in Int.", ""},
        {"Int32 overflow", decodeMember<std::int32_t>(plain(), R"({"nanos":2147483648})", "nanos"), Kind::dataCorrupted,
         {"nanos"}, "Parsed JSON number <2147483648> does not fit in Int.", ""},
        {"Int64 overflow", decodeMember<std::int64_t>(plain(), R"({"seconds":9223372036854775808})", "seconds"),
         Kind::dataCorrupted, {"seconds"}, "Parsed JSON number <9223372036854775808> does not fit in Int64.", ""},
        {"negative unsigned", decodeMember<std::uint16_t>(plain(), R"({"n":-1})", "n"), Kind::dataCorrupted, {"n"},
         "Parsed JSON number <-1> does not fit in UInt16.", ""},
        {"not JSON", whole<Location>(plain(), R"({"country": )"), Kind::dataCorrupted, {},
         "The given data was not valid JSON.", ""},
        {"empty body", whole<Location>(plain(), ""), Kind::dataCorrupted, {}, "The given data was not valid JSON.", ""},
        {"trailing comma", whole<std::vector<int>>(plain(), "[1,]"), Kind::dataCorrupted, {},
         "The given data was not valid JSON.", ""},
        {"integer without a case", decodeMember<ApplyType>(plain(), R"({"applyType":7})", "applyType"), Kind::dataCorrupted,
         {"applyType"}, "Cannot initialize ApplyType from invalid Int value 7", ""},
        {"text without a case", decodeMember<RemoteKind>(plain(), R"({"remote":"REMOTE"})", "remote"), Kind::dataCorrupted,
         {"remote"}, "Cannot initialize RemoteKind from invalid String value REMOTE", ""},
        {"empty URL", decodeMember<foundation::URL>(plain(), R"({"offerUrl":""})", "offerUrl"), Kind::dataCorrupted,
         {"offerUrl"}, "Invalid URL string.", ""},
        {"UUID without hyphens", decodeMember<foundation::UUID>(plain(), R"({"id":"0123456789abcdef0123456789abcdef"})", "id"),
         Kind::dataCorrupted, {"id"}, "Attempted to decode UUID from invalid UUID string.", ""},
        {"Base64 with a stray character", decodeMember<foundation::Data>(plain(), R"({"blob":"AA*="})", "blob"),
         Kind::dataCorrupted, {"blob"}, "Encountered Data is not valid Base64.", ""},
        {"ISO 8601 with fractional seconds",
         decodeMember<foundation::Date>(snakeDecoder(), R"({"start_date":"2023-04-05T06:07:08.123Z"})", "startDate"),
         Kind::dataCorrupted, {"startDate"}, "Expected date string to be ISO8601-formatted.", ""},
    };
    for (const auto& c : cases) {
        // Adds the row's name to every failure message from this pass of the loop, as the line
        // numbers are the same for all rows.
        SCOPED_TRACE(c.name);
        DecodingError error = decodingError(c.run);
        EXPECT_EQ(error.kind(), c.kind);
        EXPECT_EQ(coding::pathStrings(error.codingPath()), c.path);
        EXPECT_EQ(error.debugDescription(), c.description);
        // The type column has two meanings, so the kind decides which accessor it is compared
        // with. In dataCorrupted rows the column is empty, and the error's type is expected to be
        // empty as well.
        if (c.kind == Kind::keyNotFound) {
            EXPECT_EQ(error.key().stringValue, c.type);
        } else {
            EXPECT_EQ(error.type(), c.type);
        }
    }
}

TEST(DecodingErrors, PathsRunThroughNestedContainersAndIndices) {
    const std::string json = R"({"outer":{"rows":[[1,2],[3,"x"]]}})";
    DecodingError error = decodingError([&] {
        decodeWith(plain(), json, [](const coding::Decoder& d) {
            auto rows = d.container().nestedContainer("outer").nestedUnkeyedContainer("rows");
            // Opening a nested container moves the outer cursor on even though the result is
            // dropped. This skips [1,2], so the next call opens [3,"x"] at index 1.
            rows.nestedUnkeyedContainer();
            auto second = rows.nestedUnkeyedContainer();
            // Reads the 3 and moves on to "x". The following read fails there, which gives the
            // second "Index 1" in the path.
            second.decode<int>();
            return second.decode<int>();
        });
    });
    EXPECT_EQ(error.kind(), Kind::typeMismatch);
    EXPECT_EQ(coding::pathStrings(error.codingPath()), (std::vector<std::string>{"outer", "rows", "Index 1", "Index 1"}));
    // ASSERT rather than EXPECT, because the lines below index the path at 3 and must not run if
    // it is shorter.
    ASSERT_EQ(error.codingPath().size(), 4u);
    // A path element for an array position carries the number as well as its text, while one for
    // an object key, such as "outer", has no number.
    EXPECT_EQ(error.codingPath()[3].intValue, 1);
    EXPECT_EQ(error.codingPath()[3].description(), "_JSONKey(stringValue: \"Index 1\", intValue: 1)");
    EXPECT_FALSE(error.codingPath()[0].intValue.has_value());
    // what() puts the kind, the path joined with dots and the description into one line. STREQ
    // compares the characters, where EXPECT_EQ would compare pointers.
    EXPECT_STREQ(error.what(), "typeMismatch at outer.rows.Index 1.Index 1: Expected to decode Int but found a string/data instead.");
}

TEST(DecodingErrors, UnkeyedContainerAtEnd) {
    DecodingError error = decodingError([] {
        decodeWith(plain(), "[1,2]", [](const coding::Decoder& d) {
            auto array = d.unkeyedContainer();
            array.decode<int>();
            array.decode<int>();
            // Both elements have been used up, so this third read throws. The path names the
            // position that would have come next, Index 2, which equals the element count.
            return array.decode<int>();
        });
    });
    EXPECT_EQ(error.kind(), Kind::valueNotFound);
    EXPECT_EQ(coding::pathStrings(error.codingPath()), std::vector<std::string>{"Index 2"});
    EXPECT_EQ(error.debugDescription(), "Unkeyed container is at end.");
}

TEST(DecodingErrors, NestedContainerForAMissingKey) {
    DecodingError error = decodingError([] {
        decodeWith(plain(), R"({"a":{}})", [](const coding::Decoder& d) {
            // The throw comes from nestedContainer("b"), so contains is never reached. As with a
            // plain missing key, the path names the object that was searched, "a", and "b" appears
            // only in the text, which is worded differently from that of decode.
            return d.container().nestedContainer("a").nestedContainer("b").contains("c");
        });
    });
    EXPECT_EQ(error.kind(), Kind::keyNotFound);
    EXPECT_EQ(coding::pathStrings(error.codingPath()), std::vector<std::string>{"a"});
    EXPECT_EQ(error.debugDescription(),
              "Cannot get KeyedDecodingContainer<CodingKeys> -- no value found for key CodingKeys(stringValue: \"b\", "
              "intValue: nil) (\"b\")");
}

TEST(DecodingErrors, DecodeFunctionsRaiseTheirOwnDataCorruptedErrors) {
    DecodingError error = decodingError([] {
        decodeWith(plain(), R"({"range":{"min":5,"max":2}})", [](const coding::Decoder& d) {
            auto range = d.container().nestedContainer("range");
            // dataCorruptedError builds the error and leaves the throwing to the caller. It adds
            // the given key to the container's own path, so 5 > 2 is reported at range, max with
            // the text passed in.
            if (range.decode<int>("min") > range.decode<int>("max")) throw range.dataCorruptedError("max", "max below min");
            // Not reached with this document; it gives the lambda an int result for decodeWith to
            // return.
            return 0;
        });
    });
    EXPECT_EQ(error.kind(), Kind::dataCorrupted);
    EXPECT_EQ(coding::pathStrings(error.codingPath()), (std::vector<std::string>{"range", "max"}));
    EXPECT_EQ(error.debugDescription(), "max below min");
}

}  // namespace
