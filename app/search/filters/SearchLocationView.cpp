/*
 * Draws the place search: a header with Cancel and the title, a search bar bound to the model's
 * text, and one row per suggestion. Typing writes `searchText`; the model answers by replacing
 * `searchResult`, and the body then builds its rows from the new items. A tap goes to the row's
 * own model, which passes the suggestion to the search model, and that one disables the screen
 * through `isViewDisabled`. The views keep no state of their own, and Cancel is the one control
 * here that dismisses the screen.
 */
#include "app/search/filters/SearchLocationView.h"

#include <cstdint>

#include "app/core/AccessibilityIdentifier.h"
#include "app/core/AppEnvironment.h"
#include "app/core/Backport.h"
#include "app/core/Localized.h"
#include "app/search/SearchSupport.h"
#include "app/ui/SearchBar.h"
#include "clients/ApplicationClient/UIApplicationClient.h"
#include "platform/lumaform/Components.h"
#include "platform/lumaform/Design.h"
#include "platform/reactive/Just.h"
#include "platform/views/Primitives.h"
#include "services/Services/Services.h"

namespace kestrova {

using namespace views;

// The row reads its own model, so a tap shows the spinner on that row alone. `model` is a shared
// pointer copied into the tap closure, which keeps the item alive even if a newer result has
// replaced it in the list.
Node SearchLocationItemView::body() const {
    auto model = viewModel.get();
    std::vector<Node> parts{TextVerbatim(model->value)
                                .apply(lumaform::typography(lumaform::Typography::body, lumaform::FontWeight(2)))
                                .foregroundColor(lumaform::designColor(7)),
                            Spacer()};
    if (model->isLoading.get()) parts.push_back(lumaform::ActivityIndicator(true, lumaform::LumaformColor(0), lumaform::ActivityIndicatorStyle::medium));
    // The frame stretches the row before the tap shape is set, so the blank space between the text
    // and the trailing edge takes taps too. With the order reversed, the shape would cover just
    // the row's natural width.
    return HStack(Alignment::center, std::nullopt, std::move(parts))
        .frame(Node::FrameLimits{.maxWidth = std::numeric_limits<double>::infinity()})
        .recordModifier("contentShape", {{"shape", "rectangle"}})
        .onTapGesture([model] { model->select(); });
}

Node SearchLocationView::body() const {
    using Id = AccessibilityIdentifier::SearchLocationIdentifier;
    constexpr double padding = lumaform::LumaformConstant::defaultPadding;
    auto model = viewModel.get();
    auto mode = presentationMode.get();
    // The hidden copy of the Cancel title at the end takes the same width as the visible button at
    // the start. The two spacers then share the rest equally, which keeps the title in the middle
    // whatever the length of the translated word.
    auto header = HStack(Alignment::center, std::nullopt,
                         {accessibilityIdentifier(Button(TextVerbatim(model->cancelButtonTitle)
                                                             .apply(lumaform::typography(lumaform::Typography::navigation, lumaform::FontWeight(2))),
                                                         [mode] { mode.dismiss(); }),
                                                  AccessibilityIdentifier::searchLocation(Id::cancelButton)),
                          Spacer(),
                          accessibilityIdentifier(TextVerbatim(model->title)
                                                      .apply(lumaform::typography(lumaform::Typography::navigation, lumaform::FontWeight(4)))
                                                      .lineLimit(1),
                                                  AccessibilityIdentifier::titleView(AccessibilityIdentifier::TitleViewIdentifier::title)),
                          Spacer(), TextVerbatim(model->cancelButtonTitle).hidden()})
                      .foregroundColor(lumaform::designColor(7))
                      .padding(EdgeInsets{padding, padding, 0, padding})
                      .frame(Node::FrameLimits{.maxWidth = std::numeric_limits<double>::infinity(), .alignment = Alignment::leading});
    SearchBar bar;
    bar.placeholder = model->placeholder;
    // A two-way binding: each edit in the bar lands in the model's `searchText`, where the
    // suggestion pipeline picks it up. The bar therefore needs no search callback.
    bar.searchText = bind(model, &SearchLocationViewModel::searchText);
    bar.showsCancelButton = false;
    // Adjusts the underlying bar once its field can be reached. Without a field it returns early,
    // and neither the colour nor the two identifiers are set.
    bar.configuration = [](ui::UISearchBar& searchBar) {
        auto field = searchBar.searchTextField();
        if (!field) return;
        field->textColor = lumaform::uiColor(7);
        // The shared bar already types in the body style at weight 2.
        field->accessibilityIdentifier = identifier(Id::searchField);
        // The bar stands for its field wherever the field is looked up by its identifier.
        searchBar.accessibilityIdentifier = field->accessibilityIdentifier;
    };
    std::vector<Node> rows;
    for (const auto& item : model->searchResult.get()) {
        // The row's identity is the address of its item model. The model creates new items for
        // each result, so two suggestions with the same text remain separate rows. Addresses stay
        // distinct because `searchResult` holds the items while they are listed.
        rows.push_back(accessibilityIdentifier(Node(SearchLocationItemView{item})
                                                   .frame(std::nullopt, lumaform::LumaformConstant::defaultRowHeight)
                                                   .padding(Edge::leading, padding)
                                                   .padding(Edge::trailing, padding),
                                               AccessibilityIdentifier::searchLocation(Id::cellItem))
                           .id(std::to_string(reinterpret_cast<std::uintptr_t>(item.get()))));
    }
    // The attribution image is the last row and scrolls with the suggestions; an empty result
    // leaves the list without any row.
    if (!model->searchResult->empty()) {
        rows.push_back(HStack({Spacer(), Image("powered_by_google")}).padding(EdgeInsets{6, padding, 6, padding}));
    }
    // `disabled` is applied to the whole stack, so it covers the header and the search bar as well
    // as the rows: once a suggestion is chosen, Cancel stops responding along with the list.
    return VStack(Alignment::center, 0,
                  {std::move(header), Node(bar).padding(8), Divider(),
                   ScrollView(LazyVStack(std::move(rows), Alignment::center, 0), true, true).recordModifier("scrollDismissesKeyboard", {{"mode", "immediately"}})})
        .background(lumaform::designColor(13))
        .disabled(model->isViewDisabled.get());
}

// The inner view is created without arguments because it takes its model from the environment;
// whoever shows the container has to put a `SearchLocationViewModel` there. The navigation bar is
// hidden since the screen draws its own header.
Node SearchLocationViewContainer::body() const { return Backport(Node(SearchLocationView{})).navigationBarHidden(true); }

}  // namespace kestrova
