#pragma once
// Coordinators own navigation: they build screens, host them in a navigation controller, react to
// what the screens publish and start child coordinators for sub-flows. The tree is rooted in the
// app coordinator. Children are held strongly in `childCoordinators`. A child tells its parent
// that its flow ended one way only: the closure its starter gave it (`startChild`, `whenFlowEnds`),
// called once from `reportFlowEnd`. Create a coordinator with std::make_shared (callbacks into it
// hold it through weak_from_this()).
//
// Thread: the main queue. A coordinator, its child list and the screens it hosts are touched there
// only; work that ends on another queue (a service's answer on the network's queue) moves to the
// main queue before it adds, removes or looks up a child. Debug builds stop on a child list changed
// or read elsewhere.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/dispatch/MainThreadCheck.h"

namespace views {
class Node;
}
namespace lumaform {
class HostingScreenController;
}
namespace ui {
class UINavigationController;
class UIViewController;
class UIWindow;
}  // namespace ui

namespace kestrova {

// Whether a hosted screen's view moves up with the keyboard. Off unless a screen asks: the app's
// screens lay themselves out around the keyboard (KeyboardManagerViewModifier, the bottom button
// containers), so the hosting view's own avoidance would move them twice. A screen that does not
// (a web page) opts in with `on`.
enum class KeyboardAvoidance { off, on };

// How a coordinator hosts one screen (see `Coordinator::show`), written as a placement and what
// differs from the usual: `ScreenHosting::stackRoot().withoutAnimation()`,
// `ScreenHosting::push().inWindow(window)`, `ScreenHosting::push().avoidingKeyboard()`.
struct ScreenHosting {
    enum class Placement {
        push,                           // onto the navigation controller's stack
        present,                        // modally over it
        presentInNavigationController,  // modally, in a navigation controller of its own (a bar for its buttons)
        stackRoot,                      // as the only screen of the stack
    };
    Placement placement = Placement::push;
    bool animated = true;
    // Written, weakly, into the screen's environment (WindowKey) for the views that need it; the
    // window owns its screens.
    std::shared_ptr<ui::UIWindow> window;
    KeyboardAvoidance keyboard = KeyboardAvoidance::off;
    // Run on every appearance, after the background is painted: what the screen's bar shows.
    std::function<void(lumaform::HostingScreenController&)> configuration;

    static ScreenHosting push() { return at(Placement::push); }
    static ScreenHosting present() { return at(Placement::present); }
    static ScreenHosting presentInNavigationController() { return at(Placement::presentInNavigationController); }
    static ScreenHosting stackRoot() { return at(Placement::stackRoot); }

    ScreenHosting withoutAnimation() const {
        auto copy = *this;
        copy.animated = false;
        return copy;
    }
    ScreenHosting inWindow(std::shared_ptr<ui::UIWindow> screenWindow) const {
        auto copy = *this;
        copy.window = std::move(screenWindow);
        return copy;
    }
    ScreenHosting avoidingKeyboard() const {
        auto copy = *this;
        copy.keyboard = KeyboardAvoidance::on;
        return copy;
    }
    ScreenHosting configured(std::function<void(lumaform::HostingScreenController&)> configure) const {
        auto copy = *this;
        copy.configuration = std::move(configure);
        return copy;
    }

private:
    static ScreenHosting at(Placement placement) {
        ScreenHosting hosting;
        hosting.placement = placement;
        return hosting;
    }
};

// What a parent does when a child's flow ends, given the child: usually removing it, then moving
// on. A flow that reports more than its end (an outcome) offers it as a member the closure reads.
template <class Child>
using FlowEnd = std::function<void(Child&)>;

class Coordinator : public std::enable_shared_from_this<Coordinator> {
public:
    virtual ~Coordinator() = default;

    std::vector<std::shared_ptr<Coordinator>> childCoordinators;

    // Builds and shows the flow's first screen and subscribes to what it publishes.
    virtual void start() = 0;

    // The text the child bookkeeping logs: the type's name and the object's address.
    virtual std::string description() const;
    // The coordinator's type name as it appears in logs; each coordinator names itself.
    virtual std::string typeName() const = 0;

    // Appends the child unless this very object is already a child (identity decides, not class).
    // Logs "Add child coordinator <description>" at debug level either way.
    void addChild(std::shared_ptr<Coordinator> coordinator);
    // Drops every entry that is this very object, keeping the others' order; a stranger changes
    // nothing. Logs "Remove child coordinator <description>" at debug level either way.
    void removeChild(const Coordinator& coordinator);

