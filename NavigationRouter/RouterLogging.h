#pragma once
// The router's logs go through the monitoring logger, labelled with the logging type's name.
#include <string>

#include "platform/foundation/URLComponents.h"
#include "platform/logging/Logger.h"

namespace kestrova::router_detail {

// A copy of `base` (same handler, level and metadata) whose entries carry `label` as their source.
logging::Logger labelled(const logging::Logger& base, std::string label);

// The components as text for a log's "url" entry.
std::string describe(const foundation::URLComponents& components);

}  // namespace kestrova::router_detail
