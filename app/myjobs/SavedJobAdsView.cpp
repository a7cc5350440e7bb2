/*
 * Draws the saved list from the state its model publishes: placeholder cards, the rows, an error
 * with a reload button, or the empty view. The container triggers loading when it appears and
 * carries the snackbar. The state view inside it picks the branch and, for rows, hands the list's
 * own model on through the environment, where the list view finds it.
 */
#include "app/myjobs/SavedJobAdsView.h"

#include "Analytics/AnalyticsType.h"
#include "app/core/AccessibilityIdentifier.h"
#include "app/core/AppEnvironment.h"
#include "app/core/Localized.h"
#include "app/jobs/JobAdCardView.h"
#include "app/jobs/JobAdCardViewModel.h"
#include "app/jobs/JobListRows.h"
#include "app/myjobs/EmptySavedJobAdsView.h"
#include "app/ui/AsyncContentView.h"
#include "app/ui/BindingSnackbarViewModifier.h"
#include "app/ui/LoadErrorView.h"
#include "platform/lumaform/Design.h"
#include "platform/views/Modifiers.h"
#include "platform/views/Primitives.h"

namespace kestrova {

using namespace views;

namespace {

constexpr double kSavedPadding = lumaform::LumaformConstant::defaultPadding;
// As long as the job details show theirs.
constexpr double kSnackbarDuration = 4.0;

}  // namespace

Node SavedJobAdsViewContainer::body() const {
    const std::weak_ptr<SavedJobAdsViewModel> weak = viewModel.get();
    auto content = Node(SavedJobAdsView{}).accessibilityElement(Node::ChildBehavior::contain);
    auto identified = accessibilityIdentifier(content, AccessibilityIdentifier::savedJobAdsList(
                                                           AccessibilityIdentifier::SavedJobAdsListIdentifier::container));
    // Attached to the container, not to one state's view, so the message of a refused unsave
    // outlasts a change from rows to the empty view.
    return bindingSnackbar(identified, bind(viewModel.get(), &SavedJobAdsViewModel::snackbarViewModel), kSnackbarDuration)
        .onAppear([weak] {
            // With rows on show and no reload flagged this asks for no first page; in the other
            // states it does.
            if (auto model = weak.lock()) model->reloadIfNeeded();
        });
}

Node SavedJobAdsView::body() const {
    const auto model = viewModel.get();
    const auto& state = model->state.get();
    if (const auto* cards = state.placeholders()) {
        std::vector<Node> rows;
        for (const auto& card : *cards) rows.push_back(Node(JobAdCardView{card}));
        // What the placeholders stand for, counted, as a screen reader (and the screen text) says it.
        const auto count = static_cast<std::int64_t>(cards->size());
        return ScrollView(VStack(Alignment::center, kSavedPadding, std::move(rows))
                              .padding(kSavedPadding)
                              .apply(shimmer(true))
                              .accessibilityLabel(localized("accessibility_loading_job_offers", count,
                                                            {{"job_offers_count", localizedCount(count)}})));
    }
    if (const auto* list = state.list()) return Node(SavedJobAdsListView{}).environmentObject(*list);
    if (const auto* banner = state.banner()) {
        const std::weak_ptr<SavedJobAdsViewModel> weak = model;
        return VStack({Spacer(), Node(LoadErrorView{*banner,
                                                     [weak] {
                                                         // After an error no reload flag is needed: the model
                                                         // puts the placeholders back and asks for the first
                                                         // page.
                                                         if (auto self = weak.lock()) self->reloadIfNeeded();
                                                     }}),
                       Spacer()});
    }
    // The three other states have returned above, so empty() is not null here; a new state needs
    // its own branch before this line.
    return Node(EmptySavedJobAdsView{}).environmentObject(*state.empty());
}

Node SavedJobAdsListView::body() const {
    const auto model = viewModel.get();
    const auto rows = model->content.get().elements();
    auto list = ForEach(
        rows, [](const SavedJobAdsListViewModel::ContentItem& item) { return item.id(); },
        [](const SavedJobAdsListViewModel::ContentItem& item) {
            // An item holds either a loader or a card, so once pageLoader() is null, job() can be
            // dereferenced.
            if (const auto* loader = item.pageLoader()) return Node(LoadingMoreView{*loader});
            // Shows at once when it arrives, fades out when it leaves.
            return Node(JobAdCardView{*item.job()}).transition(Transition::asymmetric(Transition::identity(), Transition::opacity()));
        });
    // Lazy because the loader row requests the next page when it comes on screen; building it up
    // front could fetch pages before anyone scrolls to them.
    return ScrollView(LazyVStack({list}, Alignment::center, kSavedPadding).padding(kSavedPadding)).onAppear([] {
        const auto& analytics = AppEnvironment::current().analytics;
        analytics->track(TrackingEvent::screenViewed("not_empty_saved", std::nullopt, std::nullopt));
    });
}

}  // namespace kestrova
