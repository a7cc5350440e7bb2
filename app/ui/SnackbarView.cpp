#include "app/ui/SnackbarView.h"

#include <limits>

#include "app/ui/AccessibilityIdentifier.h"
#include "platform/lumaform/Design.h"
#include "platform/views/Primitives.h"

namespace kestrova {

views::Node SnackbarView::body() const {
    using Type = SnackbarViewModel::SnackbarType;
    std::vector<views::Node> row;
    if (viewModel.type == Type::information) {
        row.push_back(
            lumaform::image(lumaform::LumaformImage(26), lumaform::size24).foregroundColor(lumaform::designColor(0)));
    }
    row.push_back(views::TextVerbatim(viewModel.message)
                      .apply(lumaform::typography(lumaform::Typography::bodySmall, lumaform::FontWeight(2)))
                      .foregroundColor(lumaform::designColor(13))
                      .multilineTextAlignment(views::Alignment::leading));
    auto band =
        views::HStack(views::Alignment::center, 12, std::move(row))
            .frame({.maxWidth = std::numeric_limits<double>::infinity(), .alignment = views::Alignment::leading})
            .padding(views::Edge::vertical, 12)
            .padding(views::Edge::horizontal, lumaform::LumaformConstant::defaultPadding)
            .background(views::ColorView(lumaform::designColor(viewModel.type == Type::positiveInformation ? 2 : 7))
                            .ignoresSafeArea(views::Edge::bottom))
            .accessibilityElement(views::Node::ChildBehavior::ignore);
    return accessibilityIdentifier(
        band, AccessibilityIdentifier::snackBarView(AccessibilityIdentifier::SnackBarViewIdentifier::snackBar));
}

}  // namespace kestrova
