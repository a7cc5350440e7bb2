/*
 * Draws the school picker's sheet from its model. Typing writes searchText, and the model's
 * pipeline answers by filling searchResult, from which the rows are built. A tapped row writes
 * selectedSchool and leaves the closing to the model's owner, while cancel dismisses the sheet
 * through the presentation mode.
 */
#include "app/onboarding/SchoolSearchView.h"

#include <memory>
#include <vector>

#include "app/core/AccessibilityIdentifier.h"
#include "app/core/Backport.h"
#include "app/ui/SearchableSheet.h"
#include "app/ui/TitleView.h"
#include "platform/lumaform/Design.h"
#include "platform/views/Primitives.h"

namespace kestrova {

using namespace views;
using SchoolSearchId = AccessibilityIdentifier::SchoolSearchIdentifier;

// The spacer stretches the row to the full width and the rectangular content shape makes the empty
// part beside the name tappable too.
Node SchoolSearchCellView::body() const {
    return HStack(Alignment::center, std::nullopt,
                  {accessibilityIdentifier(SearchableSheet::rowText(item.name), AccessibilityIdentifier::schoolSearch(SchoolSearchId::cellItem)),
                   Spacer()})
        .padding(Edge::vertical, 12)
        .recordModifier("contentShape", {{"shape", "rectangle"}});
}

Node SchoolSearchView::body() const {
    const auto model = viewModel.get();
    const auto mode = presentationMode.get();
    SearchBar bar;
    bar.placeholder = model->searchBarPlaceholder;
    // searchText is inherited, so its member pointer has the base class's type; the base is named
    // explicitly to match it.
    bar.searchText = views::bind<SearchableSheetViewModel<SchoolAutoComplete>>(model, &SchoolSearchViewModel::searchText);
    bar.configuration = SearchableSheet::focusedField(AccessibilityIdentifier::schoolSearch(SchoolSearchId::searchBar));
    std::weak_ptr<SchoolSearchViewModel> weak = model;
    std::vector<Node> rows;
    for (const auto& school : model->searchResult.get()) {
        // The handler keeps its own copy of the school, because a later search can replace the
        // list this loop reads.
        rows.push_back(SearchableSheet::row(Button(Node(SchoolSearchCellView{school}),
                                                       [weak, school] {
                                                           if (auto self = weak.lock()) self->selectedSchool.set(school);
                                                       }))
                           .id(school.name));
    }
    auto header = TitleView::sheetHeader(model->cancelButtonTitle, model->title,
                                         AccessibilityIdentifier::schoolSearch(SchoolSearchId::cancelButton), [mode] { mode.dismiss(); })
                      .foregroundColor(lumaform::designColor(7));
    return SearchableSheet::layout(SearchableSheet::headerFrame(std::move(header)), bar, SearchableSheet::list(std::move(rows)))
        .background(lumaform::designColor(13));
}

Node SchoolSearchViewContainer::body() const { return Backport(Node(SchoolSearchView{})).navigationBarHidden(true); }

}  // namespace kestrova
