#include <gtest/gtest.h>

#include <set>
#include <unordered_set>

#include "platform/foundation/Data.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/UUID.h"

using namespace foundation;

TEST(UUIDTests, ParsesEitherCaseAndWritesUpperCase) {
    const auto lower = UUID::fromString("3f2504e0-4f89-11d3-9a0c-0305e82c3301");
    const auto upper = UUID::fromString("3F2504E0-4F89-11D3-9A0C-0305E82C3301");
    const auto mixed = UUID::fromString("3f2504E0-4f89-11D3-9a0C-0305e82C3301");
    ASSERT_TRUE(lower && upper && mixed);
    EXPECT_EQ(*lower, *upper);
    EXPECT_EQ(*mixed, *upper);
    EXPECT_EQ(lower->uuidString(), "3F2504E0-4F89-11D3-9A0C-0305E82C3301");
    EXPECT_EQ(lower->bytes[0], 0x3F);
    EXPECT_EQ(lower->bytes[15], 0x01);
}

TEST(UUIDTests, RejectsMalformedText) {
    for (const char* text : {
             "",
             "3f2504e0-4f89-11d3-9a0c-0305e82c330",     // 35 characters
             "3f2504e0-4f89-11d3-9a0c-0305e82c33011",   // 37 characters
             "3f2504e04f8911d39a0c0305e82c3301",        // no hyphens
             "3f2504e0-4f89-11d3-9a0c-0305e82c330g",    // not hexadecimal
             "3f2504e0_4f89-11d3-9a0c-0305e82c3301",    // wrong separator
             "3f2504e-04f89-11d3-9a0c-0305e82c3301",    // hyphen misplaced
             "{3f2504e0-4f89-11d3-9a0c-0305e82c330}",   // braces
             " 3f2504e0-4f89-11d3-9a0c-0305e82c3301",   // leading space
         }) {
        EXPECT_FALSE(UUID::fromString(text).has_value()) << text;
    }
}

TEST(UUIDTests, RandomIsVersion4AndRoundTrips) {
    std::unordered_set<UUID> seen;
    for (int i = 0; i < 64; ++i) {
        const UUID u = UUID::random();
        const std::string text = u.uuidString();
        EXPECT_EQ(text[14], '4');
        EXPECT_NE(std::string("89AB").find(text[19]), std::string::npos) << text;
        EXPECT_EQ(UUID::fromString(text), u);
        seen.insert(u);
    }
    EXPECT_EQ(seen.size(), 64u);
}

TEST(DataTests, Base64RoundTripsEveryRemainder) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},
        {"foo", "Zm9v"},  {"foob", "Zm9vYg=="},  {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"client:secret", "Y2xpZW50OnNlY3JldA=="},
    };
    for (const auto& [plain, encoded] : cases) {
        EXPECT_EQ(Data::fromString(plain).base64EncodedString(), encoded);
        const auto decoded = Data::fromBase64(encoded);
        ASSERT_TRUE(decoded) << encoded;
        EXPECT_EQ(decoded->toString(), plain);
    }
    std::vector<std::uint8_t> all(256);
    for (int i = 0; i < 256; ++i) all[i] = static_cast<std::uint8_t>(i);
    const Data binary(all);
    const std::string text = binary.base64EncodedString();
    EXPECT_EQ(text.find('\n'), std::string::npos);
    EXPECT_NE(text.find('+'), std::string::npos);
    EXPECT_NE(text.find('/'), std::string::npos);
    EXPECT_EQ(Data::fromBase64(text), binary);
}

TEST(DataTests, Base64RejectsBadCharactersAndPadding) {
    for (const char* text : {
             "Zg",        // missing padding
             "Zg=",       // short padding
             "Z===",      // too much padding
             "Zg==Zg==",  // padding in the middle
             "Zm9v\n",    // line break
             "Zm9-",      // URL-safe alphabet
             "Zm9_",
             "Zm 9",
             "Zh==",      // non-zero bits under the padding
             "=Zm9",
         }) {
        EXPECT_FALSE(Data::fromBase64(text).has_value()) << text;
    }
}

TEST(DateTests, ConvertsBetweenEpochs) {
    const Date reference;
    EXPECT_EQ(reference.timeIntervalSince1970(), 978307200.0);
    const Date d = Date::fromTimeIntervalSince1970(1680674828.0);  // 2023-04-05T06:07:08Z
    EXPECT_EQ(d.timeIntervalSinceReferenceDate, 1680674828.0 - 978307200.0);
    EXPECT_EQ(d.addingTimeInterval(60).timeIntervalSince(d), 60.0);
    EXPECT_LT(d, d.addingTimeInterval(0.5));
    EXPECT_GT(Date::now(), d);
}
