// The view: what every screen of a thing shows of it. Guarantees: a thing is unsettled, for the
// screens of the session it belongs to, while a write on it is tried or read back, while its
// outcome is unknown, while a lost try may still land and while the read that ends that wait found
// no answer; a watcher hears its thing's view at once and at every change while its owner lives; a
// screen appearing on a thing whose read found no answer, or the app coming back to the
// foreground, has it read again.
#include "app/core/WritesOnTheirWay.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/core/SessionManager.h"
#include "app/core/WritesOnTheirWayDetail.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/reactive/Cancellable.h"
#include "platform/ui/UIApplication.h"

namespace kestrova {

using namespace writes_detail;

void WritesOnTheirWay::followThing(const std::string& thing, std::weak_ptr<const void> owner,
                                   std::function<void(bool onItsWay)> shown) {
    // A screen of the thing appeared: a read of it that found no answer is made again.
    readAgain(thing);
    if (!shown || !onItsWay(thing)) return;
    shown(true);
    whenThingFree(thing, [owner = std::move(owner), shown] {
        if (!owner.expired()) shown(false);
    });
}

WritesOnTheirWay::ThingView WritesOnTheirWay::view(const std::string& thing) const {
    ThingView view;
    const auto session = currentSession();
    for (const auto& [id, entry] : entries_) {
        // A write whose outcome is unknown may have been carried out, or may still be: the thing
        // is not settled until a read or its window says so.
        if (entry.thing == thing && entry.session.hand == session.hand && (beingTried(entry) || entry.readingBack || entry.unknown)) {
            view.unsettled = true;
        }
    }
    if (const auto found = unsettled_.find(thing); found != unsettled_.end() && found->second.session.hand == session.hand) {
        view.unsettled = true;
        view.waitsForARead = found->second.waitsForARead;
    }
    return view;
}

void WritesOnTheirWay::watch(const std::string& thing, std::weak_ptr<const void> owner,
                             std::function<void(const ThingView&)> changed) {
    if (!changed || owner.expired()) return;
    const auto now = view(thing);
    watchers_.push_back(Watcher{thing, std::move(owner), changed, now});
    changed(now);
    if (now.waitsForARead) readAgain(thing);
}

void WritesOnTheirWay::tellWatchers() {
    // Decided before anything is called: a watcher may make or end writes.
    std::vector<std::pair<std::function<void(const ThingView&)>, ThingView>> told;
    std::erase_if(watchers_, [](const Watcher& watcher) { return watcher.owner.expired(); });
    for (auto& watcher : watchers_) {
        const auto now = view(watcher.thing);
        if (now == watcher.shown) continue;
        watcher.shown = now;
        told.emplace_back(watcher.changed, now);
    }
    for (const auto& [changed, now] : told) changed(now);
}

void WritesOnTheirWay::readAgain(const std::string& thing) {
    const auto found = unsettled_.find(thing);
    if (found == unsettled_.end() || !found->second.waitsForARead || found->second.reading) return;
    if (!isCurrentSession(found->second.session)) return;
    found->second.waitsForARead = false;
    logNotice("The thing is read again: its last read found no answer", thing);
    checkLate(thing);
}

void WritesOnTheirWay::readAgainInTheForeground() {
    // Back in the foreground, every screen she sees may be one of a thing whose read found no
    // answer while she was away (a list of many, the feed): each such thing is read again.
    static const reactive::AnyCancellable foreground =
        foundation::NotificationCenter::defaultCenter()
            .publisher(ui::UIApplicationWillEnterForegroundNotification)
            .sink([](const foundation::Notification&) { WritesOnTheirWay::shared().readAgainAll(); });
}

void WritesOnTheirWay::readAgainAll() {
    std::vector<std::string> waiting;
    for (const auto& [thing, unsettled] : unsettled_) {
        if (unsettled.waitsForARead && isCurrentSession(unsettled.session)) waiting.push_back(thing);
    }
    for (const auto& thing : waiting) readAgain(thing);
}

}  // namespace kestrova
