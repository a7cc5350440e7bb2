/*
 * Builds the debug menu's form from the model in the environment: the user's identifier, pickers
 * for the server environment and the interface style, and a link to the list of feature switches.
 * Each control gets a binding that reads the model's published value and writes through the
 * model's setter, so a change also reaches the network configuration, the window or the
 * feature-flag client. The bindings hold the model by shared pointer and so keep it alive as long
 * as they exist.
 */
#include "app/shell/DebugMenuView.h"

#include <string>

#include "platform/foundation/TextCase.h"
#include "platform/system/UIPasteboard.h"
#include "platform/views/Binding.h"
#include "platform/views/Modifiers.h"
#include "platform/views/Primitives.h"

namespace kestrova {

namespace {

// Testers' tool: its texts are the developers' own and are not translated.
views::Node userIdSection(const std::optional<foundation::UUID>& userProfileId) {
    views::Node row;
    if (!userProfileId) {
        row = views::TextVerbatim("You are not connected");
    } else {
        // Lower-cased once, so that the row and the copied text are the same string. The button's
        // closure keeps its own copy because it runs after this function has returned.
        const std::string text = foundation::lowercased(userProfileId->uuidString());
        row = views::TextVerbatim(text).apply(views::contextMenu(
            {views::Button(views::Label(views::TextVerbatim("Copy"), views::SystemImage("doc.on.doc")),
                           [text] { sysui::UIPasteboard::general().setString(text); })}));
    }
    // Both variants of the row carry the same identifier, so a UI test finds the row whether or
    // not somebody is signed in.
    return views::Section(views::TextVerbatim("User id"), {row.accessibilityIdentifier("debug_menu_user_id")});
}

views::Node environmentPicker(const std::shared_ptr<DebugMenuViewModel>& model) {
    std::vector<std::pair<NetworkEnvironment, std::string>> options;
    for (const auto environment : network_environment::allCases) {
        std::string label(network_environment::rawValue(environment));
        // Raises only the first letter of the label, so a raw value abc would be shown as Abc. The
        // cast to unsigned char is needed because toupper is undefined for negative char values.
        if (!label.empty()) label[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(label[0])));
        options.emplace_back(environment, label);
    }
    // Writing the published value directly would move the picker without switching the network
    // client, hence the setter.
    views::Binding<NetworkEnvironment> selection(
        [model] { return model->currentNetworkEnvironment.get(); },
        [model](NetworkEnvironment value) { model->setCurrentNetworkEnvironment(value); });
    return views::Picker<NetworkEnvironment>(
               "📡 Environment", selection, options,
               [](const NetworkEnvironment& value) { return std::string(network_environment::rawValue(value)); })
        .accessibilityIdentifier("debug_menu_environment");
}

views::Node interfaceStylePicker(const std::shared_ptr<DebugMenuViewModel>& model) {
    using Style = DebugMenuViewModel::InterfaceStyle;
    std::vector<std::pair<Style, std::string>> options;
    for (const auto style : DebugMenuViewModel::allInterfaceStyles) {
        options.emplace_back(style, std::string(DebugMenuViewModel::rawValue(style)));
    }
    views::Binding<Style> selection([model] { return model->interfaceStyle.get(); },
                                    [model](Style value) { model->setInterfaceStyle(value); });
    return views::Picker<Style>("🌑 Dark Mode", selection, options,
                                [](const Style& value) { return std::string(DebugMenuViewModel::rawValue(value)); })
        .accessibilityIdentifier("debug_menu_interface_style");
}

// Its own view, so that it observes the model and shows each switch's new state.
struct ABTestingList {
    views::EnvironmentObject<DebugMenuViewModel> viewModel;
    views::Node body() const;
};

views::Node ABTestingList::body() const {
    const auto model = viewModel.get();
    std::vector<views::Node> switches;
    for (const auto key : ABTesting::allCases) {
        const std::string name(ABTesting::rawValue(key));
        views::Binding<bool> isOn(
            [model, key] {
                // A key missing from the map reads as off.
                const auto& values = model->abTests.get();
                const auto it = values.find(key);
                return it != values.end() && it->second;
            },
            [model, key](bool value) {
                // Copies the whole map and changes one key, because setAbTests replaces all the
                // answers at once: a map with only this key would drop the others.
                auto values = model->abTests.get();
                values[key] = value;
                model->setAbTests(std::move(values));
            });
        // The raw name is the text, the tag and the end of the identifier, so renaming a key also
        // changes what UI tests look for.
        switches.push_back(
            views::Toggle(views::TextVerbatim(name), isOn).tag(name).accessibilityIdentifier("debug_menu_ab_" + name));
    }
    return views::List(std::move(switches));
}

}  // namespace

views::Node DebugMenuView::body() const {
    const auto model = viewModel.get();
    return views::VStack(views::Alignment::center, std::nullopt,
                         {views::Form({
                             userIdSection(model->userProfileId),
                             views::Section(views::Node(),
                                            {
                                                environmentPicker(model),
                                                interfaceStylePicker(model),
                                                views::NavigationLink(views::TextVerbatim("🔬 A/B Testing"),
                                                                      [] { return views::Node(ABTestingList{}); })
                                                    .accessibilityIdentifier("debug_menu_ab_testing"),
                                            }),
                         })});
}

// The inner view is made without a model and takes it from the environment, so a model must be
// there before the form's body is read.
views::Node DebugMenuViewContainer::body() const {
    return views::NavigationView(
               views::Node(DebugMenuView{}).navigationTitle("DebugMenu").navigationBarTitleDisplayMode("inline"))
        .recordModifier("navigationViewStyle", {{"style", "stack"}});
}

}  // namespace kestrova
