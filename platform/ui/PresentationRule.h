#pragma once
// How a presentation goes up over a screen and how presentations come down, for every layer that
// presents: the app's coordinators (through app/core/Presentation.h) and the views' declared sheets
// and alerts alike.
//
// A controller that presents already cannot present a second one, so a presentation goes over the
// top-most screen presented above the containers of the one asked. A presentation taken down by
// anyone other than the person closing it tells its owner as that person would have (its
// presentation controller's delegate, a browser's or a mail composer's delegate), so the flow or
// the screen waiting on it goes on and can show it again.
//
//     if (!ui::presentOverTopMost(*screen, sheet, true)) ...;   // nothing shown: say so
//     ui::takeDown(*sheet, true);                               // the sheet and what is over it
#include <functional>
#include <memory>

namespace ui {

class UIViewController;

// The last of the chain presented above the root of `from`'s containers, or that root when
// nothing is presented.
std::shared_ptr<UIViewController> topMostPresenter(UIViewController& from);

// Presents `controller` over `topMostPresenter(from)`. True when it is on screen; false, with
// nothing changed, for none or for a controller on screen already (presented, or presenting).
bool presentOverTopMost(UIViewController& from, const std::shared_ptr<UIViewController>& controller, bool animated);

// Takes down `presented` (the root of its containers) and whatever is presented over it, leaving
// what it was shown over. The owners of what was over it hear that it went, top-most first, after
// `completion`: `presented` is closed by its own owner. `completion` runs at once when it is not up.
void takeDown(UIViewController& presented, bool animated, std::function<void()> completion = nullptr);

// What taking down everything over a screen does with an alert still waiting for its answer:
// it stays, with what it was shown over (a link, going back to the root), or it goes (a logout).
enum class WaitingAlerts { stay, go };

// Takes down what is presented over `root`'s containers, top-most first, each owner hearing it.
// With `WaitingAlerts::stay`, the top-most alert and what is under it stay up.
void takeDownAllOver(UIViewController& root, bool animated, WaitingAlerts alerts);

// Tells `controller`'s owner that it was taken down, as the person closing it would have.
void tellOwnerOfDismissal(UIViewController& controller);

}  // namespace ui
