#pragma once
// Coordinators own navigation: they build screens, host them in a navigation controller, react to
// what the screens publish and start child coordinators for sub-flows. The tree is rooted in the
// app coordinator. Children are held strongly in `childCoordinators`; a child reaches its parent
// through a weak delegate. Create a coordinator with std::make_shared (callbacks into it hold it
// through weak_from_this()).
//
// Thread: the main queue. A coordinator, its child list and the screens it hosts are touched there
// only; work that ends on another queue (a service's answer on the network's queue) moves to the
// main queue before it adds, removes or looks up a child. Debug builds stop on a child list changed
// or read elsewhere.
#include <memory>
#include <string>
#include <vector>

#include "platform/dispatch/MainThreadCheck.h"

namespace kestrova {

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

    // The first child of type T, in list order, if any.
    template <class T>
    std::shared_ptr<T> firstChild() const {
        dispatch::requireMainThread("Coordinator::firstChild");
        for (const auto& child : childCoordinators) {
            if (auto typed = std::dynamic_pointer_cast<T>(child)) return typed;
        }
        return nullptr;
    }

protected:
    // This coordinator, weakly, as its own type T: what callbacks into it capture.
    template <class T>
    std::weak_ptr<T> weakSelf() {
        return std::static_pointer_cast<T>(shared_from_this());
    }
};

}  // namespace kestrova
