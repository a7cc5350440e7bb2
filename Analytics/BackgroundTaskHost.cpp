/*
 * Supplies a host that gives identifier 0 for each task, drops the expiration closure uncalled and
 * ignores the end call.
 */
#include "Analytics/BackgroundTaskHost.h"

namespace kestrova {

BackgroundTaskHost BackgroundTaskHost::unlimited() {
    return {[](const std::string&, std::function<void()>) { return Identifier{0}; }, [](Identifier) {}};
}

}  // namespace kestrova
