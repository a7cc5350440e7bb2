/*
 * Searches organisations for the typed text and publishes the one chosen. The constructor joins
 * the two directions: the search text runs through a pause and a duplicate check to the
 * autocomplete service, whose answer becomes searchResult, while each row's handler sends its
 * choice into the subject behind didChooseOrganization. Both the empty text and the service's
 * answers get their rows from the same function.
 */
#include "app/profile/experiences/OrganizationsAutoComplete.h"

#include "app/core/AppEnvironment.h"
#include "app/core/Localized.h"
#include "app/ui/RemoteLogo.h"
#include "app/ui/SearchBar.h"
#include "app/ui/TitleView.h"
#include "platform/foundation/TextCase.h"
#include "platform/reactive/Just.h"
#include "services/Services/Services.h"

namespace kestrova {

using Suggestions = std::vector<OrganizationAutoComplete>;

// The variant is read from the member, because the parameter has been moved from by then. A typed
// row gets no logo address, which leaves the placeholder image to the view.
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

// Puts the typed text first, then the suggestions in the service's order. Typing "bak" with a
// suggestion "Bakery" gives two rows, "bak" and "Bakery"; typing "bakery" gives only the
// suggestion. The whole names are compared, so a trailing space is enough to bring the typed row
// back.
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
    : SearchableSheetViewModel("organization_autocomplete_view_title", "organization_autocomplete_view_placeholder") {
    reactive::PassthroughSubject<Organization> subject;
    didChooseOrganization = subject.eraseToAnyPublisher();
    const auto scheduler = AppEnvironment::current().scheduler;
    // A search leaves after 0.3 seconds without typing, and only if the text differs from the last
    // one searched. switchToLatest drops the answer to an older text, so a slow reply for "ba"
    // cannot replace the rows for "bak". Errors are replaced inside the inner publisher: a failed
    // search yields just the typed row, and later searches still run.
    searchText.publisher()
        .debounce(0.3, scheduler)
        .removeDuplicates()
        .map([subject, scheduler](const std::string& text) -> reactive::AnyPublisher<std::vector<OrganizationItemViewModel>, reactive::Never> {
            // An empty text gives no rows and asks nothing of the service. Sending the empty list
            // through the same chain also discards a search still under way.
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

}  // namespace kestrova
