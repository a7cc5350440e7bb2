#pragma once
// A logo from a server record: the remote image once loaded, else the named local image (while it
// loads, when it fails, when there is none). Only a web address is loaded. The caller sizes and
// clips it.
#include <optional>
#include <string>

#include "platform/foundation/URL.h"

namespace views {
class Node;
}

namespace kestrova {

views::Node remoteLogo(const std::optional<foundation::URL>& url, const std::string& placeholder);

}  // namespace kestrova
