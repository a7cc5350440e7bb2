#pragma once
// What the company block draws: its header and, when the company has any, its content rows.
#include <memory>

#include "app/jobdetails/JobDetailsCompanyHeaderViewModel.h"

namespace kestrova {

class JobDetailsCompanyContentViewModel;

struct JobDetailCompanyInnerViewModel {
    JobDetailsCompanyHeaderViewModel headerViewModel;
    std::shared_ptr<JobDetailsCompanyContentViewModel> contentViewModel;  // none without a section

    // Keeps the content model only when it has at least one section.
    JobDetailCompanyInnerViewModel(const Company& company, const ContentContext& contentContext);

    // The sample block drawn under the shimmer while the company loads: every field filled and all
    // three sections present, with an empty content context. Its addresses are not web addresses,
    // so the sample neither loads a logo nor opens a page.
    static const JobDetailCompanyInnerViewModel& preview();
    static const JobDetailCompanyInnerViewModel& placeholder() { return preview(); }
};

}  // namespace kestrova
