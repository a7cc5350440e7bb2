#pragma once
// What the search tab shows when a search finds nothing: an illustration, a heading and a line
// of explanation.
#include <string>

#include "platform/views/Node.h"

namespace kestrova {

struct SearchNoResultViewModel {
    std::string imageName;
    std::string title;
    std::string subtitle;
    // "search_no_result" with the localized heading and explanation.
    SearchNoResultViewModel();
    bool operator==(const SearchNoResultViewModel&) const = default;
};

struct SearchNoResultView {
    SearchNoResultViewModel viewModel;
    views::Node body() const;
};

}  // namespace kestrova
