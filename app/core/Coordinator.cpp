#include "app/core/Coordinator.h"

#include <algorithm>
#include <cstdio>

#include "app/core/AppEnvironment.h"
#include "monitoring/Monitoring.h"

namespace kestrova {

namespace {

void logDebug(const std::string& message) {
    const auto& monitoring = AppEnvironment::current().monitoring;
    if (!monitoring || !monitoring->logger.isEnabled(logging::Level::debug)) return;
    monitoring->logger.debug(message);
}

}  // namespace

std::string Coordinator::description() const {
    char address[2 + 2 * sizeof(void*) + 1];
    std::snprintf(address, sizeof address, "%p", static_cast<const void*>(this));
    return "<" + typeName() + ": " + address + ">";
}

void Coordinator::addChild(std::shared_ptr<Coordinator> coordinator) {
    dispatch::requireMainThread("Coordinator::addChild");
    if (!coordinator) return;
    logDebug("Add child coordinator " + coordinator->description());
    const bool present = std::any_of(childCoordinators.begin(), childCoordinators.end(),
                                     [&](const auto& child) { return child.get() == coordinator.get(); });
    if (!present) childCoordinators.push_back(std::move(coordinator));
}

void Coordinator::removeChild(const Coordinator& coordinator) {
    dispatch::requireMainThread("Coordinator::removeChild");
    logDebug("Remove child coordinator " + coordinator.description());
    std::erase_if(childCoordinators, [&](const auto& child) { return child.get() == &coordinator; });
}

}  // namespace kestrova
