/*
 * Declares the settings content and the container that frames it, both drawing on one
 * SettingsViewModel from the environment.
 */
#pragma once
#include "app/settings/SettingsViewModel.h"
#include "platform/lumaform/Components.h"
#include "platform/views/State.h"

namespace kestrova {

struct SettingsView {
    views::EnvironmentObject<SettingsViewModel> viewModel;
    views::Node body() const;
};

struct SettingsViewContainer {
    views::EnvironmentObject<SettingsViewModel> viewModel;
    views::Node body() const;
};

}  // namespace kestrova
