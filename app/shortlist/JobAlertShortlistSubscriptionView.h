#pragma once
// The job-alert and shortlist step's screen: the title and its explanation, the banner of a failed
// switch, the two switches and the confirm button below the scrolling content. The whole screen
// is disabled while a switch's call runs, until that call turned slow; the bar shows no back
// button but then.
#include "app/shortlist/JobAlertShortlistSubscriptionViewModel.h"
#include "platform/views/Node.h"
#include "platform/views/State.h"

namespace kestrova {

struct JobAlertShortlistSubscriptionContainer {
    views::EnvironmentObject<JobAlertShortlistSubscriptionViewModel> viewModel;
    views::Node body() const;
};

struct JobAlertShortlistSubscriptionView {
    views::EnvironmentObject<JobAlertShortlistSubscriptionViewModel> viewModel;
    views::Node body() const;
};

}  // namespace kestrova
