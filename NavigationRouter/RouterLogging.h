#pragma once
// The router's logs go through the monitoring logger, labelled with the logging type's name.
#include <string>

#include "platform/foundation/URLComponents.h"
#include "platform/logging/Labelled.h"

namespace kestrova::router_detail {

using logging::labelled;

// An address as the logs show it: scheme, host and path only.
std::string describe(const foundation::URLComponents& components);
std::string describe(const foundation::URL& url);

}  // namespace kestrova::router_detail
