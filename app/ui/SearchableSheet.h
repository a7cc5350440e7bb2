#pragma once
// The layout every searchable picker sheet shares: its header, the search field under it, a
// divider, and the list of rows. The pickers bring their own header, rows and list; these pieces
// give them one frame, one row height and one field behaviour.
#include <functional>
#include <string>
#include <vector>

#include "app/core/AccessibilityIdentifier.h"
#include "app/ui/SearchBar.h"
#include "platform/views/Node.h"

namespace kestrova {

struct SearchableSheet {
    // The sheet itself, top to bottom.
    static views::Node layout(views::Node header, const SearchBar& searchBar, views::Node list);

    // The header spread over the width, padded on all sides but the bottom.
    static views::Node headerFrame(views::Node header);
    // A row's button padded on the sides, at least a row high.
    static views::Node row(views::Node button);
    // A plain list whose scrolling puts the keyboard away.
    static views::Node list(std::vector<views::Node> rows);
    // A result row's name, in the body style.
    static views::Node rowText(const std::string& text);
    // The search field takes `identifier` (the bar stands for it wherever it is looked up by it),
    // and the keyboard opens shortly after the sheet shows, not while it slides in.
    static std::function<void(ui::UISearchBar&)> focusedField(AccessibilityIdentifier identifier);
};

}  // namespace kestrova
