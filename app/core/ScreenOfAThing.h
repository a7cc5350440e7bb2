#pragma once
// How a screen of a thing follows it in the registry of her writes: it watches the thing's view
// (a thing whose read found no answer is read again as the screen appears, whatever is on its
// way), and hears whether a write of it is on its way, to show it waiting meanwhile.
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "app/core/WritesOnTheirWay.h"

namespace kestrova {

// `onItsWay(true)` at once when a write of `thing` is on its way, then `onItsWay(false)` once none
// is, while `owner` lives; `changed` with the thing's view at once and at each change.
inline void showThing(const std::string& thing, std::weak_ptr<const void> owner, std::function<void(bool onItsWay)> onItsWay,
                      std::function<void(const WritesOnTheirWay::ThingView&)> changed = {}) {
    auto& writes = WritesOnTheirWay::shared();
    writes.watch(thing, owner, changed ? std::move(changed) : [](const WritesOnTheirWay::ThingView&) {});
    if (!onItsWay || !writes.onItsWay(thing)) return;
    onItsWay(true);
    writes.whenThingFree(thing, [owner = std::move(owner), onItsWay] {
        if (!owner.expired()) onItsWay(false);
    });
}

}  // namespace kestrova
