/*
 * The language search screen and its container, both relying on a SearchLanguageViewModel that has
 * to be in the environment beforehand, since neither of them creates one.
 */
#pragma once
#include "app/criteria/SearchLanguageViewModel.h"
#include "platform/views/Environment.h"
#include "platform/views/Node.h"
#include "platform/views/State.h"

namespace kestrova {

struct SearchLanguageView {
    views::EnvironmentObject<SearchLanguageViewModel> viewModel;
    views::Environment<views::PresentationMode> presentationMode{&views::EnvironmentValues::presentationMode};
    views::Node body() const;
};

struct SearchLanguageViewContainer {
    views::EnvironmentObject<SearchLanguageViewModel> viewModel;
    views::Node body() const;
};

}  // namespace kestrova
