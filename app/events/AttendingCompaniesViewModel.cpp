/*
 * Turns an event's companies into rows and texts, for the short section and for the full list.
 * Both constructors build their rows through one helper, so a company is set up and tracked alike
 * in either place. The section keeps the whole company list and the context, because a tap sends a
 * fresh list model built from them through the subject behind `seeMore`.
 */
#include "app/events/AttendingCompaniesViewModel.h"

#include <algorithm>
#include <limits>

#include "app/core/Localized.h"
#include "platform/lumaform/Components.h"
#include "platform/lumaform/Modifiers.h"
#include "platform/views/Modifiers.h"
#include "platform/views/Primitives.h"

namespace kestrova {

namespace {

OrganizationViewModel companyRow(const Event::Company& company, const ContentContext& contentContext) {
    return OrganizationViewModel::make(company.name, company.url, company.logoUrl,
                                       TrackingEvent::CompanyPageClickedContext::eventAttendingCompany, contentContext);
}

}  // namespace

AttendingCompaniesListViewModel::AttendingCompaniesListViewModel(const std::vector<Event::Company>& companies,
                                                                 const ContentContext& contentContext)
    : title(localized("attending_companies_list_view_title", {{"number", std::to_string(companies.size())}})) {
    for (const auto& company : companies) companiesViewModels.push_back(companyRow(company, contentContext));
}

AttendingCompaniesViewModel::AttendingCompaniesViewModel(const std::vector<Event::Company>& allCompanies,
                                                         const ContentContext& context)
    : title(localized("event_detail_attending_company_section_title")),
      companies(allCompanies),
      contentContext(context) {
    // Caps the rows at three without reading past a shorter list: two companies give two rows,
    // seven give three, none gives none.
    const auto shown = std::min<std::size_t>(companies.size(), 3);
    for (std::size_t i = 0; i < shown; ++i) companiesViewModels.push_back(companyRow(companies[i], contentContext));
    // The text carries the full count, not the hidden remainder: four companies pass 4 although
    // one is hidden. With three or fewer it stays unset.
    if (companies.size() >= 4) {
        seeMoreCompanies = localized("event_detail_attending_company_section_see_more_button_title",
                                               {{"number", std::to_string(companies.size())}});
    }
    seeMore = seeMoreSubject.eraseToAnyPublisher();
}

void AttendingCompaniesViewModel::didTapSeeMore() const {
    seeMoreSubject.send(AttendingCompaniesListViewModel(companies, contentContext));
}

}  // namespace kestrova
