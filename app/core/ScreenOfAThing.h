#pragma once
// How a screen of a thing follows it in the registry of her writes: it watches the thing's view
// (a thing whose read found no answer is read again as the screen appears, whatever is on its
// way), and hears whether a write of it is on its way, to show it waiting meanwhile.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/core/SessionIdentity.h"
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

// Her last change on `thing`, as the registry keeps it (the record a quit would keep), while the
// thing is unsettled with no write of it on its way: what a screen opened then shows of it. None
// once the thing settled (the server's state stands), while a write of it is on its way (the
// screen that made it shows it), or when her last change has no record.
inline std::optional<KeptRecord> herUnsettledChange(const std::string& thing) {
    auto& writes = WritesOnTheirWay::shared();
    if (!writes.view(thing).unsettled || writes.onItsWay(thing)) return std::nullopt;
    for (auto& kept : writes.unsettledThings(currentSession())) {
        if (kept.thing == thing) return std::move(kept.last);
    }
    return std::nullopt;
}

}  // namespace kestrova
