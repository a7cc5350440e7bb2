/*
 * Builds the header at the top of the job details from its view model, in three stacked blocks:
 * the title, the facts of the job, and the school and company. Optional parts are left out
 * entirely when the model lacks them, and each brings its own padding so that its absence leaves
 * no gap. Small views for the partner, the exclusive school and the company are nested in these
 * blocks, and the company row also leads to the company's page. The location line observes a model
 * of its own, apart from the rest of the header.
 */
#include "app/jobdetails/JobDetailsHeaderView.h"

#include <limits>

#include "Analytics/AnalyticsType.h"
#include "Analytics/TrackingEvent.h"
#include "app/core/AccessibilityIdentifier.h"
#include "app/core/AppEnvironment.h"
#include "app/jobdetails/JobDetailsHeaderLocationView.h"
#include "app/jobdetails/JobDetailsLayout.h"
#include "app/ui/RemoteLogo.h"
#include "app/ui/WebView.h"
#include "platform/lumaform/Components.h"
#include "platform/views/Modifiers.h"
#include "platform/views/Primitives.h"

namespace kestrova {

namespace {

using lumaform::FontWeight;
using lumaform::Typography;
using Identifier = AccessibilityIdentifier::JobDetailsIdentifier;

using jobdetails_layout::unlimited;
using jobdetails_layout::fullWidthLeading;
// One value serves as the gap between the three blocks and as the margin around them, so changing
// it moves both.
constexpr double padding = lumaform::LumaformConstant::defaultPadding;

views::Node styled(const std::string& text, Typography style, int weight) {
    return views::TextVerbatim(text).apply(lumaform::typography(style, FontWeight(weight)));
}

// A fact of the job: its icon and text, full width.
views::Node factRow(const JobDetailsHeaderItem& item, const std::optional<std::string>& accessibilityLabel) {
    // The title may wrap over several lines, so its alignment is set as well as the frame: the
    // frame places the text in the row, the alignment its lines against each other.
    auto row = views::Label(styled(item.title, Typography::body, 2).multilineTextAlignment(views::Alignment::leading),
                            lumaform::image(item.imageName, lumaform::size20))
                   .foregroundColor(lumaform::designColor(7))
                   .frame(fullWidthLeading);
    // Without a label the row is returned as it is, with no accessibility text set here.
    return accessibilityLabel ? row.accessibilityLabel(*accessibilityLabel) : row;
}

// A remote logo in a 20-point rounded square.
views::Node logo(const std::optional<foundation::URL>& url, const std::string& placeholder) {
    // The frame must come before the clip, so that the corners are cut from the 20-point square
    // and not from the size the image would take by itself.
    return remoteLogo(url, placeholder).frame(20, 20).apply(views::clipShape(views::RoundedRectangle(4)));
}

// Only the title is certain to be there. The stack has no spacing of its own; the partner tag adds
// 20 points above itself and the shortlist answer 12, so a job with neither shows the title with
// just the block's own padding.
views::Node titleBlock(const JobDetailsHeaderViewModel& model) {
    std::vector<views::Node> children{
        accessibilityIdentifier(styled(model.title, Typography::headingMedium, 5)
                                    .foregroundColor(lumaform::designColor(7))
                                    .multilineTextAlignment(views::Alignment::center),
                                AccessibilityIdentifier::jobDetails(Identifier::title))};
    if (model.partner) {
        children.push_back(views::Node(JobDetailsHeaderPartnerView{*model.partner}).padding(views::Edge::top, 20));
    }
    if (model.shortlistResponse) {
        children.push_back(views::Label(styled(model.shortlistResponse->title, Typography::bodySmall, 2)
                                            .multilineTextAlignment(views::Alignment::center),
                                        lumaform::image(model.shortlistResponse->imageName, lumaform::size16))
                               .foregroundColor(lumaform::designColor(8))
                               .padding(views::Edge::top, 12));
    }
    return views::VStack(views::Alignment::center, 0, std::move(children))
        .padding(views::Edge::top, 8)
        .padding(views::Edge::bottom, 24);
}

// The order of the rows is fixed. Contract type, work experience and start date are present for
// every job, so the block has three rows at least and five at most.
views::Node factsBlock(const JobDetailsHeaderViewModel& model) {
    std::vector<views::Node> children{factRow(model.contractType, model.contractTypeAccessibilityLabel)};
    // A null model leaves the row out. A model without places still adds a child here, which draws
    // as an empty view.
    if (model.location) children.push_back(views::Node(JobDetailsHeaderLocationView{model.location}));
    // This fact has no accessibility label in the model, hence the empty argument.
    if (model.remotePossible) children.push_back(factRow(*model.remotePossible, std::nullopt));
    children.push_back(factRow(model.workExperience, model.workExperienceAccessibilityLabel));
    children.push_back(factRow(model.startDate, model.startDateAccessibilityLabel));
    return views::VStack(views::Alignment::leading, 4, std::move(children));
}

// The company row is the only fixed part: the exclusive school goes above it and the publication
// date below, each when the model has it.
views::Node schoolAndCompanyBlock(const JobDetailsHeaderViewModel& model) {
    std::vector<views::Node> children;
    if (model.exclusive) {
        // These 4 points add to the stack's spacing of 4, so the school stands 8 points above the
        // company while the date stays 4 points below it.
        children.push_back(views::Node(JobDetailsHeaderExclusiveView{*model.exclusive}).padding(views::Edge::bottom, 4));
    }
    children.push_back(views::Node(JobDetailsHeaderCompanyView{model.companyInfo}));
    if (model.publicationDate) {
        children.push_back(styled(*model.publicationDate, Typography::bodySmall, 2)
                               .foregroundColor(lumaform::designColor(8))
                               .multilineTextAlignment(views::Alignment::leading)
                               .accessibilityLabel(model.publicationDateAccessibilityLabel));
    }
    return views::VStack(views::Alignment::leading, 4, std::move(children))
        .frame(fullWidthLeading)
        .padding(views::Edge::bottom, 12);
}

}  // namespace

views::Node JobDetailsHeaderView::body() const {
    const auto model = viewModel.get();
    // The order of the modifiers matters. The padding comes before the background, so the colour
    // fills the margins too, and the frame comes before it so that the colour spans the full
    // width. The fixed vertical size lets wrapped texts take the height they need instead of being
    // cut. The contain behaviour groups the header for accessibility while its rows remain
    // separate elements.
    auto header = views::VStack(views::Alignment::center, padding,
                                {titleBlock(*model), factsBlock(*model), schoolAndCompanyBlock(*model)})
                      .padding(views::Edge::leading, padding)
                      .padding(views::Edge::trailing, padding)
                      .padding(views::Edge::top, padding)
                      .fixedSize(false, true)
                      .frame(fullWidthLeading)
                      .background(lumaform::designColor(13))
                      .accessibilityElement(views::Node::ChildBehavior::contain);
    return accessibilityIdentifier(header, AccessibilityIdentifier::jobDetails(Identifier::header));
}

// Shows the company's logo and name. The same label is used in both cases: bare when there is no
// page model, and wrapped in a navigation link when there is one.
views::Node JobDetailsHeaderCompanyView::body() const {
    auto label = views::Label(styled(viewModel.name, Typography::body, 2)
                                  .foregroundColor(lumaform::designColor(7))
                                  .frame(fullWidthLeading)
                                  .multilineTextAlignment(views::Alignment::leading),
                              logo(viewModel.logoUrl, viewModel.logoPlaceholder));
    if (!viewModel.pageWebViewModel) return label;
    // The page and the context are copied out so that the closures own what they use: they run
    // later, when this view value may no longer exist.
    const auto page = viewModel.pageWebViewModel;
    const auto context = viewModel.contentContext;
    return views::NavigationLink(label, [page, context] {
        return views::Node(WebView{page}).onAppear([context] {
            // The click is tracked when the page appears, not at the tap on the link, and the
            // analytics are looked up at that moment instead of when the header is built.
            const auto& analytics = AppEnvironment::current().analytics;
            analytics->track(
                TrackingEvent::companyPageClicked(TrackingEvent::CompanyPageClickedContext::jobAdHeader, context));
        });
    });
}

views::Node JobDetailsHeaderPartnerView::body() const { return lumaform::TagView(viewModel.value, 0); }

// The school's name is held to one line, unlike the company's, and the accessibility label is set
// from its own text in the model instead of the visible name.
views::Node JobDetailsHeaderExclusiveView::body() const {
    return views::Label(styled(viewModel.value, Typography::body, 2)
                            .foregroundColor(lumaform::designColor(7))
                            .frame(fullWidthLeading)
                            .lineLimit(1),
                        logo(viewModel.iconUrl, viewModel.placeholder))
        .accessibilityLabel(viewModel.accessibilityLabel);
}

}  // namespace kestrova
