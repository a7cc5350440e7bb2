/*
 * Declares the count row and the style of its sort entries; the row observes its model, so a
 * change of menuItems can redraw the menu.
 */
#pragma once
#include "app/search/SearchResultCountViewModel.h"
#include "platform/lumaform/Components.h"
#include "platform/views/Modifiers.h"
#include "platform/views/Node.h"
#include "platform/views/State.h"

namespace kestrova {

struct SortMenuItemButtonStyle {
    bool isSelected = false;
    views::Node makeBody(const views::ButtonStyleConfiguration& configuration) const;
};

struct SearchResultCountView {
    views::ObservedObject<SearchResultCountViewModel> viewModel;
    views::Node body() const;
};

}  // namespace kestrova
