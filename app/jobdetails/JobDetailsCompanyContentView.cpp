/*
 * Lays out the company's sections as a column of buttons. Each section is drawn by a small row
 * view, wrapped in a button, and given a thin line above it unless it is the first. A tap hands
 * the row's own copy of the section to JobDetailsCompanyContentViewModel::open, so the action
 * needs neither this view nor its model.
 */
#include "app/jobdetails/JobDetailsCompanyContentView.h"

#include <limits>

#include "app/jobdetails/JobDetailsLayout.h"
#include "platform/lumaform/Components.h"
#include "platform/views/Primitives.h"

namespace kestrova {

namespace {

using views::Alignment;
using views::Edge;
using views::Node;
using lumaform::FontWeight;
using lumaform::LumaformConstant;
using lumaform::Typography;
using Section = JobDetailsCompanyContentViewModel::ContentSectionViewModel;

using jobdetails_layout::unlimited;

// One row: title over subtitle at the leading side, then a spacer that pushes the count tag and
// the icon to the trailing side. The tag has a fixed size, so a long title does not squeeze the
// count.
struct ContentSectionView {
    Section viewModel;

    Node body() const {
        // The background comes before the vertical padding and so covers the content alone; the
        // column's background in the same colour 13 fills the padded strips.
        return views::HStack(
                   Alignment::center, LumaformConstant::defaultPadding,
                   {views::VStack(Alignment::leading, 0,
                                  {views::TextVerbatim(viewModel.title)
                                       .apply(lumaform::typography(Typography::navigation, FontWeight(4)))
                                       .foregroundColor(lumaform::designColor(7)),
                                   views::TextVerbatim(viewModel.subTitle)
                                       .apply(lumaform::typography(Typography::bodySmall, FontWeight(2)))
                                       .foregroundColor(lumaform::designColor(8))}),
                    views::Spacer(), lumaform::TagView(viewModel.countString, 1).fixedSize(true, true),
                    lumaform::image(lumaform::LumaformImage(3), lumaform::size24)
                        .foregroundColor(lumaform::designColor(7))
                        .accessibilityHidden(true)})
            .background(lumaform::designColor(13))
            .padding(Edge::vertical, LumaformConstant::defaultPadding)
            .accessibilityElement(Node::ChildBehavior::ignore)
            .accessibilityLabel(viewModel.accessibilityText);
    }
};

}  // namespace

Node JobDetailsCompanyContentView::body() const {
    const auto& sections = viewModel->content;
    std::vector<Node> rows;
    for (std::size_t index = 0; index < sections.size(); ++index) {
        // A copy, since the button's action captures it and runs long after body() has returned.
        const Section section = sections[index];
        // The row reads as its one accessibility text.
        Node row = views::Button(Node(ContentSectionView{section}), [section] { JobDetailsCompanyContentViewModel::open(section); })
                       .accessibilityLabel(section.accessibilityText);
        // Three rows get two lines. The line is stacked above the finished button, not inside it,
        // so it is no part of the tap area.
        if (index > 0) {
            Node::FrameLimits line;
            line.maxWidth = unlimited;
            line.maxHeight = 1;
            row = views::VStack(Alignment::center, 0,
                                {views::Rectangle().foregroundColor(lumaform::designColor(14)).frame(line), row});
        }
        // The id goes on last, so it covers the separator together with its button.
        rows.push_back(row.id(section.id()));
    }
    Node::FrameLimits wide;
    wide.maxWidth = unlimited;
    return views::VStack(Alignment::center, 0, std::move(rows))
        .padding(Edge::horizontal, LumaformConstant::defaultPadding)
        .background(lumaform::designColor(13))
        .frame(wide);
}

}  // namespace kestrova
