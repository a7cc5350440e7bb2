#pragma once
// The body of calls that take no argument: encodes as {}.
#include "platform/coding/Encoder.h"

namespace kestrova {

struct EmptyForm {
    void encode(coding::Encoder& encoder) const { (void)encoder.container(); }
    bool operator==(const EmptyForm&) const = default;
};

}  // namespace kestrova
