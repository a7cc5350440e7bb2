#pragma once
// The one way the app presents (alerts, sheets, notices, system browsers and composers, flows shown
// as sheets), and the one way it takes every presentation down when it goes back to its root.
//
// A controller that presents already cannot present a second one: a presentation asked of the
// screen under a sheet would be dropped, and the flow that waits for it (an alert's button, a
// sheet's close) would never go on. So a presentation goes over the top-most screen presented above
// the one asked, whatever is up: a sheet the student opened, a browser, another alert.
//
//     if (!presentOnTop(*navigationController, alert, "MainCoordinator")) return;  // logged
//
// Code outside app/core calls these, never the platform's present (the test AppLayers checks it).
#include <functional>
#include <memory>
#include <string>

namespace ui {
class UIViewController;
}

namespace kestrova {

// The screen a presentation asked of `from` goes over: the last of the chain presented above the
// root of `from`'s containers, or that root when nothing is presented.
std::shared_ptr<ui::UIViewController> topMostPresenter(ui::UIViewController& from);

// Presents `controller` over `topMostPresenter(from)`. True when it is on screen; otherwise the
// warning "Presentation could not be shown" is logged with `source` as its source and the
// controller's class, and the caller ends the flow that waited on it. `completion` runs only once
// the controller is shown.
bool presentOnTop(ui::UIViewController& from, const std::shared_ptr<ui::UIViewController>& controller,
                  const std::string& source, bool animated = true, std::function<void()> completion = nullptr);

// Takes down `presented` and whatever is presented over it, leaving what it was shown over; a
// flow closes its own sheet so, never "what its navigation controller presents" (which could be a
// sheet of another flow under it). `completion` runs once it is down, at once when it was not up.
void dismissPresentation(ui::UIViewController& presented, bool animated, std::function<void()> completion = nullptr);

// Takes down everything presented over `root`'s containers, top-most first, as going back to the
// root does. Each presentation then hears it as its person closing it would: its presentation
// controller's delegate (a flow shown as a sheet, a screen's declarative sheet) that it was
// dismissed, a browser's delegate that it finished, so the flows waiting on them end and a sheet
// shown again starts from its first screen. Nothing when nothing is presented.
void dismissPresentations(ui::UIViewController& root, bool animated);

}  // namespace kestrova
