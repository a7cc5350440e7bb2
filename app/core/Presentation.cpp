#include "app/core/Presentation.h"

#include "app/core/AppEnvironment.h"
#include "monitoring/Monitoring.h"
#include "platform/dispatch/MainThreadCheck.h"
#include "platform/logging/Labelled.h"
#include "platform/ui/UIViewController.h"

namespace kestrova {

namespace {
// Read and written on the main queue only.
std::uint64_t navigationsAwayCount = 0;
}  // namespace

bool presentOnTop(ui::UIViewController& from, const std::shared_ptr<ui::UIViewController>& controller,
                  const std::string& source, bool animated, std::function<void()> completion) {
    dispatch::requireMainThread("presentOnTop");
    if (!ui::presentOverTopMost(from, controller, animated, std::move(completion))) {
        logging::labelled(AppEnvironment::current().monitoring->logger, source)
            .warning("Presentation could not be shown", {{"controller", controller ? controller->className() : "none"}});
        return false;
    }
    return true;
}

void dismissPresentation(ui::UIViewController& presented, bool animated, std::function<void()> completion) {
    dispatch::requireMainThread("dismissPresentation");
    ui::takeDown(presented, animated, std::move(completion));
}

void dismissPresentations(ui::UIViewController& root, bool animated, ui::OutlivingAlerts alerts) {
    dispatch::requireMainThread("dismissPresentations");
    ++navigationsAwayCount;
    ui::takeDownAllOver(root, animated, alerts);
}

std::uint64_t navigationsAway() {
    dispatch::requireMainThread("navigationsAway");
    return navigationsAwayCount;
}

}  // namespace kestrova
