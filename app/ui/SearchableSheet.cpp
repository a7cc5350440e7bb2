/*
 * Builds the pieces of a searchable sheet as static functions that keep no state. A picker makes
 * its header, rows and list with the helpers and passes them to `layout`, while `focusedField`
 * yields a closure meant for the search bar's `configuration`. That closure runs while the bar is
 * being built and schedules the focus for later.
 */
#include "app/ui/SearchableSheet.h"

#include <limits>
#include <memory>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/lumaform/Components.h"
#include "platform/lumaform/Design.h"
#include "platform/views/Primitives.h"

namespace kestrova {

using namespace views;

namespace {
constexpr double kFieldFocusDelay = 0.5;
}  // namespace

Node SearchableSheet::layout(Node header, const SearchBar& searchBar, Node list) {
    return VStack(Alignment::center, 0, {std::move(header), Node(searchBar).padding(8), Divider(), std::move(list)});
}

Node SearchableSheet::headerFrame(Node header) {
    const double padding = lumaform::LumaformConstant::defaultPadding;
    // The infinite maximum makes the header take all the width offered; leading alignment then
    // keeps its content at the start.
    return header
        .padding(EdgeInsets{padding, padding, 0, padding})
        .frame(Node::FrameLimits{.maxWidth = std::numeric_limits<double>::infinity(), .alignment = Alignment::leading});
}

Node SearchableSheet::row(Node button) {
    const double padding = lumaform::LumaformConstant::defaultPadding;
    // No vertical padding is added, so a short row gets its height from the minimum, and a taller
    // one can still grow.
    return button
        .padding(EdgeInsets{0, padding, 0, padding})
        .frame(Node::FrameLimits{.minHeight = lumaform::LumaformConstant::defaultRowHeight});
}

Node SearchableSheet::list(std::vector<Node> rows) {
    return List(std::move(rows)).recordModifier("scrollDismissesKeyboard", {{"mode", "immediately"}});
}

Node SearchableSheet::rowText(const std::string& text) {
    return TextVerbatim(text)
        .font(lumaform::font(lumaform::Typography::body, lumaform::FontWeight(2)))
        .foregroundColor(lumaform::designColor(7));
}

std::function<void(ui::UISearchBar&)> SearchableSheet::focusedField(AccessibilityIdentifier identifier) {
    return [identifier](ui::UISearchBar& searchBar) {
        if (auto field = searchBar.searchTextField()) {
            field->accessibilityIdentifier = identifier.identifier();
            searchBar.accessibilityIdentifier = field->accessibilityIdentifier;
        }
        // `shared_from_this` requires a bar already owned by a shared pointer. The weak copy lets
        // the bar go if the sheet closes before the delay ends.
        std::weak_ptr<ui::UISearchBar> weakBar = std::static_pointer_cast<ui::UISearchBar>(searchBar.shared_from_this());
        dispatch::DispatchQueue::main().asyncAfter(kFieldFocusDelay, [weakBar] {
            if (auto shown = weakBar.lock()) shown->becomeFirstResponder();
        });
    };
}

}  // namespace kestrova
