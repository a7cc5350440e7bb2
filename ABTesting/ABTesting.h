#pragma once
// The feature-flag client: toggles and variants fetched from the feature-flag proxy for the app's
// context, answered from memory. Every evaluation is counted for the proxy's usage metrics and
// tracked as an "unleash_impression" event. A record of operations, so tests and previews can
// replace any of them.
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "Analytics/AnalyticsType.h"
#include "NetworkKit/Network.h"
#include "clients/DeviceClient/DeviceClient.h"
#include "ABTesting/ABTestingConfiguration.h"
#include "ABTesting/Variant.h"
#include "platform/dispatch/Scheduler.h"
#include "platform/foundation/UUID.h"

namespace kestrova {

struct ABTesting {
    // The flags the app asks for; the raw value is the toggle name at the proxy.
    enum class Key { none, pushNotificationPrompt };
    static constexpr std::array<Key, 2> allCases{Key::none, Key::pushNotificationPrompt};
    static std::string_view rawValue(Key key);
    // Exact match only.
    static std::optional<Key> keyFromRawValue(std::string_view raw);

    // One context update: the signed-in user's or the user's school's identifier.
    struct Context {
        enum class Kind { userId, schoolId };
        Kind kind;
        foundation::UUID id;

        static Context userId(foundation::UUID id) { return {Kind::userId, id}; }
        static Context schoolId(foundation::UUID id) { return {Kind::schoolId, id}; }
        bool operator==(const Context&) const = default;
    };

    // Fetches the toggles at once and reports metrics every 60 seconds until stopPooling.
    std::function<void()> startPooling;
    std::function<void()> stopPooling;
    // The toggle's state, or the default when the last answer has no such toggle.
    std::function<bool(Key, bool)> isEnabled;
    // The toggle's variant (whatever the toggle's own state), or Variant::disabled().
    std::function<Variant(Key)> getVariant;
    // Sets the given identifiers in the context (none is allowed) and fetches again.
    std::function<void(std::vector<Context>)> updateContext;

    // No network request is made here; `device` is asked for its vendor identifier once.
    static ABTesting live(Network network, ABTestingConfiguration configuration,
                          std::shared_ptr<AnalyticsType> analytics, dispatch::AnyScheduler scheduler,
                          const DeviceClient& device);
    // Answers from the maps; no network, metrics or impressions.
    static ABTesting mock(std::map<Key, bool> values, std::map<Key, Variant> variants,
                          std::function<void(std::vector<Context>)> updateContext);
    // Every flag off (whatever the default), every variant Variant::disabled().
    static ABTesting disabled();
};

}  // namespace kestrova
