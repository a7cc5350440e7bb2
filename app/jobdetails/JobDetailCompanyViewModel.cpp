#include "app/jobdetails/JobDetailCompanyViewModel.h"

#include "JobService/JobService.h"
#include "app/core/AppEnvironment.h"
#include "services/Services/Services.h"

namespace kestrova {

JobDetailCompanyViewModel::JobDetailCompanyViewModel(const foundation::UUID& companyId,
                                                     const ContentContext& contentContext) {
    const auto& env = AppEnvironment::current();
    if (!env.services || !env.services->jobs.getCompany) {
        state = State::empty();
        return;
    }
    env.services->jobs.getCompany(companyId)
        .map([contentContext](const Company& company) {
            return State::content(JobDetailCompanyInnerViewModel(company, contentContext));
        })
        .replaceError(State::empty())
        .receiveOn(env.scheduler)
        .assign(state);
}

}  // namespace kestrova
