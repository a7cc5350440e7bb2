#include "app/jobdetails/JobDetailCompanyViewModel.h"

#include "JobService/JobService.h"
#include "app/core/AppEnvironment.h"
#include "services/Services/Services.h"

namespace kestrova {

JobDetailCompanyViewModel::JobDetailCompanyViewModel(const foundation::UUID& companyId,
                                                     const ContentContext& contentContext) {
    const auto& env = AppEnvironment::current();
    if (!env.services->jobs.getCompany) environmentFieldMissing("services.jobs.getCompany");
    // The inner models read the environment's texts: they are built on the main queue, not on the
    // network's, where the environment may already be another one (or gone).
    env.services->jobs.getCompany(companyId)
        .receiveOn(env.scheduler)
        .map([contentContext](const Company& company) {
            return State::content(JobDetailCompanyInnerViewModel(company, contentContext));
        })
        .replaceError(State::empty())
        .assign(state);
}

}  // namespace kestrova
