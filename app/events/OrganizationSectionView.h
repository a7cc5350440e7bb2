/*
 * Draws the organiser section from a ready-made model that it holds by value.
 */
#pragma once
#include "app/events/OrganizationSectionViewModel.h"
#include "platform/views/Node.h"

namespace kestrova {

struct OrganizationSectionView {
    OrganizationSectionViewModel viewModel;
    views::Node body() const;
};

}  // namespace kestrova
