// The view: what every screen of a thing shows of it. Guarantees: a thing is unsettled, for the
// screens of the session it belongs to, while a write on it is tried or read back, while its
// outcome is unknown, while a lost try may still land and while the read that ends that wait found
// no answer; a watcher hears its thing's view at once and at every change while its owner lives; a
// screen appearing on a thing whose read found no answer, or the app coming back to the
// foreground, has it read again.
#include "app/core/WritesOnTheirWay.h"

#include <algorithm>
#include <any>
#include <functional>
#include <iterator>
#include <limits>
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

bool WritesOnTheirWay::outcomeUnknown(const std::string& thing) const {
    const auto session = currentSession();
    return std::any_of(entries_.begin(), entries_.end(), [&](const auto& entry) {
        return entry.second.thing == thing && entry.second.session.hand == session.hand &&
               (entry.second.unknown || entry.second.readingBack);
    });
}

void WritesOnTheirWay::setHerChange(Id id, std::shared_ptr<const std::any> state) {
    const auto found = entries_.find(id);
    if (found == entries_.end()) return;
    found->second.state = std::move(state);
    // Built: what it leaves the thing at no longer follows what came before it.
    found->second.onHerLast = nullptr;
    found->second.builtOn.reset();
    tellWatchers();
}

void WritesOnTheirWay::setHerChangeOnHerLast(Id id, OnHerLast build) {
    const auto found = entries_.find(id);
    if (found == entries_.end() || !build) return;
    found->second.onHerLast = std::move(build);
    found->second.built = false;
    found->second.state.reset();
    tellWatchers();
}

void WritesOnTheirWay::setServerShows(const std::string& thing, std::shared_ptr<const std::any> state) {
    if (thing.empty()) return;
    shown_.insert_or_assign(thing, Shown{currentSession(), std::move(state)});
    tellWatchers();
}

void WritesOnTheirWay::setHerLast(const std::string& thing, std::shared_ptr<const std::any> state) {
    if (thing.empty()) return;
    herLasts_.insert_or_assign(thing, Shown{currentSession(), std::move(state)});
    tellWatchers();
}

std::shared_ptr<const std::any> WritesOnTheirWay::stateOfEntry(Id id, const Entry& entry) const {
    if (!entry.onHerLast) return entry.state;
    // Built on her last change before it, or on the server's state when none of hers is known.
    auto before = hersBefore(entry.thing, id, true);
    if (!before) {
        if (const auto shown = shown_.find(entry.thing); shown != shown_.end() && isCurrentSession(shown->second.session)) {
            before = shown->second.state;
        }
    }
    // Built again only when what it is built on moved: each set makes a new one.
    if (!entry.built || before != entry.builtOn) {
        entry.state = entry.onHerLast(before.get());
        entry.builtOn = std::move(before);
        entry.built = true;
    }
    return entry.state;
}

std::shared_ptr<const std::any> WritesOnTheirWay::hersBefore(const std::string& thing, Id before, bool endedOnlyWhileUnsettled) const {
    const auto session = currentSession();
    const Shown* ended = nullptr;
    if (const auto found = herLasts_.find(thing);
        found != herLasts_.end() && isCurrentSession(found->second.session) && found->second.write < before) {
        ended = &found->second;
    }
    // Her newest write on it still here: refused and dropped ones are gone, and the one before is
    // hers again. One whose outcome is unknown is older than a write after it that ended.
    bool earlier = false;
    for (auto entry = std::make_reverse_iterator(entries_.lower_bound(before)); entry != entries_.rend(); ++entry) {
        if (entry->second.thing != thing || entry->second.session.hand != session.hand) continue;
        earlier = true;
        if (ended && ended->write > entry->first) break;
        if (auto state = stateOfEntry(entry->first, entry->second)) return state;
    }
    if (!ended) return nullptr;
    if (endedOnlyWhileUnsettled && !earlier) {
        // Settled since: the server's state is hers from then on.
        const auto found = unsettled_.find(thing);
        if (found == unsettled_.end() || found->second.session.hand != session.hand) return nullptr;
    }
    return ended->state;
}

std::shared_ptr<const std::any> WritesOnTheirWay::herLastHandle(const std::string& thing) const {
    return hersBefore(thing, std::numeric_limits<Id>::max(), false);
}

std::shared_ptr<const std::any> WritesOnTheirWay::herLastBeforeHandle(Id id) const {
    const auto found = entries_.find(id);
    if (found == entries_.end() || found->second.thing.empty()) return nullptr;
    return hersBefore(found->second.thing, id, true);
}

const std::any* WritesOnTheirWay::serverOf(const std::string& thing) const {
    const auto found = shown_.find(thing);
    if (found == shown_.end() || !isCurrentSession(found->second.session)) return nullptr;
    return found->second.state.get();
}

std::shared_ptr<const std::any> WritesOnTheirWay::stateHandle(const std::string& thing) const {
    if (view(thing).unsettled) {
        if (auto hers = herLastHandle(thing)) return hers;
    }
    const auto found = shown_.find(thing);
    if (found == shown_.end() || !isCurrentSession(found->second.session)) return nullptr;
    return found->second.state;
}

void WritesOnTheirWay::watch(const std::string& thing, std::weak_ptr<const void> owner,
                             std::function<void(const ThingView&)> changed) {
    if (!changed || owner.expired()) return;
    const auto now = view(thing);
    watchers_.push_back(Watcher{thing, std::move(owner), changed, now, stateHandle(thing)});
    changed(now);
    if (now.waitsForARead) readAgain(thing);
}

void WritesOnTheirWay::tellWatchers() {
    // Decided before anything is called: a watcher may make or end writes.
    std::vector<std::pair<std::function<void(const ThingView&)>, ThingView>> told;
    std::erase_if(watchers_, [](const Watcher& watcher) { return watcher.owner.expired(); });
    for (auto& watcher : watchers_) {
        const auto now = view(watcher.thing);
        auto state = stateHandle(watcher.thing);
        if (now == watcher.shown && state == watcher.state) continue;
        watcher.shown = now;
        watcher.state = std::move(state);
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
