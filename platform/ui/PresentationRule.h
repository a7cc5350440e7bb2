#pragma once
// How a presentation goes up over a screen and how presentations come down, for every layer that
// presents: the app's coordinators (through app/core/Presentation.h) and the views' declared sheets
// and alerts alike.
//
// A controller that presents already cannot present a second one, so a presentation goes over the
// top-most screen presented above the containers of the one asked. An alert is a question waiting
// for its answer: nothing goes over it, what arrives meanwhile waits for the answer and then goes
// over whatever is top-most. A presentation taken down by anyone other than the person closing it
// tells its owner as that person would have (its presentation controller's delegate, a browser's or
// a mail composer's delegate, an alert's cancel button), so the flow or the screen waiting on it
// goes on and can show it again.
//
//     if (!ui::presentOverTopMost(*screen, sheet, true)) ...;   // never to be shown: say so
//     ui::takeDown(*sheet, true);                               // the sheet and what is over it
#include <functional>
#include <memory>

namespace ui {

class UIViewController;

// The last of the chain presented above the root of `from`'s containers, or that root when
// nothing is presented.
std::shared_ptr<UIViewController> topMostPresenter(UIViewController& from);

// Presents `controller` over `topMostPresenter(from)`, then runs `shown`. While an alert is the
// top-most, it waits for that alert's answer instead and is presented then, over whatever is
// top-most by that time (its owner hears it as a dismissal if it can no longer be shown, or if
// everything over the screens is taken down first). True when it is on screen or waits; false,
// with nothing changed, for none, for a controller on screen or waiting already, and while an alert
// that outlives the screens is up (its answer ends what it would be shown over).
bool presentOverTopMost(UIViewController& from, const std::shared_ptr<UIViewController>& controller, bool animated,
                        std::function<void()> shown = nullptr);

// Whether `controller` is presented, or waits to be (see presentOverTopMost).
bool isShownOrWaiting(const UIViewController& controller);

// Takes down `presented` (the root of its containers) and whatever is presented over it, leaving
// what it was shown over; one still waiting to be shown no longer waits. The owners of what was
// over it hear that it went, top-most first, after `completion`: `presented` is closed by its own
// owner. What waited for an alert taken down so goes on as after its answer. An alert over it that
// belongs to no screen is shown again over what stays. `completion` runs at once when it is not up.
void takeDown(UIViewController& presented, bool animated, std::function<void()> completion = nullptr);

// What taking down everything over the screens does with an alert that outlives them: it stays,
// with what it was shown over (a link, going back to the root), or it goes (the session ends).
enum class OutlivingAlerts { stay, go };

// Takes down what is presented over `root`'s containers, top-most first, each owner hearing it,
// alerts included (their owners hear a cancel), and what waited to be shown with them. With
// `OutlivingAlerts::stay`, the top-most alert that outlives the screens and what is under it stay
// up, and one that waited is shown; an alert that belongs to no screen, up or waiting, is shown
// again over what stays, its owner hearing nothing.
void takeDownAllOver(UIViewController& root, bool animated, OutlivingAlerts alerts);

// Tells `controller`'s owner that it was taken down, as the person closing it would have: an alert
// as its cancel button, when it has one.
void tellOwnerOfDismissal(UIViewController& controller);

}  // namespace ui
