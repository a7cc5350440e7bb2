#pragma once
// The header of the company block, and the block's inner layout (divider, header, content rows,
// divider) shared by the loading sample and the loaded company.
#include "app/jobdetails/JobDetailCompanyInnerViewModel.h"
#include "platform/views/Node.h"

namespace kestrova {

struct JobDetailsCompanyHeaderView {
    JobDetailsCompanyHeaderViewModel viewModel;
    views::Node body() const;
};

struct JobDetailCompanyInnerView {
    JobDetailCompanyInnerViewModel viewModel;
    views::Node body() const;
};

}  // namespace kestrova
