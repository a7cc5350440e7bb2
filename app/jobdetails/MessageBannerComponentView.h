/*
 * Pairs a banner model, held by value, with its view.
 */
#pragma once
#include "app/jobdetails/MessageBannerComponentViewModel.h"

namespace kestrova {

struct MessageBannerComponentView {
    MessageBannerComponentViewModel viewModel;

    views::Node body() const;
};

}  // namespace kestrova
