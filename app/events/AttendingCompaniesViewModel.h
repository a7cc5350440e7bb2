#pragma once
// The companies attending an event: at most three rows on the details screen and, from four on,
// a button that opens all of them on a screen of their own.
#include <optional>
#include <string>
#include <vector>

#include "Analytics/ContentContext.h"
#include "app/ui/OrganizationView.h"
#include "models/SharedModels/Event.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/PassthroughSubject.h"
#include "platform/views/Node.h"

namespace kestrova {

struct AttendingCompaniesListViewModel {
    std::string title;
    std::vector<OrganizationViewModel> companiesViewModels;

    AttendingCompaniesListViewModel(const std::vector<Event::Company>& companies, const ContentContext& contentContext);
};

struct AttendingCompaniesViewModel {
    std::string title;
    std::vector<OrganizationViewModel> companiesViewModels;
    std::optional<std::string> seeMoreCompanies;
    // Copies share the subject: a tap on any copy reaches the subscribers of all.
    reactive::PassthroughSubject<AttendingCompaniesListViewModel> seeMoreSubject;
    reactive::AnyPublisher<AttendingCompaniesListViewModel, reactive::Never> seeMore;
    std::vector<Event::Company> companies;
    ContentContext contentContext;

    AttendingCompaniesViewModel(const std::vector<Event::Company>& companies, const ContentContext& contentContext);

    // The see-more button: a new list of every company.
    void didTapSeeMore() const;
};

}  // namespace kestrova
