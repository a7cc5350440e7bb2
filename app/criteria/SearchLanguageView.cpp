/*
 * Draws the sheet in which a student searches for a language and picks one: a header with a cancel
 * button, a search bar and the list of matches. Typed text goes to the view model's searchText,
 * the view model filters again, and this body reads searchResult to build the rows. A tap on a row
 * only sets selectedLanguage; of the two, cancel alone dismisses the sheet from here.
 */
#include "app/criteria/SearchLanguageView.h"

#include <algorithm>

#include "app/core/Localized.h"
#include "app/criteria/CriteriaSupport.h"
#include "app/core/AppEnvironment.h"
#include "app/core/AccessibilityIdentifier.h"
#include "app/ui/SearchBar.h"
#include "app/ui/TitleView.h"
#include "platform/foundation/TextCase.h"
#include "platform/lumaform/Design.h"
#include "platform/views/Primitives.h"
#include "platform/views/Modifiers.h"

namespace kestrova {

views::Node SearchLanguageView::body() const {
    using namespace views;
    using Id = AccessibilityIdentifier::SearchLanguageIdentifier;
    auto model = viewModel.get();
    auto mode = presentationMode.get();
    // Row actions hold the model weakly: a tap that comes after the model is gone does nothing,
    // and the rows do not keep it alive.
    std::weak_ptr<SearchLanguageViewModel> weak = model;
    auto header = TitleView::sheetHeader(model->cancelButtonTitle, model->title,
                                       AccessibilityIdentifier::searchLanguage(Id::cancelButton), [mode] { mode.dismiss(); })
                      .padding(EdgeInsets{lumaform::LumaformConstant::defaultPadding, lumaform::LumaformConstant::defaultPadding, 0,
                                          lumaform::LumaformConstant::defaultPadding});
    SearchBar bar;
    bar.placeholder = model->placeholder;
    bar.searchText = bind(model, &SearchLanguageViewModel::searchText);
    bar.configuration = [](ui::UISearchBar& searchBar) {
        // Skipped when the bar gives no text field, which leaves its colour as it was.
        if (auto field = searchBar.searchTextField()) field->textColor = lumaform::uiColor(7);
    };
    std::vector<Node> rows;
    for (const auto& item : model->searchResult.get()) {
        // Copied for the tap, since `item` refers into a result list that the next search
        // replaces.
        auto language = item.localizedLanguage;
        rows.push_back(accessibilityIdentifier(
                           Button(HStack(Alignment::center, std::nullopt,
                                         {TextVerbatim(item.displayLanguageName)
                                              .apply(lumaform::typography(lumaform::Typography::body, lumaform::FontWeight(2)))
                                              .foregroundColor(lumaform::designColor(7)),
                                          Spacer()}),
                                  [weak, language] {
                                      if (auto self = weak.lock()) self->selectedLanguage.set(language);
                                  }),
                           AccessibilityIdentifier::searchLanguage(Id::cellItem))
                           .frame(Node::FrameLimits{.minHeight = lumaform::LumaformConstant::defaultRowHeight})
                           .id(item.id));
    }
    return VStack(Alignment::center, 0, {std::move(header), Node(bar).padding(8), Divider(),
                   List(std::move(rows)).apply(scrollDismissesKeyboard(ScrollDismissesKeyboardMode::immediately))})
        .background(lumaform::designColor(13));
}

// Passes nothing on: the inner view looks up the model in the environment for itself.
views::Node SearchLanguageViewContainer::body() const { return views::Node(SearchLanguageView{}); }

}  // namespace kestrova
