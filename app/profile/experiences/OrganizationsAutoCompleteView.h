#pragma once
// The organisation picker's sheet: the shared searchable sheet with a row per organisation.
#include "app/profile/experiences/OrganizationsAutoComplete.h"
#include "platform/views/Environment.h"
#include "platform/views/Node.h"
#include "platform/views/State.h"

namespace kestrova {

struct OrganizationItemView {
    OrganizationItemViewModel viewModel;
    views::Node body() const;
};

struct OrganizationsAutoCompleteView {
    views::EnvironmentObject<OrganizationsAutoCompleteViewModel> viewModel;
    views::Environment<views::PresentationMode> presentationMode{&views::EnvironmentValues::presentationMode};
    views::Node body() const;
};

struct OrganizationsAutoCompleteViewContainer {
    views::EnvironmentObject<OrganizationsAutoCompleteViewModel> viewModel;
    views::Node body() const;
};

}  // namespace kestrova
