#pragma once
// The live environment, built by the composition root: the one place that knows every live client.
#include "app/core/AppEnvironment.h"

namespace kestrova {

// Builds every client, service and shared object in their fixed order, for staging.
AppEnvironment liveAppEnvironment();

// Makes `liveAppEnvironment` the builder of `AppEnvironment::current()`'s live value; the program
// calls it first thing.
void installLiveAppEnvironment();

}  // namespace kestrova
