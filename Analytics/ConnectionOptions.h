#pragma once
// What a scene connection carries that tracking reads: the opening URL and the app that asked.
#include <optional>
#include <string>

#include "platform/foundation/URL.h"

namespace kestrova {

struct ConnectionOptionsType {
    std::optional<foundation::URL> url;
    std::optional<std::string> sourceApplication;
};

}  // namespace kestrova
