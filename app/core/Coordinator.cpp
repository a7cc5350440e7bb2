/*
 * Keeps the tree of coordinators and puts their screens on a navigation controller. Parent and
 * child are linked both ways, strongly through the child list and weakly through parent_, while
 * the end of a flow reaches its starter through the stored closure. Showing a screen first builds
 * its controller in host and then hands it to place, which pushes, presents or replaces the stack.
 * A flow that waits takes a mark beforehand and checks it before it presents.
 */
#include "app/core/Coordinator.h"

#include <algorithm>
#include <cstdio>

#include "app/core/AppEnvironment.h"
#include "app/core/Presentation.h"
#include "app/core/WindowKey.h"
#include "monitoring/Monitoring.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/lumaform/HostingScreenController.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIWindow.h"
#include "platform/views/Node.h"

namespace kestrova {

namespace {

void logDebug(const std::string& message) {
    const auto& monitoring = AppEnvironment::current().monitoring;
    if (!monitoring->logger.isEnabled(logging::Level::debug)) return;
    monitoring->logger.debug(message);
}

bool listsChild(const Coordinator& parent, const Coordinator& child) {
    return std::any_of(parent.childCoordinators.begin(), parent.childCoordinators.end(),
                       [&child](const auto& listed) { return listed.get() == &child; });
}

}  // namespace

std::string Coordinator::description() const {
    // Room for "0x", two hex digits for each pointer byte and the terminator: 2 + 16 + 1 = 19 with
    // 8-byte pointers. snprintf cuts off anything longer.
    char address[2 + 2 * sizeof(void*) + 1];
    std::snprintf(address, sizeof address, "%p", static_cast<const void*>(this));
    return "<" + typeName() + ": " + address + ">";
}

void Coordinator::addChild(std::shared_ptr<Coordinator> coordinator) {
    dispatch::requireMainThread("Coordinator::addChild");
    if (!coordinator) return;
    logDebug("Add child coordinator " + coordinator->description());
    // Empty unless a shared_ptr owns this coordinator; markWait would then treat the child as
    // having no parent.
    coordinator->parent_ = weak_from_this();
    if (!listsChild(*this, *coordinator)) childCoordinators.push_back(std::move(coordinator));
}

void Coordinator::reportFlowEnd(Repeat repeat) {
    dispatch::requireMainThread("Coordinator::reportFlowEnd");
    if (flowEndReported_ && repeat == Repeat::once) return;
    // Set before the closure runs, so a second Repeat::once report made from inside it returns
    // above.
    flowEndReported_ = true;
    // The empty block exists for its capture, which holds a strong reference until the main queue
    // runs it. shared_from_this() throws std::bad_weak_ptr when no shared_ptr owns this object.
    dispatch::DispatchQueue::main().async([kept = shared_from_this()] {});
    // A copy: the closure may replace or drop what this coordinator holds while it runs.
    const auto onEnd = flowEnd_;
    if (onEnd) onEnd(*this);
}

void Coordinator::removeChild(const Coordinator& coordinator) {
    dispatch::requireMainThread("Coordinator::removeChild");
    // Logged first, because the erase may release the last reference to the coordinator.
    logDebug("Remove child coordinator " + coordinator.description());
    std::erase_if(childCoordinators, [&](const auto& child) { return child.get() == &coordinator; });
}

Coordinator::WaitMark Coordinator::markWait() const {
    dispatch::requireMainThread("Coordinator::markWait");
    const auto parent = parent_.lock();
    const bool listed = parent && listsChild(*parent, *this);
    // removeChild leaves parent_ set, so a living parent is not enough: only one that still lists
    // this coordinator is noted.
    return {navigationsAway(), listed, listed ? parent : nullptr};
}

// A mark taken at count 3 fails once the count is 4. A flow that was no listed child at the mark
// is judged by the count alone; otherwise the parent noted then must still be alive and list it.
bool Coordinator::isStillWanted(const WaitMark& mark) const {
    dispatch::requireMainThread("Coordinator::isStillWanted");
    if (mark.navigationsAway != navigationsAway()) return false;
    if (!mark.wasChild) return true;
    const auto parent = mark.parent.lock();
    return parent && listsChild(*parent, *this);
}

std::shared_ptr<lumaform::HostingScreenController> Coordinator::host(views::Node screen, const ScreenHosting& hosting) {
    if (hosting.window) {
        // The closure becomes part of the screen, and the window owns its screens, so a strong
        // capture would form a cycle. Once the window is gone, lock() gives null.
        std::weak_ptr<ui::UIWindow> window = hosting.window;
        screen = screen.environment([window](views::EnvironmentValues& values) { setWindow(values, window.lock()); });
    }
    auto controller = lumaform::HostingScreenController::make(std::move(screen), hosting.configuration);
    if (hosting.keyboard == KeyboardAvoidance::off) controller->disableKeyboardAvoidance();
    return controller;
}

std::shared_ptr<lumaform::HostingScreenController> Coordinator::show(ui::UINavigationController& navigation,
                                                                     views::Node screen, const ScreenHosting& hosting) {
    dispatch::requireMainThread("Coordinator::show");
    auto controller = host(std::move(screen), hosting);
    place(navigation, controller, hosting, typeName());
    return controller;
}

// Only the two presentations can report false; push and stackRoot count as shown as soon as the
// call is made.
bool Coordinator::place(ui::UINavigationController& navigation, const std::shared_ptr<ui::UIViewController>& controller,
                        const ScreenHosting& hosting, const std::string& source) {
    dispatch::requireMainThread("Coordinator::place");
    switch (hosting.placement) {
        case ScreenHosting::Placement::push: navigation.pushViewController(controller, hosting.animated); return true;
        case ScreenHosting::Placement::present: return presentOnTop(navigation, controller, source, hosting.animated);
        case ScreenHosting::Placement::presentInNavigationController:
            return presentOnTop(navigation, ui::UINavigationController::make(controller), source, hosting.animated);
        case ScreenHosting::Placement::stackRoot:
            navigation.setViewControllers({controller}, hosting.animated);
            return true;
    }
    return false;
}

void Coordinator::removePushed(ui::UINavigationController& navigation, const std::shared_ptr<ui::UIViewController>& screen) {
    auto stack = navigation.viewControllers();
    const auto found = std::find(stack.begin(), stack.end(), screen);
    if (found == stack.end()) return;
    // With a stack of root, A, B, removing B pops it with animation. Removing A sets root, B
    // without animation, since the visible screen stays the same.
    if (found + 1 == stack.end()) {
        navigation.popViewController(true);
        return;
    }
    stack.erase(found);
    navigation.setViewControllers(std::move(stack), false);
}

}  // namespace kestrova
