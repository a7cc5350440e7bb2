/*
 * Mirrors three settings of the running app in published values and pushes each change back out.
 * The constructor reads the starting values from where they are in force and only publishes them;
 * afterwards each setter publishes first and then applies the value to the network configuration,
 * the window or AppEnvironment.
 */
#include "app/shell/DebugMenuViewModel.h"

#include "NetworkKit/NetworkConfiguration.h"
#include "app/core/AppEnvironment.h"
#include "app/core/SessionManager.h"
#include "platform/ui/UIWindow.h"

namespace kestrova {

namespace {

// The one table behind both conversions, so they stay inverse to each other as long as each name
// is unique.
constexpr std::array<std::pair<DebugMenuViewModel::InterfaceStyle, std::string_view>, 3> kStyleNames{{
    {DebugMenuViewModel::InterfaceStyle::sameAsDevice, "Same as device"},
    {DebugMenuViewModel::InterfaceStyle::dark, "Dark"},
    {DebugMenuViewModel::InterfaceStyle::light, "Light"},
}};

ui::UIUserInterfaceStyle overrideStyle(DebugMenuViewModel::InterfaceStyle style) {
    switch (style) {
        case DebugMenuViewModel::InterfaceStyle::dark: return ui::UIUserInterfaceStyle::dark;
        case DebugMenuViewModel::InterfaceStyle::light: return ui::UIUserInterfaceStyle::light;
        case DebugMenuViewModel::InterfaceStyle::sameAsDevice: break;
    }
    return ui::UIUserInterfaceStyle::unspecified;
}

}  // namespace

std::string_view DebugMenuViewModel::rawValue(InterfaceStyle style) {
    for (const auto& [value, name] : kStyleNames) {
        if (value == style) return name;
    }
    // Reached only by a style that is missing from the table, such as one added to the enum alone.
    return {};
}

std::optional<DebugMenuViewModel::InterfaceStyle> DebugMenuViewModel::interfaceStyleFromRawValue(std::string_view raw) {
    for (const auto& [value, name] : kStyleNames) {
        if (name == raw) return value;
    }
    return std::nullopt;
}

DebugMenuViewModel::DebugMenuViewModel(std::shared_ptr<ui::UIWindow> window) : window(std::move(window)) {
    currentNetworkEnvironment.set(NetworkKit::environment());

    // The parameter of the same name has been moved from and is null by now, so the member must be
    // named with this. Without a window the style becomes sameAsDevice.
    const auto style = this->window ? this->window->overrideUserInterfaceStyle : ui::UIUserInterfaceStyle::unspecified;
    interfaceStyle.set(style == ui::UIUserInterfaceStyle::light  ? InterfaceStyle::light
                       : style == ui::UIUserInterfaceStyle::dark ? InterfaceStyle::dark
                                                                 : InterfaceStyle::sameAsDevice);

    const auto& environment = AppEnvironment::current();
    std::map<ABTesting::Key, bool> answers;
    for (const auto key : ABTesting::allCases) {
        answers[key] = environment.abTesting->isEnabled(key, false);
    }
    // Sets the published value instead of calling setAbTests, which would replace the live client
    // with fixed answers as soon as the menu opened.
    abTests.set(std::move(answers));

    const auto session = environment.sessionManager->sessionSubject.value();
    if (const auto& profile = session.state.profile()) userProfileId = profile->userId;
}

void DebugMenuViewModel::setCurrentNetworkEnvironment(NetworkEnvironment environment) {
    currentNetworkEnvironment.set(environment);
    NetworkKit::setEnvironment(environment);
}

void DebugMenuViewModel::setInterfaceStyle(InterfaceStyle style) {
    interfaceStyle.set(style);
    if (window) window->overrideUserInterfaceStyle = overrideStyle(style);
}

void DebugMenuViewModel::setAbTests(std::map<ABTesting::Key, bool> values) {
    // Takes a copy, because values is moved into the new client in the next statement.
    abTests.set(values);
    AppEnvironment::current().abTesting =
        std::make_shared<ABTesting>(ABTesting::mock(std::move(values), {}, [](std::vector<ABTesting::Context>) {}));
}

}  // namespace kestrova
