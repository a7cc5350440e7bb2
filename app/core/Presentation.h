#pragma once
// The one way the app presents (alerts, sheets, notices, system browsers and composers, flows shown
// as sheets) and takes presentations down: the platform's rule (platform/ui/PresentationRule.h),
// with what could not be shown logged.
//
// A controller that presents already cannot present a second one: a presentation asked of the
// screen under a sheet would be dropped, and the flow that waits for it (an alert's button, a
// sheet's close) would never go on. So a presentation goes over the top-most screen presented above
// the one asked, whatever is up: a sheet the student opened, a browser, another alert. And a
// presentation taken down by the app rather than by the student tells its owner as the student
// closing it would, so the flow or screen waiting on it ends, or shows it again when asked.
//
//     if (!presentOnTop(*navigationController, alert, "MainCoordinator")) return;  // logged
//
// Code outside app/core calls these, never the platform's present or dismiss (the test AppLayers
// checks it).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/PresentationRule.h"

namespace ui {
class UIViewController;
}

namespace kestrova {

// Presents `controller` over the top-most screen presented above `from`'s containers; while an
// alert waits for its answer there, it waits for that answer (and is dropped, its owner hearing it,
// when a link or going back to the root takes everything down first). True when it is on screen or
// waits; otherwise the warning "Presentation could not be shown" is logged with `source` as its
// source and the controller's class (while the expired-session alert is up, nothing more is shown),
// and the caller ends the flow that waited on it. `completion` runs only once the controller is shown.
bool presentOnTop(ui::UIViewController& from, const std::shared_ptr<ui::UIViewController>& controller,
                  const std::string& source, bool animated = true, std::function<void()> completion = nullptr);

// Takes down `presented` and whatever is presented over it, leaving what it was shown over; a
// flow closes its own sheet so, never "what its navigation controller presents" (which could be a
// sheet of another flow under it). The owners of what was over it hear it; `completion` runs once
// it is down, at once when it was not up.
void dismissPresentation(ui::UIViewController& presented, bool animated, std::function<void()> completion = nullptr);

// Takes down what is presented over `root`'s containers, top-most first, as going back to the root
// or a link that shows another screen does. Each presentation then hears it as its person closing
// it would: its presentation controller's delegate (a flow shown as a sheet, a screen's declared
// sheet or alert) that it was dismissed, a browser's delegate that it finished, a mail composer's
// that it was cancelled, an alert's cancel button, so the flows waiting on them end and a sheet
// shown again starts from its first screen. A question belongs to the screen that asked it and goes
// with it; only an alert of the app itself (the expired session) stays, with what it was shown
// over, unless `alerts` says it goes (a logout). What waited for an alert's answer goes too.
// Nothing when nothing is presented.
void dismissPresentations(ui::UIViewController& root, bool animated, ui::OutlivingAlerts alerts = ui::OutlivingAlerts::stay);

// How many times the app has navigated away (`dismissPresentations`) in this run: a flow that
// presents after waiting compares it with the count it noted (Coordinator::markWait).
std::uint64_t navigationsAway();

}  // namespace kestrova
