/*
 * Builds the screen of one offer and the notice shown for an expired one. The detail body reads
 * its model once, stacks the sections that model provides, and adds the answer bar if there is an
 * answer model. Appearing is what starts the side effects: the pending answer of a link is
 * performed and the screen view is tracked. The expired notice takes its model by value and
 * reports its close button through a subject.
 */
#include "app/shortlist/ShortlistDetailView.h"

#include <limits>
#include <memory>

#include "Analytics/AnalyticsType.h"
#include "Analytics/TrackingEvent.h"
#include "app/core/AccessibilityIdentifier.h"
#include "app/core/AppEnvironment.h"
#include "app/jobdetails/JobDescriptionView.h"
#include "app/jobdetails/JobDetailCompanyView.h"
#include "app/jobdetails/JobDetailsHeaderView.h"
#include "app/shortlist/ShorlistAnswerView.h"
#include "app/ui/SideView.h"
#include "app/ui/TitleView.h"
#include "platform/lumaform/Components.h"
#include "platform/lumaform/Design.h"
#include "platform/lumaform/Modifiers.h"
#include "platform/views/Primitives.h"

namespace kestrova {

namespace {

using views::Alignment;
using views::Edge;
using views::Node;
using lumaform::LumaformConstant;

constexpr double kFullWidth = std::numeric_limits<double>::infinity();

// The context is optional because the expired notice has no offer to name, whereas the detail
// screen passes the one its model built.
void trackScreen(const std::string& name, std::optional<ContentContext> contentContext) {
    const auto& analytics = AppEnvironment::current().analytics;
    analytics->track(TrackingEvent::screenViewed(name, std::nullopt, contentContext));
}

}  // namespace

Node ShortlistDetailView::body() const {
    const auto model = viewModel.get();
    Node::FrameLimits wide;
    wide.maxWidth = kFullWidth;
    // A minimum, not a fixed height: a short description still fills 140, a long one grows past
    // it. The frame is applied after the 24 of top padding, so that padding counts towards the
    // 140.
    Node::FrameLimits descriptionHeight;
    descriptionHeight.minHeight = 140;
    const Node description =
        views::VStack(Alignment::center, 0,
                      {accessibilityIdentifier(
                           leadingAligned(views::TextVerbatim(model->jobDescritpionSectionTitle)
                                              .apply(lumaform::typography(lumaform::Typography::headingSmall, lumaform::FontWeight(5)))),
                           AccessibilityIdentifier::jobDetails(AccessibilityIdentifier::JobDetailsIdentifier::description)),
                       Node(JobDescriptionView{model->descriptionViewModel}).padding(Edge::top, 24).frame(descriptionHeight)})
            .padding(views::EdgeInsets{LumaformConstant::defaultPadding, 18, 20, 18})
            .frame(wide)
            .background(lumaform::designColor(13));

    std::vector<Node> sections{Node(JobDetailsHeaderView{model->headerViewModel.get()}), description, views::Divider()};
    // An offer without a company id has no company model, and the section is then left out along
    // with its padding.
    if (model->companySectionViewModel) {
        sections.push_back(Node(JobDetailCompanyView{model->companySectionViewModel}).padding(Edge::top, 64));
    }
    sections.push_back(views::Spacer());

    // The answer bar is a sibling of the scroll view, not part of its content, which keeps it in
    // place while the sections scroll. An offer that was already accepted or refused when the
    // model was made has no answer model, hence no bar.
    std::vector<Node> screen{views::ScrollView(views::VStack(Alignment::center, 0, std::move(sections)), true, true)
                                 .apply(lumaform::applyBackgroundStyle())};
    if (model->answerViewModel) screen.push_back(Node(ShorlistAnswerView{model->answerViewModel}));

    // The handler is stored in the view tree, so it holds the model weakly and does not prolong
    // its life; if the model is gone, neither the answer nor the tracking happens.
    std::weak_ptr<ShortlistDetailViewModel> weak = model;
    return views::VStack(Alignment::center, 0, std::move(screen)).onAppear([weak] {
        auto self = weak.lock();
        if (!self) return;
        // Runs at each appearance, for instance on coming back to the screen. That is harmless
        // because the model clears its pending action the first time, while the screen view is
        // tracked again.
        self->performPendingAction();
        trackScreen("shortlist_detail", self->contentContext);
    });
}

Node ShortlistDetailViewContainer::body() const {
    return Node(ShortlistDetailView{}).navigationTitle("").navigationBarTitleDisplayMode("inline").navigationBarHidden(false);
}

Node ExpiredShortlistView::body() const {
    // The button captures the subject alone rather than the whole view, and relies on a copy of it
    // reaching the subscribers of `didClose`.
    const auto close = viewModel.didCloseSubject;
    Node button =
        lumaform::MainButton(viewModel.closeButtonTitle, lumaform::font(lumaform::Typography::body, lumaform::FontWeight(2)),
                             views::Binding<bool>::constant(false), lumaform::LumaformColor(12), [close] { close.send(); })
            .apply(lumaform::PrimaryButtonStyle(kFullWidth))
            .apply(lumaform::BottomButtonContainerViewModifier());
    return views::VStack(Alignment::center, 0,
                         {Node(TitleView{views::Spacer(), viewModel.title, viewModel.subtitle, viewModel.imageName}), button})
        .apply(lumaform::applyBackgroundStyle())
        .onAppear([] { trackScreen("shortlist_expired", std::nullopt); });
}

Node ExpiredShortlistViewContainer::body() const {
    return Node(ExpiredShortlistView{viewModel}).navigationBarHidden(false).navigationBarBackButtonHidden(true);
}

}  // namespace kestrova
