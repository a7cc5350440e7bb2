#include "app/onboarding/SchoolSearchViewModel.h"

#include <limits>

#include "AccountService/AccountService.h"
#include "app/core/AccessibilityIdentifier.h"
#include "app/core/AppEnvironment.h"
#include "app/core/Backport.h"
#include "app/core/Localized.h"
#include "app/ui/SearchBar.h"
#include "app/ui/TitleView.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/lumaform/Components.h"
#include "platform/lumaform/Design.h"
#include "platform/reactive/Just.h"
#include "platform/views/Primitives.h"
#include "services/Services/Services.h"

namespace kestrova {

using namespace views;
using SchoolSearchId = AccessibilityIdentifier::SchoolSearchIdentifier;

namespace {
constexpr double kSearchDebounce = 0.3;
// The keyboard opens shortly after the sheet shows, not while it slides in.
constexpr double kSchoolFieldFocusDelay = 0.5;
}  // namespace

SchoolSearchViewModel::SchoolSearchViewModel(SearchSchoolScope scope)
    : searchText(*this, ""),
      searchResult(*this),
      selectedSchool(*this, std::nullopt),
      title(localized("signup_school_picker_button_title")),
      searchBarPlaceholder(localized("school_picker_search_placeholder")),
      cancelButtonTitle(localized("button_cancel_title")) {
    using Schools = std::vector<SchoolAutoComplete>;
    const auto scheduler = AppEnvironment::current().scheduler;
    // The subscription belongs to the published list it writes: it ends with the model.
    searchText.publisher()
        .debounce(kSearchDebounce, scheduler)
        .removeDuplicates()
        .map([scope](const std::string& text) -> reactive::AnyPublisher<Schools, reactive::Never> {
            if (text.empty()) return reactive::Just(Schools{}).eraseToAnyPublisher();
            const auto& services = AppEnvironment::current().services;
            // The text goes as typed: no trimming, no case folding.
            return services->account.searchSchools(text, scope).replaceError(Schools{});
        })
        .switchToLatest()
        .receiveOn(scheduler)
        .assign(searchResult);
}

Node SchoolSearchCellView::body() const {
    return HStack(Alignment::center, std::nullopt,
                  {accessibilityIdentifier(TextVerbatim(item.name)
                                               .font(lumaform::font(lumaform::Typography::body, lumaform::FontWeight(2)))
                                               .foregroundColor(lumaform::designColor(7)),
                                           AccessibilityIdentifier::schoolSearch(SchoolSearchId::cellItem)),
                   Spacer()})
        .padding(Edge::vertical, 12)
        .recordModifier("contentShape", {{"shape", "rectangle"}});
}

Node SchoolSearchView::body() const {
    const auto model = viewModel.get();
    const auto mode = presentationMode.get();
    const double padding = lumaform::LumaformConstant::defaultPadding;
    auto header = TitleView::sheetHeader(model->cancelButtonTitle, model->title,
                                       AccessibilityIdentifier::schoolSearch(SchoolSearchId::cancelButton), [mode] { mode.dismiss(); })
                      .foregroundColor(lumaform::designColor(7))
                      .padding(EdgeInsets{padding, padding, 0, padding})
                      .frame(Node::FrameLimits{.maxWidth = std::numeric_limits<double>::infinity(), .alignment = Alignment::leading});
    SearchBar bar;
    bar.placeholder = model->searchBarPlaceholder;
    bar.searchText = bind(model, &SchoolSearchViewModel::searchText);
    bar.configuration = [](ui::UISearchBar& searchBar) {
        if (auto field = searchBar.searchTextField()) {
            field->accessibilityIdentifier = AccessibilityIdentifier::schoolSearch(SchoolSearchId::searchBar).identifier();
            // The bar stands for its field wherever the field is looked up by its identifier.
            searchBar.accessibilityIdentifier = field->accessibilityIdentifier;
        }
        std::weak_ptr<ui::UISearchBar> weakBar = std::static_pointer_cast<ui::UISearchBar>(searchBar.shared_from_this());
        dispatch::DispatchQueue::main().asyncAfter(kSchoolFieldFocusDelay, [weakBar] {
            if (auto shown = weakBar.lock()) shown->becomeFirstResponder();
        });
    };
    std::weak_ptr<SchoolSearchViewModel> weak = model;
    std::vector<Node> rows;
    for (const auto& school : model->searchResult.get()) {
        rows.push_back(Button(Node(SchoolSearchCellView{school}),
                              [weak, school] {
                                  if (auto self = weak.lock()) self->selectedSchool.set(school);
                              })
                           .padding(EdgeInsets{0, padding, 0, padding})
                           .frame(Node::FrameLimits{.minHeight = lumaform::LumaformConstant::defaultRowHeight})
                           .id(school.name));
    }
    // Scrolling the list puts the keyboard away.
    auto list = List(std::move(rows)).recordModifier("scrollDismissesKeyboard", {{"mode", "immediately"}});
    return VStack(Alignment::center, 0, {std::move(header), Node(bar).padding(8), Divider(), std::move(list)})
        .background(lumaform::designColor(13));
}

Node SchoolSearchViewContainer::body() const { return Backport(Node(SchoolSearchView{})).navigationBarHidden(true); }

}  // namespace kestrova
