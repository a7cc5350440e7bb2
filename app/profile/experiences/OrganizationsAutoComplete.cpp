#include "app/profile/experiences/OrganizationsAutoComplete.h"

#include <limits>

#include "app/core/AccessibilityIdentifier.h"
#include "app/core/AppEnvironment.h"
#include "app/core/Localized.h"
#include "app/profile/ProfileSupport.h"
#include "app/ui/RemoteLogo.h"
#include "app/ui/SearchBar.h"
#include "app/ui/TitleView.h"
#include "platform/foundation/TextCase.h"
#include "platform/lumaform/Design.h"
#include "platform/lumaform/Modifiers.h"
#include "platform/reactive/Just.h"
#include "platform/ui/UITextField.h"
#include "platform/views/Primitives.h"
#include "services/Services/Services.h"
#include "platform/views/Modifiers.h"

namespace kestrova {

using namespace views;
using OrgId = AccessibilityIdentifier::OrganizationsAutoCompleteIdentifier;
using Suggestions = std::vector<OrganizationAutoComplete>;

OrganizationItemViewModel::OrganizationItemViewModel(Type rowType, std::function<void(const Organization&)> handler)
    : selectionHandler(std::move(handler)), type(std::move(rowType)) {
    if (const auto* suggestion = std::get_if<OrganizationAutoComplete>(&type)) {
        value = suggestion->name;
        id = suggestion->domain;
        logoURL = suggestion->logo;
    } else {
        value = std::get<std::string>(type);
        id = value;
    }
}

Organization OrganizationItemViewModel::organization() const {
    if (const auto* suggestion = std::get_if<OrganizationAutoComplete>(&type)) return Organization{suggestion->name, suggestion->logo};
    return Organization{std::get<std::string>(type), std::nullopt};
}

std::vector<OrganizationItemViewModel> OrganizationsAutoCompleteViewModel::rows(const Suggestions& suggestions, const std::string& text,
                                                                               const reactive::PassthroughSubject<Organization>& subject) {
    auto handler = [subject](const Organization& organization) { subject.send(organization); };
    std::vector<OrganizationItemViewModel> result;
    if (!text.empty()) {
        const auto typed = foundation::unicodeLowercased(text);
        bool named = false;
        for (const auto& suggestion : suggestions) {
            if (foundation::unicodeLowercased(suggestion.name) == typed) {
                named = true;
                break;
            }
        }
        if (!named) result.emplace_back(text, handler);
    }
    for (const auto& suggestion : suggestions) result.emplace_back(suggestion, handler);
    return result;
}

OrganizationsAutoCompleteViewModel::OrganizationsAutoCompleteViewModel()
    : searchText(*this, ""), searchResult(*this), title(localized("organization_autocomplete_view_title")),
      placeholder(localized("organization_autocomplete_view_placeholder")),
      cancelButtonTitle(localized("button_cancel_title")) {
    reactive::PassthroughSubject<Organization> subject;
    didChooseOrganization = subject.eraseToAnyPublisher();
    const auto scheduler = AppEnvironment::current().scheduler;
    searchText.publisher()
        .debounce(0.3, scheduler)
        .removeDuplicates()
        .map([subject, scheduler](const std::string& text) -> reactive::AnyPublisher<std::vector<OrganizationItemViewModel>, reactive::Never> {
            if (text.empty()) return reactive::Just(rows({}, text, subject)).eraseToAnyPublisher();
            const auto& services = AppEnvironment::current().services;
            if (!services->organizations.autocomplete) environmentFieldMissing("services.organizations.autocomplete");
            // The rows are made on the main queue, not on the network's queue the answer comes on.
            return services->organizations.autocomplete(text)
                .replaceError(Suggestions{})
                .receiveOn(scheduler)
                .map([text, subject](const Suggestions& suggestions) { return rows(suggestions, text, subject); })
                .eraseToAnyPublisher();
        })
        .switchToLatest()
        .assign(searchResult);
}

Node OrganizationItemView::body() const {
    const auto model = viewModel;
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
        if (model.selectionHandler) model.selectionHandler(model.organization());
    });
}

Node OrganizationsAutoCompleteView::body() const {
    const auto model = viewModel.get();
    const auto mode = presentationMode.get();
    const double padding = lumaform::LumaformConstant::defaultPadding;
    auto header = TitleView::sheetHeader(model->cancelButtonTitle, model->title,
                                       AccessibilityIdentifier::organizationsAutoComplete(OrgId::cancelButton), [mode] { mode.dismiss(); })
                      .background(lumaform::designColor(13))
                      .padding(EdgeInsets{padding, padding, 0, padding})
                      .frame(Node::FrameLimits{.maxWidth = std::numeric_limits<double>::infinity(), .alignment = Alignment::leading});
    SearchBar bar;
    bar.placeholder = model->placeholder;
    bar.searchText = bind(model, &OrganizationsAutoCompleteViewModel::searchText);
    bar.configuration = [](ui::UISearchBar& searchBar) {
        if (auto field = searchBar.searchTextField()) field->textColor = lumaform::uiColor(7);
    };
    std::vector<Node> rows;
    std::size_t index = 0;
    for (const auto& row : model->searchResult.get()) {
        // Position and id together: two suggestions may share a domain and both must show.
        const auto identity = std::to_string(index++) + ":" + row.id;
        rows.push_back(accessibilityIdentifier(Node(OrganizationItemView{row}), AccessibilityIdentifier::organizationsAutoComplete(OrgId::organizationItem))
                           .id(identity));
        rows.push_back(Divider());
    }
    return VStack(Alignment::center, 0,
                  {std::move(header), Node(bar).padding(8), Divider(),
                   ScrollView(LazyVStack(std::move(rows), Alignment::center, 0), true, true)
                       .apply(scrollDismissesKeyboard(ScrollDismissesKeyboardMode::immediately))
                       .apply(lumaform::applyBackgroundStyle())});
}

Node OrganizationsAutoCompleteViewContainer::body() const { return Node(OrganizationsAutoCompleteView{}); }

}  // namespace kestrova
