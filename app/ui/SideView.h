#pragma once
// An icon above a short white title, shown beside a swiped card; and the modifier that pushes a
// view to the leading edge of the full available width.
#include <string>

#include "platform/views/Node.h"

namespace kestrova {

struct SideViewModel {
    std::string iconName;  // an image of the main bundle
    std::string title;     // already in the user's language
    bool operator==(const SideViewModel&) const = default;
};

struct SideView {
    SideViewModel viewModel;
    views::Node body() const;
};

struct LeadingAlignmentViewModifier {
    views::Node body(const views::Node& content) const;
};

// `.modifier(LeadingAlignmentViewModifier())`.
views::Node leadingAligned(const views::Node& content);

}  // namespace kestrova
