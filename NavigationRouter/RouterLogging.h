#pragma once
// The router's logs go through the monitoring logger, labelled with the logging type's name.
#include <string>

#include "platform/foundation/URLComponents.h"
#include "platform/logging/Labelled.h"

namespace kestrova::router_detail {

using logging::labelled;

// The components as text for a log's "url" entry.
std::string describe(const foundation::URLComponents& components);

}  // namespace kestrova::router_detail
