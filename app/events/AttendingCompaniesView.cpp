/*
 * Shows attending companies in two forms: a block with a title, the companies and an optional
 * button for more, and a scrolling list whose container puts the title in the navigation bar. Both
 * draw their rows through companyRows from the companiesViewModels they are given, in that order
 * and without shortening the list here.
 */
#include "app/events/AttendingCompaniesView.h"

#include <algorithm>
#include <limits>

#include "app/core/Localized.h"
#include "platform/lumaform/Components.h"
#include "platform/lumaform/Modifiers.h"
#include "platform/views/Modifiers.h"
#include "platform/views/Primitives.h"

namespace kestrova {

namespace {

views::Node companyRows(const std::vector<OrganizationViewModel>& rows) {
    // Rows are keyed by row.id, so ids have to differ within one list.
    return views::ForEach(
        rows, [](const OrganizationViewModel& row) { return row.id; },
        [](const OrganizationViewModel& row) { return views::Node(OrganizationView{row}); });
}

}  // namespace

views::Node AttendingCompaniesView::body() const {
    using namespace views;
    using lumaform::FontWeight;
    using lumaform::Typography;
    const double padding = lumaform::LumaformConstant::defaultPadding;
    std::vector<Node> column{
        HStack(Alignment::center, std::nullopt,
               {TextVerbatim(viewModel.title).apply(lumaform::typography(Typography::body, FontWeight(4))), Spacer()}),
        VStack(Alignment::center, padding, {companyRows(viewModel.companiesViewModels)})};
    // This text decides both whether the button exists and what it says.
    if (viewModel.seeMoreCompanies) {
        // Copied so that the action owns its view model: naming the member in the closure would
        // capture `this`, a view that may be gone by the tap.
        const auto model = viewModel;
        column.push_back(Button(HStack(Alignment::center, padding,
                                       {TextVerbatim(*viewModel.seeMoreCompanies)
                                            .apply(lumaform::typography(Typography::body, FontWeight(4)))
                                            .foregroundColor(lumaform::designColor(7)),
                                        Spacer(),
                                        lumaform::image(lumaform::LumaformImage(3), lumaform::size24)
                                            .foregroundColor(lumaform::designColor(0))}),
                                [model] { model.didTapSeeMore(); }));
    }
    // The unbounded maximum width lets the block stretch across the space offered instead of
    // shrinking to its widest row.
    auto inner = VStack(Alignment::leading, 20, std::move(column))
                     .padding(EdgeInsets{20, padding, 20, padding})
                     .frame(Node::FrameLimits{.maxWidth = std::numeric_limits<double>::infinity()});
    return VStack(Alignment::center, 0, {Divider(), inner, Divider()}).background(ColorView(lumaform::designColor(13)));
}

views::Node AttendingCompaniesListViewContainer::body() const {
    return views::Node(AttendingCompaniesListView{viewModel}).navigationTitle(viewModel.title).navigationBarTitleDisplayMode("inline");
}

views::Node AttendingCompaniesListView::body() const {
    using namespace views;
    const double padding = lumaform::LumaformConstant::defaultPadding;
    // Padding comes before the background, so the colour also covers the margin around the rows.
    return ScrollView(VStack(Alignment::center, padding, {companyRows(viewModel.companiesViewModels)})
                          .padding(padding)
                          .background(ColorView(lumaform::designColor(13))))
        .apply(lumaform::applyBackgroundStyle());
}

}  // namespace kestrova
