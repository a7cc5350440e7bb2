#pragma once
// The shell's logs go through the environment's monitoring logger, labelled with the logging
// type's name ("MainCoordinator", "NotificationSystem", ...).
#include <optional>
#include <string>

#include "platform/logging/Logger.h"

namespace kestrova::shell_detail {

// A copy of the environment's logger (same handler, level and metadata) whose entries carry
// `label` as their source; nothing when the environment has no monitoring.
std::optional<logging::Logger> labelledLogger(const std::string& label);

}  // namespace kestrova::shell_detail
