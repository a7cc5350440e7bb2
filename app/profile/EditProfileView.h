#pragma once
// The edit-profile screen: the error banner, the name fields with their format message, the
// country of study and study level, the school and courses (not for an intranet school's own
// fields), the graduation-year wheel, the goal card, the snackbar of a save, and the save button.
// While a save runs the form takes no input and the back button is hidden.
#include "app/profile/EditProfileViewModel.h"
#include "platform/views/Node.h"
#include "platform/views/State.h"

namespace kestrova {

struct EditProfileView {
    views::EnvironmentObject<EditProfileViewModel> viewModel;
    views::Node body() const;
};

struct EditProfileViewContainer {
    views::EnvironmentObject<EditProfileViewModel> viewModel;
    views::Node body() const;
};

}  // namespace kestrova
