/*
 * Draws the company header and, around it, the whole company block. The header stacks the title,
 * the logo with the name, and then whichever of description, details and page button the model
 * provides. The logo and the page button both lead to openCompanyPage, each with its own click
 * context for tracking. The block sets the header between two dividers and adds the content rows
 * when there is a content model.
 */
#include "app/jobdetails/JobDetailsCompanyHeaderView.h"

#include <limits>

#include "app/jobdetails/JobDetailsCompanyContentView.h"
#include "app/jobdetails/JobDetailsLayout.h"
#include "app/ui/RemoteLogo.h"
#include "platform/lumaform/Components.h"
#include "platform/views/Modifiers.h"
#include "platform/views/Primitives.h"

namespace kestrova {

namespace {

using views::Alignment;
using views::Edge;
using views::Node;
using lumaform::FontWeight;
using lumaform::LumaformConstant;
using lumaform::Typography;
using Clicked = TrackingEvent::CompanyPageClickedContext;

using jobdetails_layout::unlimited;

Node companyText(const std::string& text, Typography style, int weight) {
    return views::TextVerbatim(text)
        .apply(lumaform::typography(style, FontWeight(weight)))
        .foregroundColor(lumaform::designColor(7))
        .multilineTextAlignment(Alignment::leading);
}

// The remote logo, or "company_placeholder" while it loads, when it fails and when there is none.
Node logoImage(const std::optional<foundation::URL>& url) {
    // The frame comes before the clip, so the rounded corners cut the 96 by 96 square and not the
    // image's own bounds.
    return remoteLogo(url, "company_placeholder").frame(96, 96).apply(views::clipShape(views::RoundedRectangle(8)));
}

}  // namespace

Node JobDetailsCompanyHeaderView::body() const {
    // A copy of the model, which the button actions below capture by value; they stay valid after
    // this view is gone.
    const auto model = viewModel;
    const auto& logoModel = model.logoViewModel;
    Node logo = logoImage(logoModel.logoUrl);
    // With a page the logo is a labelled button. Without one it is mere decoration and is hidden
    // from accessibility, as the name beside it already says whose logo it is.
    if (logoModel.hasPage) {
        logo = views::Button(logo, [model] { model.openCompanyPage(Clicked::jobAdCompanyLogo); })
                   .accessibilityLabel(logoModel.accessibilityLabel);
    } else {
        logo = logo.accessibilityHidden(true);
    }

    // The stack itself has no spacing: each later row brings its own top padding, so an absent row
    // leaves no gap behind.
    std::vector<Node> rows{
        companyText(model.title, Typography::headingSmall, 5),
        views::HStack(Alignment::center, 12, {logo, companyText(model.name, Typography::subheadSmall, 4).lineLimit(3)})
            .padding(Edge::top, 24),
    };
    if (model.description) rows.push_back(companyText(*model.description, Typography::body, 2).padding(Edge::top, 8));
    // An empty list is skipped altogether, since even an empty stack would add its 20 points of
    // padding. The details are identified by their titles.
    if (!model.details.empty()) {
        rows.push_back(views::VStack(Alignment::leading, 4,
                                     {views::ForEach(
                                         model.details, [](const auto& detail) { return detail.title; },
                                         [](const auto& detail) {
                                             return views::Label(companyText(detail.title, Typography::body, 2),
                                                                 lumaform::image(lumaform::LumaformImage(detail.imageName),
                                                                                 lumaform::size20))
                                                 .accessibilityLabel(detail.accessibilityLabel);
                                         })})
                           .padding(Edge::top, 20));
    }
    // The title's presence alone decides on the button; hasPage is not consulted here.
    if (model.pageButtonTitle) {
        rows.push_back(lumaform::MainButton(*model.pageButtonTitle, lumaform::font(Typography::body, FontWeight(2)),
                                            views::Binding<bool>::constant(false), lumaform::LumaformColor(12),
                                            [model] { model.openCompanyPage(Clicked::jobAdCompanyPageCta); })
                           .apply(lumaform::BordredGhostButtonStyle(unlimited))
                           .foregroundColor(lumaform::designColor(7))
                           .padding(Edge::top, LumaformConstant::defaultPadding));
    }
    // The width follows the offered space while the height stays at its ideal, so long texts wrap
    // instead of being cut; only the name has a limit, of three lines.
    return views::VStack(Alignment::leading, 0, std::move(rows))
        .padding(Edge::horizontal, LumaformConstant::defaultPadding)
        .fixedSize(false, true);
}

// Gaps between the parts add up from their paddings: header and content rows are two default
// paddings apart, one from each side. Without content rows the closing divider follows the header
// after one default padding plus 8.
Node JobDetailCompanyInnerView::body() const {
    std::vector<Node> rows{
        views::Divider().padding(Edge::bottom, 24),
        Node(JobDetailsCompanyHeaderView{viewModel.headerViewModel}).padding(Edge::bottom, LumaformConstant::defaultPadding),
    };
    if (viewModel.contentViewModel) {
        rows.push_back(Node(JobDetailsCompanyContentView{viewModel.contentViewModel})
                           .padding(Edge::top, LumaformConstant::defaultPadding));
    }
    rows.push_back(views::Divider().padding(Edge::top, 8));
    // Widened before the background is applied, so the colour fills the full width even when the
    // texts are short.
    Node::FrameLimits wide;
    wide.maxWidth = unlimited;
    wide.alignment = Alignment::leading;
    return views::VStack(Alignment::leading, 0, std::move(rows))
        .frame(wide)
        .background(lumaform::designColor(13));
}

}  // namespace kestrova
