/*
 * Draws a searchable sheet for picking courses: a header, a search field and a list of result
 * rows. Typed text goes into the model through a binding, and the rows are built from the model's
 * search result. A tap on a row reports its course to the model, which owns the selection; the
 * validate button, present when several courses may be chosen, calls the model too, while cancel
 * just dismisses the sheet.
 */
#include "app/onboarding/CourseSearchView.h"

#include <limits>
#include <memory>
#include <vector>

#include "app/core/AccessibilityIdentifier.h"
#include "app/core/Backport.h"
#include "app/ui/SearchableSheet.h"
#include "platform/lumaform/Components.h"
#include "platform/lumaform/Design.h"
#include "platform/views/Primitives.h"

namespace kestrova {

using namespace views;
using CourseId = AccessibilityIdentifier::CourseSearchIdentifier;

Node CourseSearchCellView::body() const {
    // The icon is faded to 0 instead of left out, so it keeps its space and the title doesn't
    // shift when the selection changes. The unlimited width and rectangular content shape let the
    // gap between title and icon take taps as well.
    Node cell = HStack(Alignment::center, std::nullopt,
                       {SearchableSheet::rowText(viewModel.title), Spacer(),
                        lumaform::image(lumaform::LumaformImage(23), lumaform::size24)
                            .foregroundColor(lumaform::designColor(0))
                            .opacity(viewModel.isSelected ? 1 : 0)})
                    .padding(Edge::vertical, 12)
                    .frame(Node::FrameLimits{.maxWidth = std::numeric_limits<double>::infinity()})
                    .recordModifier("contentShape", {{"shape", "rectangle"}});
    // The icon's opacity tells a screen reader nothing, so the selected state is added as a trait.
    return viewModel.isSelected ? cell.accessibilityAddTraits("isSelected") : cell;
}

Node CourseSearchView::body() const {
    const auto model = viewModel.get();
    const auto mode = presentationMode.get();
    std::weak_ptr<CourseSearchViewModel> weak = model;
    const auto navigationText = [](const std::string& text, int weight) {
        return TextVerbatim(text).font(lumaform::font(lumaform::Typography::navigation, lumaform::FontWeight(weight)));
    };
    // With single selection there is nothing to validate, but the slot stays filled: hidden text
    // still takes up room, which keeps the title between the two spacers near the middle.
    Node trailing = model->allowMultipleSelection
                        ? accessibilityIdentifier(Button(navigationText(model->validateButtonTitle, 4).foregroundColor(lumaform::designColor(0)),
                                                         [weak] {
                                                             if (auto self = weak.lock()) self->validate();
                                                         })
                                                      .buttonStyle("plain")
                                                      .disabled(!model->validateButtonIsEnabled.get()),
                                                  AccessibilityIdentifier::courseSearch(CourseId::validateButton))
                        : TextVerbatim(model->cancelButtonTitle).hidden();
    auto header = HStack(Alignment::center, std::nullopt,
                         {accessibilityIdentifier(Button(navigationText(model->cancelButtonTitle, 2), [mode] { mode.dismiss(); }),
                                                  AccessibilityIdentifier::courseSearch(CourseId::cancelButton)),
                          Spacer(), navigationText(model->title, 4).lineLimit(1), Spacer(), std::move(trailing)})
                      .foregroundColor(lumaform::designColor(7));
    SearchBar bar;
    bar.placeholder = model->searchBarPlaceholder;
    // The base class is named explicitly because searchText is declared there: a pointer to an
    // inherited member has the base's type, so deduction from the derived model would not match.
    bar.searchText = views::bind<SearchableSheetViewModel<CourseSearchCellViewModel>>(model, &CourseSearchViewModel::searchText);
    bar.configuration = SearchableSheet::focusedField(AccessibilityIdentifier::courseSearch(CourseId::searchField));
    std::vector<Node> rows;
    for (const auto& item : model->searchResult.get()) {
        // Copied so that the button's action owns its course; it runs after this loop and its item
        // are gone.
        const auto course = item.course;
        rows.push_back(SearchableSheet::row(accessibilityIdentifier(Button(Node(CourseSearchCellView{item}),
                                                                           [weak, course] {
                                                                               if (auto self = weak.lock()) self->toggleCourse(course);
                                                                           }),
                                                                    AccessibilityIdentifier::courseSearch(CourseId::cellItem)))
                           .id(item.id.uuidString()));
    }
    return SearchableSheet::layout(SearchableSheet::headerFrame(std::move(header)), bar, SearchableSheet::list(std::move(rows)))
        .background(lumaform::designColor(13));
}

// The sheet draws its own header with title and cancel button, so the navigation bar would be a
// second one.
Node CourseSearchViewContainer::body() const { return Backport(Node(CourseSearchView{})).navigationBarHidden(true); }

}  // namespace kestrova
