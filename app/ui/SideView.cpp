/*
 * Composes an icon-over-title label and a leading-aligning wrapper, both as plain node trees
 * without state.
 */
#include "app/ui/SideView.h"

#include "platform/lumaform/Design.h"
#include "platform/views/Primitives.h"

namespace kestrova {

views::Node SideView::body() const {
    // The icon is hidden from assistive technology, so only the title is read. White is applied to
    // the whole stack and so reaches the title.
    return views::VStack(views::Alignment::center, 8,
                         {views::Image(viewModel.iconName).accessibilityHidden(true),
                          views::TextVerbatim(viewModel.title)
                              .apply(lumaform::typography(lumaform::Typography::bodySmall, lumaform::FontWeight(4)))
                              .multilineTextAlignment(views::Alignment::center)})
        .foregroundColor(views::Color::white())
        .padding();
}

views::Node LeadingAlignmentViewModifier::body(const views::Node& content) const {
    // The spacer takes up the width left over, which pushes the content to the leading edge.
    return views::HStack(views::Alignment::center, std::nullopt, {content, views::Spacer()});
}

views::Node leadingAligned(const views::Node& content) { return LeadingAlignmentViewModifier{}.body(content); }

}  // namespace kestrova
