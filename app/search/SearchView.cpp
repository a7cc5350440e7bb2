/*
 * Renders the search tab from SearchViewModel. SearchViewContainer stacks the bar, an optional
 * alert banner and SearchView, and presents the filters as a sheet; SearchView picks one of four
 * bodies by the model's state, turning its items into rows. Both find the model in the
 * environment, and user actions return to it as method calls: retry from the error screen,
 * filtersDidClose from the sheet.
 */
#include "app/search/SearchView.h"

#include "Analytics/AnalyticsType.h"
#include "Analytics/TrackingEvent.h"
#include "app/core/AccessibilityIdentifier.h"
#include "app/core/AppEnvironment.h"
#include "app/core/ScreenHosting.h"
#include "app/jobs/JobAdCardView.h"
#include "app/search/SearchBarFilterView.h"
#include "app/search/SearchResultCountView.h"
#include "app/search/SearchViewModel.h"
#include "app/search/filters/FiltersListView.h"
#include "app/ui/AsyncContentView.h"
#include "app/ui/KeyboardManagerViewModifier.h"
#include "app/ui/LoadErrorView.h"
#include "platform/lumaform/Design.h"
#include "platform/views/Primitives.h"

namespace kestrova {

using namespace views;
using SearchId = AccessibilityIdentifier::SearchViewAccessibilityIdentifier;

namespace {

// Maps one item to its node, reading the field that belongs to the item's kind. The item's id
// becomes the node's id, which lets a row keep its identity when further pages are appended.
Node row(const SearchViewModel::ContentItem& item) {
    constexpr double padding = lumaform::LumaformConstant::defaultPadding;
    switch (item.kind) {
        case SearchViewModel::ContentItem::Kind::resultCount:
            return accessibilityIdentifier(Node(SearchResultCountView{item.count}).padding(padding),
                                           AccessibilityIdentifier::mainSearch(SearchId::numberOfResult))
                .id(item.id());
        case SearchViewModel::ContentItem::Kind::jobAd:
            return Node(JobAdCardView{item.card}).padding(EdgeInsets{0, padding, padding, padding}).id(item.id());
        case SearchViewModel::ContentItem::Kind::loadMore:
            break;
    }
    auto load = item.loadMore;
    return Node(LoadingMoreView{load}).id(item.id());
}

std::vector<Node> rows(const std::vector<SearchViewModel::ContentItem>& items) {
    std::vector<Node> built;
    for (const auto& item : items) built.push_back(row(item));
    return built;
}

}  // namespace

Node SearchView::body() const {
    auto model = viewModel.get();
    const auto& state = model->state.get();
    switch (state.kind) {
        case SearchViewModel::State::Kind::loading:
            // The placeholder rows go through the same row builder as real results, with a shimmer
            // laid over them.
            return ScrollView(VStack(Alignment::center, 0, rows(state.items)), true, true).apply(shimmer(true));
        case SearchViewModel::State::Kind::error: {
            std::weak_ptr<SearchViewModel> weak = model;
            // An error state must carry a banner, since it is dereferenced here; the same holds
            // for noResult in the empty state below.
            return VStack({Spacer(), Node(LoadErrorView{*state.banner, [weak] {
                                              if (auto self = weak.lock()) self->retry();
                                          }}),
                           Spacer()});
        }
        case SearchViewModel::State::Kind::content:
            // Lazy, unlike the short loading list, because content grows by a page at a time.
            return ScrollView(LazyVStack(rows(state.items), Alignment::center, 0), true, true)
                .recordModifier("scrollDismissesKeyboard", {{"mode", "immediately"}});
        case SearchViewModel::State::Kind::emptyResult:
            break;
    }
    return Node(SearchNoResultView{*state.noResult});
}

Node SearchViewContainer::body() const {
    auto model = viewModel.get();
    std::weak_ptr<SearchViewModel> weak = model;
    // The bar looks its model up in the environment, so it is supplied here; in the light scheme a
    // 0.5 gap is left under the bar, otherwise none.
    std::vector<Node> stack{Node(SearchBarFilterView{}).environmentObject(model->searchBarFilter).padding(Edge::bottom, colorScheme.get() == ColorScheme::light ? 0.5 : 0)};
    // Set when a later page fails: the rows stay in view and the message stands above them.
    if (const auto& banner = model->alertBanner.get()) {
        stack.push_back(lumaform::AlertBannerView(*banner).padding(lumaform::LumaformConstant::defaultPadding));
    }
    stack.push_back(Node(SearchView{}).apply(keyboardManager()));
    auto filters = model->filtersListViewModel.get();
    // The sheet is open exactly while filtersListViewModel is non-null. Writing false closes it
    // through the model, and writing true is ignored, since opening goes through presentFilters.
    Binding<bool> presented(
        [weak] {
            auto self = weak.lock();
            return self && self->filtersListViewModel.get() != nullptr;
        },
        [weak](bool shown) {
            if (auto self = weak.lock(); self && !shown) self->filtersDidClose();
        });
    return accessibilityIdentifier(VStack(Alignment::center, 0, std::move(stack)).accessibilityElement(Node::ChildBehavior::contain),
                                   AccessibilityIdentifier::mainSearch(SearchId::container))
        .onAppear([] {
            const auto& analytics = AppEnvironment::current().analytics;
            analytics->track(TrackingEvent::screenViewed("search", std::nullopt, std::nullopt));
        })
        .sheet(presented, [filters] { return filters ? screenContainer<FiltersListViewContainer>(filters) : EmptyView(); });
}

}  // namespace kestrova
