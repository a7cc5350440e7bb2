/*
 * Draws the organisation picker as a header, a search bar and a scrolling stack of rows. Typing
 * goes through the binding into the model's search text, and the rows are built from the result
 * the model publishes in return. Choosing a row only calls its handler, with no dismissal here,
 * while the cancel button dismisses through the presentation mode.
 */
#include "app/profile/experiences/OrganizationsAutoCompleteView.h"

#include <limits>
#include <string>
#include <vector>

#include "app/core/AccessibilityIdentifier.h"
#include "app/ui/RemoteLogo.h"
#include "app/ui/SearchableSheet.h"
#include "app/ui/TitleView.h"
#include "platform/lumaform/Design.h"
#include "platform/lumaform/Modifiers.h"
#include "platform/ui/UITextField.h"
#include "platform/views/Modifiers.h"
#include "platform/views/Primitives.h"

namespace kestrova {

using namespace views;
using OrgId = AccessibilityIdentifier::OrganizationsAutoCompleteIdentifier;

Node OrganizationItemView::body() const {
    // A copy for the button's closure, which then does not depend on this view still existing.
    const auto model = viewModel;
    // The unlimited width stretches the label, and so its background, across the row. A 28-point
    // logo with 12 above and 12 below asks for 52 in height, before the row height limit applies.
    auto label = HStack(Alignment::center, 16,
                        {remoteLogo(model.logoURL, model.placeholderImageName).scaledToFit().frame(28, 28),
                         TextVerbatim(model.value)
                             .font(lumaform::font(lumaform::Typography::body, lumaform::FontWeight(2)))
                             .foregroundColor(lumaform::designColor(7))})
                     .fixedSize(false, true)
                     .multilineTextAlignment(Alignment::leading)
                     .padding(EdgeInsets{12, lumaform::LumaformConstant::defaultPadding, 12, lumaform::LumaformConstant::defaultPadding})
                     .frame(Node::FrameLimits{.maxWidth = std::numeric_limits<double>::infinity(),
                                              .maxHeight = lumaform::LumaformConstant::defaultRowHeight,
                                              .alignment = Alignment::leading})
                     .background(lumaform::designColor(13));
    return Button(std::move(label), [model] {
        // Calling an empty std::function would throw, so a row without a handler ignores the tap.
        if (model.selectionHandler) model.selectionHandler(model.organization());
    });
}

Node OrganizationsAutoCompleteView::body() const {
    const auto model = viewModel.get();
    const auto mode = presentationMode.get();
    auto header = TitleView::sheetHeader(model->cancelButtonTitle, model->title,
                                         AccessibilityIdentifier::organizationsAutoComplete(OrgId::cancelButton), [mode] { mode.dismiss(); })
                      .background(lumaform::designColor(13));
    SearchBar bar;
    bar.placeholder = model->placeholder;
    // searchText is inherited, so the member pointer's class is the shared base, and the binding
    // names that base explicitly.
    bar.searchText = views::bind<SearchableSheetViewModel<OrganizationItemViewModel>>(model, &OrganizationsAutoCompleteViewModel::searchText);
    bar.configuration = [](ui::UISearchBar& searchBar) {
        // The bar may have no text field to give, in which case its colour stays as it is.
        if (auto field = searchBar.searchTextField()) field->textColor = lumaform::uiColor(7);
    };
    std::vector<Node> rows;
    std::size_t index = 0;
    // The index counts organisations, not nodes: three results make six nodes, a divider following
    // each row, with identities starting "0:", "1:" and "2:". As the position is part of it, an
    // identity changes when a row is put in ahead: "0:bakery.example" becomes "1:bakery.example"
    // once a typed row comes first.
    for (const auto& row : model->searchResult.get()) {
        // Position and id together: two suggestions may share a domain and both must show.
        const auto identity = std::to_string(index++) + ":" + row.id;
        rows.push_back(accessibilityIdentifier(Node(OrganizationItemView{row}), AccessibilityIdentifier::organizationsAutoComplete(OrgId::organizationItem))
                           .id(identity));
        rows.push_back(Divider());
    }
    // A scrolling stack with dividers, not the plain list of the other pickers: the rows carry logos.
    return SearchableSheet::layout(SearchableSheet::headerFrame(std::move(header)), bar,
                                   ScrollView(LazyVStack(std::move(rows), Alignment::center, 0), true, true)
                                       .apply(scrollDismissesKeyboard(ScrollDismissesKeyboardMode::immediately))
                                       .apply(lumaform::applyBackgroundStyle()));
}

// The inner view is built without arguments and finds its model in the environment itself, so the
// model must be supplied there.
Node OrganizationsAutoCompleteViewContainer::body() const { return Node(OrganizationsAutoCompleteView{}); }

}  // namespace kestrova