    // Gives `child` what this coordinator does when the child's flow ends, adds it and starts it.
    template <class Child>
    void startChild(const std::shared_ptr<Child>& child, std::type_identity_t<FlowEnd<Child>> onEnd) {
        whenFlowEnds(*child, std::move(onEnd));
        addChild(child);
        child->start();
    }
    // Gives `child` the closure its flow's end calls, without starting it: for a flow made by one
    // hand and started by another (the seams the composition root fills), or with no parent
    // coordinator. A second call replaces the first.
    template <class Child>
    static void whenFlowEnds(Child& child, std::type_identity_t<FlowEnd<Child>> onEnd) {
        static_assert(std::is_base_of_v<Coordinator, Child>);
        if (!onEnd) {
            child.flowEnd_ = nullptr;
            return;
        }
        child.flowEnd_ = [onEnd = std::move(onEnd)](Coordinator& ended) { onEnd(static_cast<Child&>(ended)); };
    }

    // The first child of type T, in list order, if any.
    template <class T>
    std::shared_ptr<T> firstChild() const {
        dispatch::requireMainThread("Coordinator::firstChild");
        for (const auto& child : childCoordinators) {
            if (auto typed = std::dynamic_pointer_cast<T>(child)) return typed;
        }
        return nullptr;
    }

    // The one way a screen is hosted: its controller built as `hosting` says, with no placement
    // (a stack put together by hand places it). `screen` is usually a screen container with its
    // model: screenContainer<LandingViewContainer>(model) (app/core/ScreenHosting.h).
    static std::shared_ptr<lumaform::HostingScreenController> host(views::Node screen, const ScreenHosting& hosting = {});

protected:
    // The end of this flow, told to its parent through the closure its starter gave; once, unless
    // the flow can end again while its parent keeps it (`Repeat::eachTime`: the main flow, which
    // reports every logout). The parent usually removes this coordinator while the call runs, so
    // it is kept alive until the next turn of the main queue, after the caller's own code returned.
    enum class Repeat { once, eachTime };
    void reportFlowEnd(Repeat repeat = Repeat::once);
    bool hasReportedFlowEnd() const { return flowEndReported_; }

    // Hosts the screen and places it on (or over) `navigation` as `hosting` says.
    std::shared_ptr<lumaform::HostingScreenController> show(ui::UINavigationController& navigation, views::Node screen,
                                                             const ScreenHosting& hosting = {});
    // The placement half of `show`, for a screen hosted already (built by a helper that also
    // subscribes to it). A presentation goes over whatever is presented already (presentOnTop,
    // app/core/Presentation.h); false when it could not be shown, logged under `source` (`show`
    // gives the coordinator's name): the caller ends what waited on it.
    static bool place(ui::UINavigationController& navigation, const std::shared_ptr<ui::UIViewController>& screen,
                      const ScreenHosting& hosting, const std::string& source = "Coordinator");

    // Takes a screen this flow pushed off `navigation` by identity, wherever it stands: popped when
    // it is on top, taken out from under the screens pushed over it otherwise; nothing when it
    // already left.
    static void removePushed(ui::UINavigationController& navigation, const std::shared_ptr<ui::UIViewController>& screen);

    // A flow that presents after waiting (a check with the server, a timer) notes the moment it
    // starts to wait; what it then presents is still wanted only while nothing has navigated away
    // since (a link that shows another screen, going back to the root, a logout: each takes down
    // what is presented first) and, when it was a child then, while its parent still lists it.
    struct WaitMark {
        std::uint64_t navigationsAway = 0;
        bool wasChild = false;
        std::weak_ptr<Coordinator> parent;
    };
    WaitMark markWait() const;
    bool isStillWanted(const WaitMark& mark) const;

    // This coordinator, weakly, as its own type T: what callbacks into it capture.
    template <class T>
    std::weak_ptr<T> weakSelf() {
        return std::static_pointer_cast<T>(shared_from_this());
    }

private:
    std::function<void(Coordinator&)> flowEnd_;
    // The coordinator that last added this one: a child while it still lists it.
    std::weak_ptr<Coordinator> parent_;
    bool flowEndReported_ = false;
};

}  // namespace kestrova
