/*
 * Builds the rows and section headers of the filters list. The row model reduces the chosen names
 * to two optional strings, the joined names and their number, which its constructor either sets
 * together or leaves empty together. The row view adds the second line and the counter when it
 * finds them. A header view has no such logic beyond choosing between a design image and a remote
 * one.
 */
#include "app/search/filters/SelectableFilterItemView.h"

#include <limits>

#include "app/core/AccessibilityIdentifier.h"
#include "app/ui/RemoteLogo.h"
#include "platform/lumaform/Modifiers.h"
#include "platform/views/Primitives.h"

namespace kestrova {

using namespace views;
using ListId = AccessibilityIdentifier::FilterListAccessibilityIdentifier;

// `id` is declared before `title`, so it copies the text before `title` takes it by move. As the
// title doubles as the identity, two rows in one list need different titles.
SelectableFilterItemViewModel::SelectableFilterItemViewModel(std::string givenTitle, const std::vector<std::string>& selectedItems,
                                                             FilterType type)
    : id(givenTitle), title(std::move(givenTitle)), filterType(type) {
    if (selectedItems.empty()) return;
    std::string joined;
    // The separator goes before each name but the first: {"Paris", "Lyon"} gives "Paris | Lyon"
    // with the number "2", and a single name gets no separator. Duplicates and blank names are
    // joined and counted like the others.
    for (std::size_t i = 0; i < selectedItems.size(); ++i) joined += (i == 0 ? "" : " | ") + selectedItems[i];
    detail = joined;
    selectedItemNumber = std::to_string(selectedItems.size());
}

const SelectableFilterItemViewModel& SelectableFilterItemViewModel::placeholder() {
    // Created on the first call and shared by later ones, hence the const reference. The empty
    // list leaves it without detail or number, so it is drawn as a title and the trailing image.
    static const SelectableFilterItemViewModel row("fake loading data", {}, FilterType::contractType);
    return row;
}

Node SelectableFilterItemView::body() const {
    // `fixedSize(false, true)` lets a long title wrap to its full height instead of being cut,
    // while the detail below stops at two lines.
    std::vector<Node> texts{accessibilityIdentifier(TextVerbatim(viewModel.title)
                                                        .foregroundColor(lumaform::designColor(7))
                                                        .apply(lumaform::typography(lumaform::Typography::body, lumaform::FontWeight(4)))
                                                        .fixedSize(false, true),
                                                    AccessibilityIdentifier::filterList(ListId::filterItem))};
    if (viewModel.detail) {
        texts.push_back(TextVerbatim(*viewModel.detail)
                            .foregroundColor(lumaform::designColor(8))
                            .apply(lumaform::typography(lumaform::Typography::bodySmall, lumaform::FontWeight(2)))
                            .multilineTextAlignment(Alignment::leading)
                            .lineLimit(2));
    }
    // The unlimited width makes the texts fill the row, which pushes the counter and the image to
    // the trailing edge. The trailing padding of 25 keeps long texts clear of them.
    std::vector<Node> row{VStack(Alignment::leading, 4, std::move(texts))
                              .frame(Node::FrameLimits{.maxWidth = std::numeric_limits<double>::infinity(), .alignment = Alignment::leading})
                              .padding(Edge::trailing, 25)};
    // The number is parsed back from text with `std::stoi`, which throws on anything that does not
    // start with a number. The constructor writes it with `std::to_string`; code that sets the
    // public field directly must also keep it numeric and within the range of `int`.
    if (viewModel.selectedItemNumber) {
        // The library's counter square draws the number itself, in its own type.
        row.push_back(accessibilityIdentifier(EmptyView()
                                                  .apply(lumaform::CounterSquareViewModifier(std::stoi(*viewModel.selectedItemNumber)))
                                                  .padding(Edge::trailing, 8),
                                              AccessibilityIdentifier::filterList(ListId::filterCount)));
    }
    row.push_back(lumaform::image(lumaform::LumaformImage(3), lumaform::size24).foregroundColor(lumaform::designColor(0)));
    return HStack(Alignment::center, 0, std::move(row))
        .padding(lumaform::setPadding(lumaform::LumaformConstant::defaultPadding, 10))
        .frame(Node::FrameLimits{.minHeight = 48})
        .background(lumaform::designColor(13))
        .accessibilityElement(Node::ChildBehavior::contain);
}

Node FilterHeaderView::body() const {
    constexpr double padding = lumaform::LumaformConstant::defaultPadding;
    Node icon = EmptyView();
    // The variant holds one of two types, so once the design image is ruled out `std::get` finds
    // the optional URL. A missing URL is still passed on, together with the name of the
    // placeholder image. Both branches end in a 24 by 24 icon, so titles line up whichever kind a
    // section uses.
    if (const auto* image = std::get_if<lumaform::LumaformImage>(&viewModel.icon.value)) {
        icon = ZStack(Alignment::center, {RoundedRectangle(4).foregroundColor(lumaform::designColor(2)).frame(24, 24),
                                          lumaform::image(*image, lumaform::size24).foregroundColor(Color::white())});
    } else {
        const auto& url = std::get<std::optional<foundation::URL>>(viewModel.icon.value);
        icon = remoteLogo(url, "school_placeholder").cornerRadius(4).frame(24, 24);
    }
    return HStack(Alignment::center, padding,
                  {std::move(icon), TextVerbatim(viewModel.title)
                                        .apply(lumaform::typography(lumaform::Typography::subheadSmall, lumaform::FontWeight(5)))
                                        .foregroundColor(lumaform::designColor(7))
                                        .multilineTextAlignment(Alignment::leading)
                                        .fixedSize(false, true)
                                        .frame(Node::FrameLimits{.maxWidth = std::numeric_limits<double>::infinity(), .alignment = Alignment::leading})})
        .padding(EdgeInsets{24, padding, 12, padding})
        .background(lumaform::designColor(13));
}

}  // namespace kestrova
