/*
 * Draws the row above the job ads: the count sentence on one side, the sort menu on the other. The
 * menu is rebuilt from the model's menuItems, and a tapped entry calls choose, which writes the
 * order into the shared store; the new criteria then come back as menuItems with the mark moved.
 * Whether the menu can be opened is decided by the model's sortButtonEnabled.
 */
#include "app/search/SearchResultCountView.h"

#include "app/core/Localized.h"
#include "app/search/SearchSupport.h"
#include "platform/lumaform/Design.h"
#include "platform/views/Modifiers.h"
#include "platform/views/Primitives.h"

namespace kestrova {

using namespace views;

Node SortMenuItemButtonStyle::makeBody(const ButtonStyleConfiguration& configuration) const {
    std::vector<Node> parts{configuration.label.multilineTextAlignment(Alignment::leading),
                            Spacer(lumaform::LumaformConstant::defaultPadding)};
    // Added after the Spacer, so the mark stands at the far end of the entry.
    if (isSelected) parts.push_back(lumaform::image(lumaform::LumaformImage(23), lumaform::size20));
    Node body = HStack(Alignment::center, std::nullopt, std::move(parts))
                    .foregroundColor(lumaform::designColor(7))
                    .padding(lumaform::setPadding(12, 10));
    // The check mark says which order is in use, to a screen reader too.
    return isSelected ? body.accessibilityAddTraits("isSelected") : body;
}

Node SearchResultCountView::body() const {
    auto model = viewModel.get();
    std::vector<Node> entries;
    for (const auto& item : model->menuItems.get()) {
        const auto sort = item.value;
        // Held weakly so that an entry's action does not keep the model alive; a tap after the
        // model is gone does nothing.
        std::weak_ptr<SearchResultCountViewModel> weak = model;
        // The title doubles as the entry's id, so the titles within the menu must differ.
        entries.push_back(lumaform::MainButton(item.displayValue,
                                               lumaform::font(lumaform::Typography::navigation, lumaform::FontWeight(2)),
                                               Binding<bool>::constant(false), lumaform::LumaformColor(12),
                                               [weak, sort] {
                                                   if (auto self = weak.lock()) self->choose(sort);
                                               })
                              .apply(views::buttonStyle("SortMenuItemButtonStyle", [style = SortMenuItemButtonStyle{item.isSelected}](const ButtonStyleConfiguration& c) { return style.makeBody(c); }))
                              .id(item.displayValue));
    }
    // The icon and the disabled state below read the same flag, so they cannot disagree.
    auto label = lumaform::imageNamed(model->sortButtonEnabled ? "sort_enabled" : "sort_disabled", ui::CGSize{36, 36});
    return HStack(Alignment::center, 0,
                  {lumaform::TextWithAttributedString(model->text, lumaform::font(lumaform::Typography::body, lumaform::FontWeight(4)))
                       .multilineTextAlignment(Alignment::leading),
                   Spacer(lumaform::LumaformConstant::defaultPadding),
                   Menu(std::move(label), std::move(entries))
                       .accessibilityLabel(localized("accessibility_search_sort_button"))
                       .recordModifier("unredacted")
                       .disabled(!model->sortButtonEnabled)});
}

}  // namespace kestrova
