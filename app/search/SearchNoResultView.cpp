/*
 * Builds the screen shown in place of results when a search has no matches. The view model fixes
 * the image name and two localized texts, and the view stacks them in a centred column that
 * assistive technology reads as one element.
 */
#include "app/search/SearchNoResultView.h"

#include "app/core/AccessibilityIdentifier.h"
#include "app/core/Localized.h"
#include "app/search/SearchSupport.h"
#include "platform/lumaform/Design.h"
#include "platform/views/Primitives.h"

namespace kestrova {

using namespace views;
using SearchId = AccessibilityIdentifier::SearchViewAccessibilityIdentifier;

// Takes no input, so two instances made under the same language compare equal.
SearchNoResultViewModel::SearchNoResultViewModel()
    : imageName("search_no_result"),
      title(localized("search_main_empty_list_header_text")),
      subtitle(localized("search_main_empty_list_body_text")) {}

Node SearchNoResultView::body() const {
    constexpr double padding = lumaform::LumaformConstant::defaultPadding;
    // The closing Spacer takes the spare height, which keeps the picture and texts at the top.
    // Both texts are fixed in the vertical direction alone, so a long translation wraps onto more
    // lines instead of being cut.
    return VStack(Alignment::center, 8,
                  {accessibilityIdentifier(Image(viewModel.imageName), AccessibilityIdentifier::mainSearch(SearchId::emptySearchImage)),
                   accessibilityIdentifier(TextVerbatim(viewModel.title)
                                               .apply(lumaform::typography(lumaform::Typography::subheadSmall, lumaform::FontWeight(4)))
                                               .padding(Edge::top, 28)
                                               .fixedSize(false, true),
                                           AccessibilityIdentifier::mainSearch(SearchId::emptySearchTitle)),
                   accessibilityIdentifier(TextVerbatim(viewModel.subtitle)
                                               .apply(lumaform::typography(lumaform::Typography::body, lumaform::FontWeight(2)))
                                               .fixedSize(false, true),
                                           AccessibilityIdentifier::mainSearch(SearchId::emptySearchSubtitle)),
                   Spacer()})
        .accessibilityElement(Node::ChildBehavior::combine)
        .multilineTextAlignment(Alignment::center)
        .padding(EdgeInsets{96, padding, padding, padding})
        .recordModifier("compositingGroup");
}

}  // namespace kestrova
