#pragma once
// Frame limits the job details views share.
#include <limits>

#include "platform/views/Node.h"

namespace kestrova::jobdetails_layout {

// No bound: the frame takes all the room its parent offers.
inline constexpr double unlimited = std::numeric_limits<double>::infinity();
// The parent's full width, content on the leading edge.
inline const views::Node::FrameLimits fullWidthLeading{.maxWidth = unlimited, .alignment = views::Alignment::leading};

}  // namespace kestrova::jobdetails_layout
