#pragma once
// The top block of the job details and shortlist details screens: title and badges, the job's
// facts, the school and company lines and the publication time.
#include <memory>

#include "app/jobdetails/JobDetailsHeaderViewModel.h"
#include "platform/views/State.h"

namespace views {
class Node;
}

namespace kestrova {

struct JobDetailsHeaderView {
    views::ObservedObject<JobDetailsHeaderViewModel> viewModel;

    views::Node body() const;
};

// The company line: opens the employer's page, when there is one, and reports it.
struct JobDetailsHeaderCompanyView {
    JobDetailsHeaderCompanyViewModel viewModel;

    views::Node body() const;
};

struct JobDetailsHeaderPartnerView {
    JobDetailsHeaderPartnerViewModel viewModel;

    views::Node body() const;
};

struct JobDetailsHeaderExclusiveView {
    JobDetailsHeaderExclusiveViewModel viewModel;

    views::Node body() const;
};

}  // namespace kestrova
