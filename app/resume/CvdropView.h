/*
 * Declares the upload screen's content and the container that frames it, both drawing on one
 * CvdropViewModel from the environment.
 */
#pragma once
#include "app/resume/CvdropViewModel.h"
#include "platform/lumaform/Components.h"
#include "platform/views/State.h"

namespace kestrova {

struct CvdropView {
    views::EnvironmentObject<CvdropViewModel> viewModel;
    views::Node body() const;
};

struct CvdropViewContainer {
    views::EnvironmentObject<CvdropViewModel> viewModel;
    views::Node body() const;
};

}  // namespace kestrova
