/*
 * Draws the applied segment from the `AppliedJobsViewModel` in the environment. The container asks
 * the model to load and reports a screen view on each appearance. Inside it, `AsyncContentView`
 * follows the model's loading state, and `appliedRows` turns the content into cards, a trailing
 * page loader or the empty state. Actions capture their models weakly, so a closure still held by
 * a view does nothing once its model is gone.
 */
#include "app/myjobs/AppliedJobsView.h"

#include "Analytics/AnalyticsType.h"
#include "app/core/AccessibilityIdentifier.h"
#include "app/core/AppEnvironment.h"
#include "app/core/Localized.h"
#include "app/jobs/JobCardView.h"
#include "app/jobs/JobListRows.h"
#include "app/ui/AsyncContentView.h"
#include "clients/Localization/Localization.h"
#include "platform/lumaform/Components.h"
#include "platform/lumaform/Modifiers.h"
#include "platform/views/Primitives.h"

namespace kestrova {

using namespace views;

namespace {

using AppliedId = AccessibilityIdentifier::AppliedJobsIdentifier;
constexpr double kAppliedPadding = lumaform::LumaformConstant::defaultPadding;

Node appliedRows(const AppliedJobsViewModel::Content& content) {
    // Content is empty only when the first page came back without jobs: the loading state carries
    // five placeholder cards, and a loader row is added only behind a page of at least ten jobs.
    if (content.empty()) {
        auto empty = Node(EmptyAppliedJobsView{{localized("applied_job_list_empty_card_title"),
                                               localized("applied_job_list_empty_card_subtitle"), "job_applied"}});
        return accessibilityIdentifier(empty, AccessibilityIdentifier::appliedJobs(AppliedId::emptyView));
    }
    // Rows are keyed by the card's UUID or the fixed text "pageLoader". The fixed key stays unique
    // because the model removes the old loader before it appends the next page.
    auto rows = ForEach(
        content.elements(), [](const AppliedJobsViewModel::ContentItem& item) { return item.id(); },
        [](const AppliedJobsViewModel::ContentItem& item) {
            // The loader has to be ruled out first: `job()` is null for it, and the next line
            // dereferences that pointer.
            if (const auto* loader = item.pageLoader()) return Node(LoadingMoreView{*loader});
            return Node(AppliedJobCardView{*item.job()})
                .apply(lumaform::applyCardStyle(false, lumaform::LumaformColor(14), lumaform::LumaformColor(13)));
        });
    // The stack is lazy because the loader row asks for the next page when it comes on screen;
    // laying out all rows at once would ask for it straight away.
    return ScrollView(LazyVStack({rows}, Alignment::center, kAppliedPadding).padding(kAppliedPadding));
}

}  // namespace

Node AppliedJobsViewContainer::body() const {
    const std::weak_ptr<AppliedJobsViewModel> weak = viewModel.get();
    auto content = Node(AppliedJobsView{}).accessibilityElement(Node::ChildBehavior::contain);
    return accessibilityIdentifier(content, AccessibilityIdentifier::appliedJobs(AppliedId::container)).onAppear([weak] {
        if (auto model = weak.lock()) model->loadIfNeeded();
        // Tracking sits outside the model check and the load decision, so returning to a list that
        // needs no reload still counts as a screen view.
        const auto& analytics = AppEnvironment::current().analytics;
        analytics->track(TrackingEvent::screenViewed("applied_jobs", std::nullopt, std::nullopt));
    });
}

Node AppliedJobsView::body() const {
    const auto model = viewModel.get();
    const std::weak_ptr<AppliedJobsViewModel> weak = model;
    return Node(AsyncContentView<AppliedJobsViewModel::Content>{
        bind(model, &AppliedJobsViewModel::state),
        [weak] {
            // This is the retry. The state is then an error and not content, so `loadIfNeeded`
            // puts the placeholders back and asks for the first page, even if it was a later page
            // that failed.
            if (auto self = weak.lock()) self->loadIfNeeded();
        },
        appliedRows});
}

Node AppliedJobCardView::body() const {
    const auto card = viewModel.get();
    const std::weak_ptr<AppliedJobCardViewModel> weak = card;
    // The frame comes after the padding, so the minimum height of 134 includes the padding; longer
    // texts can still make the card taller.
    auto label = Node(JobView{card->jobViewModel})
                     .accessibilityElement(Node::ChildBehavior::contain)
                     .recordModifier("contentShape", {{"shape", "rectangle"}})
                     .padding(kAppliedPadding)
                     .frame(Node::FrameLimits{.minHeight = 134});
    auto button = Button(label, [weak] {
                      if (auto self = weak.lock()) self->didSelect();
                  }).apply(lumaform::CardButtonStyle());
    return accessibilityIdentifier(button, AccessibilityIdentifier::jobAdCardView(
                                               AccessibilityIdentifier::JobAdCardViewAccessibilityIdentifier::actionButton));
}

Node EmptyAppliedJobsView::body() const {
    // The two spacers share the spare height, which centres the text in the space above the image
    // and leaves the image at the bottom.
    return VStack(Alignment::center, 0,
                  {Spacer(),
                   lumaform::TitleComponentView(viewModel.title, lumaform::TitleComponentStringType::plain(viewModel.subtitle),
                                                std::nullopt),
                   Spacer(),
                   Image(viewModel.imageName).resizable().frame(Node::FrameLimits{.maxWidth = 300, .maxHeight = 300})})
        .padding(Edge::horizontal, 24);
}

}  // namespace kestrova
