#pragma once
// The end of a flow pushed onto a navigation controller shared with the parent: the flow records
// the stack's length when it is created, becomes the navigation controller's delegate, and ends
// when a pop brings the stack back to that length (or below it, past the screens of the flow that
// started it). A push inside the flow, or a pop that stops on a screen still deeper than the
// recorded stack, leaves it running.
//
// Every coordinator that pushes onto the shared navigation controller derives from it (beside
// `Coordinator`) and calls `becomeNavigationDelegate` when it starts:
//
//     class JobDetailsCoordinator : public Coordinator, public PushedFlow { ...
//         void flowDidEnd() override { ...closing work...; if (auto d = delegate.lock()) d->...; }
//     };
#include <cstddef>
#include <memory>

#include "platform/ui/UINavigationController.h"

namespace kestrova {

class PushedFlow : public ui::UINavigationControllerDelegate {
public:
    explicit PushedFlow(std::shared_ptr<ui::UINavigationController> navigationController);

    std::size_t initialViewControllersCount() const { return initialViewControllersCount_; }
    bool hasEnded() const { return ended_; }

    // Makes `self` (this flow, as its owner holds it) the navigation controller's delegate. The
    // controller holds it weakly; the owner keeps it alive.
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
    // work, then telling its delegate (which removes it).
    virtual void flowDidEnd() = 0;
    // Ends the flow once, outside a transition (a child flow that ended with the stack already
    // below this flow's screens); nothing when it has ended already.
    void endFlow();

    std::shared_ptr<ui::UINavigationController> flowNavigationController;

private:
    std::size_t initialViewControllersCount_;
    bool ended_ = false;
};

}  // namespace kestrova
