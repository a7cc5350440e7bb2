#pragma once
// The hidden testers' menu: for this run only, it switches the server environment the network
// client talks to, the window's interface style and the feature-flag answers, and shows the
// signed-in user's identifier. Nothing it changes is stored.
//
// The views change the three published values only through the setters below, which apply the
// side effect right after storing the value.
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string_view>

#include "ABTesting/ABTesting.h"
#include "clients/Configuration/NetworkEnvironment.h"
#include "platform/foundation/UUID.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/Published.h"

namespace ui {
class UIWindow;
}

namespace kestrova {

class DebugMenuViewModel : public reactive::ObservableObject {
public:
    enum class InterfaceStyle { sameAsDevice, dark, light };
    static constexpr std::array<InterfaceStyle, 3> allInterfaceStyles{InterfaceStyle::sameAsDevice,
                                                                      InterfaceStyle::dark, InterfaceStyle::light};
    // "Same as device", "Dark", "Light": also the row texts.
    static std::string_view rawValue(InterfaceStyle style);
    static std::optional<InterfaceStyle> interfaceStyleFromRawValue(std::string_view raw);

    // Reads the network configuration, the window's override style, the current feature-flag
    // client and the session at this moment.
    explicit DebugMenuViewModel(std::shared_ptr<ui::UIWindow> window);

    reactive::Published<NetworkEnvironment> currentNetworkEnvironment{*this, NetworkEnvironment::staging};
    reactive::Published<InterfaceStyle> interfaceStyle{*this, InterfaceStyle::sameAsDevice};
    reactive::Published<std::map<ABTesting::Key, bool>> abTests{*this, {}};
    // Read once, at creation; none while nobody is signed in.
    std::optional<foundation::UUID> userProfileId;
    // Held strongly, as the menu overrides its style while it is open.
    std::shared_ptr<ui::UIWindow> window;

    // Stores the value, then points every later request at that environment (only the
    // configuration's environment changes; clients built earlier keep what they took).
    void setCurrentNetworkEnvironment(NetworkEnvironment environment);
    // Stores the value, then overrides the window's style ("Same as device" removes the override).
    void setInterfaceStyle(InterfaceStyle style);
    // Stores the answers, then replaces the environment's feature-flag client by fixed answers for
    // the rest of the run: variants answer "disabled", polling and context updates do nothing.
    void setAbTests(std::map<ABTesting::Key, bool> values);
};

}  // namespace kestrova
