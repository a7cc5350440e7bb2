#pragma once
// The content of every job card: the company logo and, beside it, the job's texts followed by a
// column of tags and dates. Stateless: taps, save buttons, backgrounds and borders belong to the
// embedding card, and every text arrives ready to show in the `JobViewModel`.
#include "app/jobs/JobViewModel.h"
#include "platform/views/Node.h"

namespace kestrova {

struct JobView {
    JobViewModel viewModel;
    views::Node body() const;
};

}  // namespace kestrova
