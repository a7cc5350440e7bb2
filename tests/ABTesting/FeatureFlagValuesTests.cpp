// Keys, the mock and disabled clients, and the proxy's answer records.
#include "NetworkKit/Network.h"
#include "ABTesting/FeatureResponse.h"
#include "tests/ABTesting/FeatureFlagTestSupport.h"

namespace featureflagtest {
namespace {

using Key = ABTesting::Key;
using Context = ABTesting::Context;

// The raw texts are matched exactly in both directions, so renaming an enumerator is harmless
// while changing its text breaks parsing of values already in use.
TEST(ABTestingKey, RawValuesMatchExactly) {
    EXPECT_EQ(ABTesting::allCases, (std::array<Key, 2>{Key::none, Key::pushNotificationPrompt}));
    EXPECT_EQ(ABTesting::rawValue(Key::none), "none");
    EXPECT_EQ(ABTesting::rawValue(Key::pushNotificationPrompt), "push_notification_prompt");
    EXPECT_EQ(ABTesting::keyFromRawValue("push_notification_prompt"), Key::pushNotificationPrompt);
    // Near misses that must not parse: a capital first letter, a trailing space, no text at all,
    // and the enumerator's own spelling.
    for (const char* other : {"Push_notification_prompt", "push_notification_prompt ", "", "pushNotificationPrompt"})
        EXPECT_EQ(ABTesting::keyFromRawValue(other), std::nullopt) << other;
}

TEST(ABTestingValues, MockAndDisabledAnswerWithoutAProxy) {
    std::vector<std::vector<Context>> updates;
    const Variant feed{"display_from_the_feed", true, std::nullopt};
    auto mock = ABTesting::mock({{Key::pushNotificationPrompt, true}}, {{Key::none, feed}},
                                [&](std::vector<Context> contexts) { updates.push_back(std::move(contexts)); });
    mock.startPooling();
    mock.stopPooling();
    // The mock holds no flag for Key::none, so the caller's default comes back, first false and
    // then true. The prompt key has one, and its true wins over a default of false.
    EXPECT_FALSE(mock.isEnabled(Key::none, false));
    EXPECT_TRUE(mock.isEnabled(Key::none, true));
    EXPECT_TRUE(mock.isEnabled(Key::pushNotificationPrompt, false));
    // A key without a variant entry yields Variant::disabled(), even though its flag is on.
    EXPECT_EQ(mock.getVariant(Key::pushNotificationPrompt), Variant::disabled());
    EXPECT_EQ(mock.getVariant(Key::none), feed);
    const auto a = foundation::UUID::random();
    const auto b = foundation::UUID::random();
    mock.updateContext({Context::schoolId(b), Context::userId(a)});
    // An empty context list is still passed on, so two calls give two recorded updates, the second
    // one empty. The first keeps its order, school before user.
    mock.updateContext({});
    EXPECT_EQ(updates, (std::vector<std::vector<Context>>{{Context::schoolId(b), Context::userId(a)}, {}}));

    auto disabled = ABTesting::disabled();
    disabled.startPooling();
    disabled.updateContext({Context::userId(a)});
    // Unlike the mock, the disabled client ignores the caller's default: true is passed and false
    // comes back.
    EXPECT_FALSE(disabled.isEnabled(Key::pushNotificationPrompt, true));
    EXPECT_EQ(disabled.getVariant(Key::pushNotificationPrompt), (Variant{"disabled", true, std::nullopt}));
}

TEST(FeatureResponseDecoding, RequiredKeysAnywhereFailTheWholeAnswer) {
    const auto& decoder = Network::sharedDecoder();
    auto decode = [&](const std::string& text) {
        return decoder.decode<featureflags::FeatureResponse>(foundation::Data::fromString(text));
    };
    const std::string good = R"({"name":"a","enabled":true,"impression_data":true,"variant":{"name":"v","enabled":false}})";
    const auto response = decode(R"({"toggles":[)" + good + "]}");
    ASSERT_EQ(response.toggles.size(), 1u);
    EXPECT_EQ(response.toggles[0], (featureflags::Toggle{"a", true, Variant{"v", false, std::nullopt}, true}));

    // In turn: no impression key, no variant, a variant without enabled, a number where a boolean
    // belongs, and a payload holding only a type.
    for (const char* broken : {
             R"({"name":"b","enabled":true,"variant":{"name":"v","enabled":true}})",
             R"({"name":"b","enabled":true,"impressionData":true})",
             R"({"name":"b","enabled":true,"impressionData":true,"variant":{"name":"v"}})",
             R"({"name":"b","enabled":1,"impressionData":true,"variant":{"name":"v","enabled":true}})",
             R"({"name":"b","enabled":true,"impressionData":true,"variant":{"name":"v","enabled":true,"payload":{"type":"string"}}})",
         }) {
        SCOPED_TRACE(broken);
        // A good toggle precedes the broken one, so the throw shows that a bad element is not
        // skipped to save the rest.
        EXPECT_THROW(decode(R"({"toggles":[)" + good + "," + broken + "]}"), coding::DecodingError);
    }
    EXPECT_THROW(decode("{}"), coding::DecodingError);
}

}  // namespace
}  // namespace featureflagtest
