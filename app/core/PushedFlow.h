#pragma once
// The end of a flow pushed onto a navigation controller shared with the parent: the flow records
// the stack's length when it is created, becomes the navigation controller's delegate, and ends
// when a pop brings the stack back to that length (or below it, past the screens of the flow that
// started it). A push inside the flow, or a pop that stops on a screen still deeper than the
// recorded stack, leaves it running.
//
// The delegate it replaced (the flow it was pushed over, or the main coordinator's) gets the
// navigation controller back when the flow ends, however it ends, and hears the transition that
// ended it, so a pop past both flows ends both. A child flow that took the delegate hands it back
// the same way.
//
// Every coordinator that pushes onto the shared navigation controller derives from it (beside
// `Coordinator`) and calls `becomeNavigationDelegate` when it is made, before it pushes:
//
//     class JobDetailsCoordinator : public Coordinator, public PushedFlow { ...
//         void flowDidEnd() override { ...closing work...; reportFlowEnd(); }
//     };
//     coordinator->becomeNavigationDelegate(coordinator);
#include <cstddef>
#include <memory>

#include "platform/ui/UINavigationController.h"

namespace kestrova {

class PushedFlow : public ui::UINavigationControllerDelegate {
public:
    explicit PushedFlow(std::shared_ptr<ui::UINavigationController> navigationController);

    std::size_t initialViewControllersCount() const { return initialViewControllersCount_; }
    bool hasEnded() const { return ended_; }

    // Makes `self` (this flow, as its owner holds it) the navigation controller's delegate,
    // keeping the delegate it replaces. The controller holds it weakly; the owner keeps it alive.
    void becomeNavigationDelegate(const std::shared_ptr<PushedFlow>& self);

    // The rule: after a transition that left a controller no longer on the stack, with the stack
    // back at (or below) the recorded length, the flow is over.
    static bool isFlowOver(const ui::UINavigationController& navigationController,
                           std::size_t initialViewControllersCount);

    void navigationControllerDidShow(ui::UINavigationController& navigationController,
                                     const std::shared_ptr<ui::UIViewController>& viewController,
                                     bool animated) override;

protected:
    // Called once, on the main thread, when the user has left the flow: the flow's own closing
    // work, then telling its delegate (which removes it). The navigation delegate is already
    // handed back.
    virtual void flowDidEnd() = 0;
    // Ends the flow once, wherever the stack stands (a flow that had nothing to show, a child
    // flow that ended with the stack already below this flow's screens, a flow that leaves the
    // stack as it is for its parent); nothing when it has ended already. Every end goes the same
    // way: the navigation delegate goes back to the one this flow replaced, `flowDidEnd` runs,
    // and a transition under way (the pop that ended a child) is passed on to that delegate, so
    // a flow under this one that the pop left ends too.
    void endFlow();
    // A child flow that took the navigation delegate has ended: this flow takes it again.
    void takeNavigationDelegateBack();

    std::shared_ptr<ui::UINavigationController> flowNavigationController;

private:
    // The one way a flow ends; the replaced delegate then hears the transition that showed
    // `shown`, when the end came inside one (`navigationController` set).
    void end(ui::UINavigationController* navigationController, const std::shared_ptr<ui::UIViewController>& shown,
             bool animated);
    void handDelegateBack();

    std::size_t initialViewControllersCount_;
    std::weak_ptr<PushedFlow> self_;
    std::weak_ptr<ui::UINavigationControllerDelegate> previousDelegate_;
    bool ended_ = false;
};

}  // namespace kestrova
