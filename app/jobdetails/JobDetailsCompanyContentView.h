#pragma once
// The company's content rows (open positions, events, news) under the company header: one
// button per section, separated by thin lines, each opening its page in the in-app browser.
#include <memory>

#include "app/jobdetails/JobDetailsCompanyContentViewModel.h"
#include "platform/views/Node.h"
#include "platform/views/State.h"

namespace kestrova {

struct JobDetailsCompanyContentView {
    views::ObservedObject<JobDetailsCompanyContentViewModel> viewModel;
    views::Node body() const;
};

}  // namespace kestrova
