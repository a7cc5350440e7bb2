/*
 * Declares two views over one model supplied by the environment: the container for the navigation
 * parts, the other for the content.
 */
#pragma once
#include "app/resume/UpdateResumeViewModel.h"
#include "platform/lumaform/Components.h"
#include "platform/views/State.h"

namespace kestrova {

struct UpdateResumeView {
    views::EnvironmentObject<UpdateResumeViewModel> viewModel;
    views::Node body() const;
};

struct UpdateResumeViewContainer {
    views::EnvironmentObject<UpdateResumeViewModel> viewModel;
    views::Node body() const;
};

}  // namespace kestrova
