#pragma once
// The divider between two alternative actions: a line, the localized word, a line.
#include "platform/views/Node.h"

namespace kestrova {

struct ORSeparatorView {
    views::Node body() const;
};

}  // namespace kestrova
