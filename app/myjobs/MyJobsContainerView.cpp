/*
 * Lays out the my-jobs tab as a fixed header above one list. The header's picker is bound to the
 * model's `currentSegment`, and `body` reads the same value to choose the list, so a choice
 * travels through the model and not directly from header to list. Each list's container is given
 * its own model, which the tab's model owns.
 */
#include "app/myjobs/MyJobsContainerView.h"

#include <limits>

#include "app/core/AccessibilityIdentifier.h"
#include "app/core/ScreenHosting.h"
#include "app/jobs/ProfilesNavigationButton.h"
#include "app/myjobs/AppliedJobsView.h"
#include "app/myjobs/SavedJobAdsView.h"
#include "platform/lumaform/Components.h"
#include "platform/views/Modifiers.h"
#include "platform/views/Primitives.h"

namespace kestrova {

using namespace views;

namespace {

using Segment = MyJobsContainerViewModel::Segment;
using TitleId = AccessibilityIdentifier::BigTitleNavigationViewIdentifier;

Node myJobsHeader(const std::shared_ptr<MyJobsContainerViewModel>& model, ColorScheme scheme) {
    // The title stays on one line and may shrink to half its size before it is cut off.
    auto title = accessibilityIdentifier(TextVerbatim(model->navigationViewModel->title)
                                             .apply(lumaform::typography(lumaform::Typography::headingBig, lumaform::FontWeight(5)))
                                             .lineLimit(1)
                                             .apply(minimumScaleFactor(0.5)),
                                         AccessibilityIdentifier::bigTitleNavigationView(TitleId::title));
    auto titleRow = HStack(Alignment::top, std::nullopt,
                           {title, Spacer(), Node(ProfilesNavigationButtonView{model->navigationViewModel})});
    // The binding works both ways: a tap writes the segment, and a segment set in the model moves
    // the picker. The closure gives each choice a distinct text made from its enum value.
    auto picker = Picker<Segment>(
                      "", bind(model, &MyJobsContainerViewModel::currentSegment),
                      {{Segment::saved, MyJobsContainerViewModel::titleKey(Segment::saved)},
                       {Segment::applied, MyJobsContainerViewModel::titleKey(Segment::applied)}},
                      [](const Segment& segment) { return std::to_string(static_cast<int>(segment)); })
                      .recordModifier("pickerStyle", {{"style", "segmented"}})
                      .padding(Edge::top, 12);
    // The order of modifiers matters here. Padding and full width come before the background, so
    // the colour fills the whole header and, by ignoring the top safe area, runs on behind the
    // status bar. The half-point bottom padding of the light scheme comes after it and therefore
    // stays uncoloured.
    auto header = VStack({titleRow, picker})
                      .padding(EdgeInsets{6, 16, 8, 12})
                      .frame(Node::FrameLimits{.maxWidth = std::numeric_limits<double>::infinity()})
                      .background(ColorView(lumaform::designColor(13)).ignoresSafeArea(Edge::top))
                      .apply(lumaform::dropShadow(lumaform::ShadowType::iOS))
                      .accessibilityAddTraits("isHeader")
                      .padding(Edge::bottom, scheme == ColorScheme::light ? 0.5 : 0)
                      .accessibilityElement(Node::ChildBehavior::contain);
    return accessibilityIdentifier(header, AccessibilityIdentifier::bigTitleNavigationView(TitleId::navigationBar));
}

}  // namespace

Node MyJobsContainerView::body() const {
    const auto model = viewModel.get();
    // Only the chosen segment's views are built. Both list models live on in the tab's model, so
    // switching away and back finds the rows already loaded, and the container's appearance
    // decides whether a reload is due.
    Node list = model->currentSegment.get() == Segment::applied
                    ? screenContainer<AppliedJobsViewContainer>(model->appliedJobsViewModel)
                    : screenContainer<SavedJobAdsViewContainer>(model->savedJobsViewModel);
    // The system navigation bar is hidden because the header above takes its place.
    return VStack(Alignment::center, std::nullopt, {myJobsHeader(model, colorScheme.get()), list}).navigationBarHidden(true);
}

}  // namespace kestrova
