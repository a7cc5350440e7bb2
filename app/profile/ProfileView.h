#pragma once
// The profile page: the header, the missing-items message, the shortlist card, the rows of
// missing information (the required ones badged), the summary cards and the online-tests section,
// with the settings button in the navigation bar. Every appearance is tracked.
#include "app/profile/ProfileViewModel.h"
#include "platform/views/Node.h"
#include "platform/views/State.h"

namespace kestrova {

struct ProfileView {
    views::EnvironmentObject<ProfileViewModel> viewModel;
    views::Node body() const;
};

struct ProfileViewContainer {
    views::EnvironmentObject<ProfileViewModel> viewModel;
    views::Node body() const;
};

}  // namespace kestrova
