/*
 * Draws the search header: a title above a row with the search field and one button, the filter
 * button at rest and the cancel button during editing. Typed text goes directly into the store's
 * criteria, and a tap on the filter button is sent through the model's subject. The search bar's
 * editing callback flips the visibility state that selects the button, so the field's focus drives
 * the row.
 */
#include "app/search/SearchBarFilterView.h"

#include <limits>

#include "app/core/AccessibilityIdentifier.h"
#include "app/core/AppEnvironment.h"
#include "app/core/Localized.h"
#include "app/search/SearchSupport.h"
#include "app/ui/SearchBar.h"
#include "clients/ApplicationClient/UIApplicationClient.h"
#include "platform/lumaform/Components.h"
#include "platform/lumaform/Design.h"
#include "platform/views/Primitives.h"

namespace kestrova {

using namespace views;
using SearchId = AccessibilityIdentifier::SearchViewAccessibilityIdentifier;

Node SearchBarFilterView::body() const {
    auto model = viewModel.get();
    // A reference into the published value, used only while this body is built; closures that run
    // later must not capture it.
    const auto& badge = model->selectedFilters.get();
    // Copied, like the store below, because the closures that use it run after body has returned.
    auto visible = isFilterButtonVisisble;
    auto store = model->store;

    SearchBar bar;
    bar.placeholder = model->placeholder;
    // Reads and writes the store itself, so the view keeps no second copy of the text that could
    // drift from the criteria.
    bar.searchText = Binding<std::string>([store] { return store->searchCriterias->searchText; },
                                          [store](std::string text) {
                                              store->update([&](SearchCriterias& c) { c.searchText = std::move(text); });
                                          });
    // The bar's own cancel button stays off because the row supplies one.
    bar.showsCancelButton = false;
    bar.configuration = [](ui::UISearchBar& searchBar) {
        auto field = searchBar.searchTextField();
        // Without a field there is nothing to set up, and the icon on its left is optional too.
        if (!field) return;
        if (field->leftView) field->leftView->tintColor = lumaform::uiColor(0);
        field->accessibilityIdentifier = identifier(SearchId::searchField);
        // The bar stands for its field wherever the field is looked up by its identifier.
        searchBar.accessibilityIdentifier = field->accessibilityIdentifier;
    };
    bar.isEditing = [visible](bool editing) mutable {
        // Start of editing sets visible to false and brings in the cancel button; the end sets it
        // to true and brings the filter button back. The change is made inside withAnimation so
        // that the swap is animated.
        withAnimation([&] { visible.set(!editing); });
    };

    std::vector<Node> iconLayers{RoundedRectangle(6).foregroundColor(lumaform::designColor(0)).frame(36, 36),
                                 lumaform::image(lumaform::LumaformImage(48), lumaform::size24).foregroundColor(Color::white())};
    Node label = ZStack(Alignment::center, std::move(iconLayers));
    // The badge is drawn only when there is a count. A white circle of 22 behind a coloured one of
    // 18 leaves a ring of (22 - 18) / 2 = 2 around it, and the text is held to one line in a 16 by
    // 16 frame, shrinking to half size at most for longer counts.
    if (badge) {
        label = label.overlay(ZStack(Alignment::center,
                                     {Circle().foregroundColor(Color::white()).frame(22, 22),
                                      Circle().foregroundColor(lumaform::designColor(4)).frame(18, 18),
                                      accessibilityIdentifier(TextVerbatim(*badge)
                                                                  .apply(lumaform::typography(lumaform::Typography::caption2, lumaform::FontWeight(5)))
                                                                  .foregroundColor(Color::white())
                                                                  .frame(16, 16)
                                                                  .lineLimit(1)
                                                                  .recordModifier("minimumScaleFactor", {{"value", "0.5"}}),
                                                              AccessibilityIdentifier::mainSearch(SearchId::selectedFilterCount))})
                                  .offset(2 - 11, 11 - 2),  // the badge's centre 2 in from the icon's corner
                              Alignment::topTrailing);
    }
    std::weak_ptr<SearchBarFilterViewModel> weak = model;
    // The count is part of the button's spoken label, so it is not left to the small badge alone.
    const auto buttonLabel = badge ? localized("accessibility_search_filters_button_count", {{"count", *badge}})
                                   : localized("accessibility_search_filters_button");
    // With a badge the button sits 4.5 higher and its trailing padding drops from 16 to 7.5, which
    // brings it 8.5 closer to the edge.
    auto filterButton = accessibilityIdentifier(Button(label.accessibilityElement(Node::ChildBehavior::contain),
                                                       [weak] {
                                                           if (auto self = weak.lock()) self->presentFiltersSubject.send(reactive::Unit{});
                                                       })
                                                    .accessibilityLabel(buttonLabel)
                                                    .offset(0, badge ? -4.5 : 0)
                                                    .padding(Edge::trailing, badge ? 7.5 : 16),
                                                AccessibilityIdentifier::mainSearch(SearchId::filterButton));
    auto cancelButton = accessibilityIdentifier(
        lumaform::MainButton(model->cancelButtonTitle, lumaform::font(lumaform::Typography::navigation, lumaform::FontWeight(2)),
                             Binding<bool>::constant(false), lumaform::LumaformColor(12),
                             [] {
                                 const auto& application = AppEnvironment::current().application;
                                 // Cancelling gives up the keyboard focus and leaves the search
                                 // text in the store untouched. The filter button returns through
                                 // the bar's editing callback, not from here.
                                 if (application->resignFirstResponder) application->resignFirstResponder();
                             })
            .foregroundColor(lumaform::designColor(7))
            .padding(Edge::trailing, 16),
        AccessibilityIdentifier::mainSearch(SearchId::cancelSearchButton));

    // The unlimited width with leading alignment keeps a short title at the left edge; a long one
    // shrinks to half size at most before it is cut off.
    auto titleText = TextVerbatim(model->title)
                         .apply(lumaform::typography(lumaform::Typography::headingBig, lumaform::FontWeight(5)))
                         .lineLimit(1)
                         .recordModifier("minimumScaleFactor", {{"value", "0.5"}})
                         .padding(EdgeInsets{6, 16, 0, 16})
                         .frame(Node::FrameLimits{.maxWidth = std::numeric_limits<double>::infinity(), .alignment = Alignment::leading})
                         .accessibilityAddTraits("isHeader");
    // Both buttons are built on each pass, and the visibility state picks the one that enters the
    // row.
    auto row = HStack(Alignment::center, 4,
                      {Node(bar).accessibilityAddTraits("isSearchField"), visible.get() ? filterButton : cancelButton})
                   .padding(Edge::leading, 8);
    return VStack(Alignment::center, 0, {std::move(titleText), std::move(row)})
        .background(ColorView(lumaform::designColor(13)).ignoresSafeArea(Edge::top).apply(lumaform::dropShadow(lumaform::ShadowType::iOS)))
        .accessibilityHint(localized("accessibility_search_filter_button"));
}

}  // namespace kestrova
