#pragma once
// What the starter of a job details flow does when it ends (the user left its screen): the main
// coordinator removes it (Coordinator::reportFlowEnd).
#include "app/core/Coordinator.h"

namespace kestrova {

class JobDetailsCoordinator;

using JobDetailsCoordinatorDelegate = FlowEnd<JobDetailsCoordinator>;

}  // namespace kestrova
