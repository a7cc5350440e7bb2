/*
 * Names the flag keys and builds the two records that answer without a live client. The lambdas of
 * both records stand alone: the mock's own their maps and callback by move, and the disabled
 * record's ignore their arguments.
 */
#include "ABTesting/ABTesting.h"

namespace kestrova {

std::string_view ABTesting::rawValue(Key key) {
    return key == Key::pushNotificationPrompt ? "push_notification_prompt" : "none";
}

// Walks allCases and compares through rawValue, so a key missing from allCases is never found, and
// a new key also needs its own name in rawValue, where it would otherwise read as "none".
std::optional<ABTesting::Key> ABTesting::keyFromRawValue(std::string_view raw) {
    for (Key key : allCases)
        if (rawValue(key) == raw) return key;
    return std::nullopt;
}

ABTesting ABTesting::mock(std::map<Key, bool> values, std::map<Key, Variant> variants,
                          std::function<void(std::vector<Context>)> updateContext) {
    return ABTesting{
        .startPooling = [] {},
        .stopPooling = [] {},
        .isEnabled = [values = std::move(values)](Key key, bool defaultValue) {
            auto found = values.find(key);
            // A key mapped to false answers false even when the default is true; the default
            // counts only for a key absent from the map.
            return found == values.end() ? defaultValue : found->second;
        },
        .getVariant = [variants = std::move(variants)](Key key) {
            auto found = variants.find(key);
            return found == variants.end() ? Variant::disabled() : found->second;
        },
        .updateContext = [updateContext = std::move(updateContext)](std::vector<Context> contexts) {
            // Calling an empty std::function throws std::bad_function_call, so a mock built
            // without a callback drops the update here.
            if (updateContext) updateContext(std::move(contexts));
        },
    };
}

ABTesting ABTesting::disabled() {
    return ABTesting{
        .startPooling = [] {},
        .stopPooling = [] {},
        .isEnabled = [](Key, bool) { return false; },
        .getVariant = [](Key) { return Variant::disabled(); },
        .updateContext = [](std::vector<Context>) {},
    };
}

}  // namespace kestrova
