/*
 * Assembles the shared pieces of the tickable filter screens from design-system buttons and
 * stacks. The functions hold no state: ticks, the disabled flag and the actions come from the
 * caller, so a changed selection shows only when the caller builds its nodes again.
 */
#include "app/search/filters/FilterScreenParts.h"

#include <limits>

#include "app/ui/CheckmarkCell.h"
#include "platform/lumaform/Components.h"
#include "platform/lumaform/Design.h"
#include "platform/views/Primitives.h"

namespace kestrova::search_detail {

using namespace views;

// The tick is fixed at the moment of the call; the action has to change the caller's selection,
// since the row does not flip itself.
Node checkmarkRow(const std::string& title, bool isSelected, std::function<void()> action,
                  const AccessibilityIdentifier& identifier) {
    return accessibilityIdentifier(lumaform::MainButton(title, lumaform::font(lumaform::Typography::body, lumaform::FontWeight(2)),
                                                        Binding<bool>::constant(false), lumaform::LumaformColor(12), std::move(action))
                                       .apply(buttonStyle(CheckmarkCell{isSelected})),
                                   identifier);
}

Node filterScreen(std::vector<Node> rows, const std::string& confirmTitle, bool disabled, std::function<void()> confirm,
                  const AccessibilityIdentifier& confirmIdentifier) {
    constexpr double padding = lumaform::LumaformConstant::defaultPadding;
    // The infinite width limit lets the button stretch across the screen.
    auto button = accessibilityIdentifier(
        lumaform::MainButton(confirmTitle, lumaform::font(lumaform::Typography::body, lumaform::FontWeight(2)),
                             Binding<bool>::constant(false), lumaform::LumaformColor(12), std::move(confirm))
            .apply(lumaform::PrimaryButtonStyle(std::numeric_limits<double>::infinity(), std::nullopt))
            .apply(lumaform::BottomButtonContainerViewModifier())
            .disabled(disabled),
        confirmIdentifier);
    // The button is a sibling of the scroll view rather than its last row, so it stays in place
    // while a long list scrolls.
    return VStack(Alignment::center, 0,
                  {ScrollView(VStack(Alignment::center, padding, std::move(rows)).padding(padding), true, false), std::move(button)})
        .apply(lumaform::applyBackgroundStyle());
}

Node pushedFilterScreen(const Node& content, const std::string& title) {
    return content.navigationBarHidden(false).navigationTitle(title).navigationBarTitleDisplayMode("inline");
}

}  // namespace kestrova::search_detail
