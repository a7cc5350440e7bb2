#pragma once
// The organisation picker of the experience form: while the student types, the company
// suggestions after each pause, and a row taking the typed text as it is unless a suggestion
// already carries that name (letter case aside). A chosen row is published as an organisation;
// the form closes the picker.
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/ui/SearchableSheetViewModel.h"
#include "models/SharedModels/Organization.h"
#include "platform/foundation/URL.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/PassthroughSubject.h"
#include "services/OrganizationsService/OrganizationsService.h"

namespace kestrova {

struct OrganizationItemViewModel {
    // A suggestion of the service, or the text the student typed.
    using Type = std::variant<OrganizationAutoComplete, std::string>;

    std::string value;
    std::optional<foundation::URL> logoURL;
    std::string placeholderImageName = "company_placeholder";
    std::function<void(const Organization&)> selectionHandler;
    // A suggestion's domain, or the typed text: not unique (two suggestions may share a domain),
    // so the list tells rows apart by their position as well.
    std::string id;
    Type type;

    OrganizationItemViewModel(Type type, std::function<void(const Organization&)> selectionHandler);
    // What choosing the row hands on: the name and the logo, never the domain.
    Organization organization() const;
};

class OrganizationsAutoCompleteViewModel : public SearchableSheetViewModel<OrganizationItemViewModel> {
public:
    OrganizationsAutoCompleteViewModel();

    const std::string& placeholder = searchBarPlaceholder;
    reactive::AnyPublisher<Organization, reactive::Never> didChooseOrganization;

    // The rows for a text and the suggestions found for it.
    static std::vector<OrganizationItemViewModel> rows(const std::vector<OrganizationAutoComplete>& suggestions, const std::string& text,
                                                       const reactive::PassthroughSubject<Organization>& subject);
};

}  // namespace kestrova
