/*
 * Builds the header and content models of the company block from one company record, and a shared
 * sample of the same type for the loading state. A null content model is the sign for "no rows"
 * that the drawing code tests.
 */
#include "app/jobdetails/JobDetailCompanyInnerViewModel.h"

#include "JobService/Company.h"
#include "app/jobdetails/JobDetailsCompanyContentViewModel.h"

namespace kestrova {

JobDetailCompanyInnerViewModel::JobDetailCompanyInnerViewModel(const Company& company,
                                                               const ContentContext& contentContext)
    : headerViewModel(company, contentContext),
      contentViewModel(std::make_shared<JobDetailsCompanyContentViewModel>(company, contentContext)) {
    // Whether there are sections is known only after the content model has filtered them, so it is
    // built first and released again when none is left.
    if (contentViewModel->content.empty()) contentViewModel.reset();
}

// The sample is built on the first call and shared afterwards, so its localized texts stay those
// of that first call.
const JobDetailCompanyInnerViewModel& JobDetailCompanyInnerViewModel::preview() {
    // The texts only give the shimmer blocks their shapes (70 characters each).
    static const JobDetailCompanyInnerViewModel sample = [] {
        const auto url = foundation::URL::fromString("about:blank");
        const std::string seventy(70, 'x');
        const Company company = Company::Mock::build(seventy, seventy, Company::CompanyPageLevel::full, "Charity", 70, 5,
                                                     std::nullopt, false, false, 50, url, 40, 10, url, url, "Start Up",
                                                     url);
        return JobDetailCompanyInnerViewModel(company, ContentContext{});
    }();
    return sample;
}

}  // namespace kestrova
