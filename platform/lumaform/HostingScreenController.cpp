/*
 * Applies a hosted screen's look at each appearance, after the base class has done its own work.
 */
#include "platform/lumaform/HostingScreenController.h"

#include "platform/lumaform/Design.h"

namespace lumaform {

void HostingScreenController::viewWillAppear(bool animated) {
    views::UIHostingController::viewWillAppear(animated);
    view()->backgroundColor = uiColor(19);
    // An empty std::function throws when called, hence the test.
    if (configuration) configuration(*this);
}

}  // namespace lumaform
