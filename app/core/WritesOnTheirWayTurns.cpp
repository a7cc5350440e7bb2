// The turns: the one order of the writes on a thing. Guarantees: a write on a thing leaves only
// once every write made before it on that thing, in the same session, has ended its tries
// (answered, refused, run out, or unknown), whichever screen made it; the order is the order the
// entries were made, at her tap; another session's writes never hold hers back; what is let go is
// decided before anything is called.
#include "app/core/WritesOnTheirWay.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/core/AppEnvironment.h"
#include "app/core/SessionManager.h"
#include "app/core/WritesOnTheirWayDetail.h"
#include "monitoring/Monitoring.h"
#include "platform/logging/Labelled.h"

namespace kestrova {

namespace writes_detail {

void logNotice(const std::string& message, const std::string& thing) {
    const auto& env = AppEnvironment::current();
    if (!env.monitoring.isSet() || !env.monitoring->logger.isEnabled(logging::Level::notice)) return;
    // A thing is named by its kind and an id at most: nothing of her.
    logging::labelled(env.monitoring->logger, "WritesOnTheirWay").notice(message, {{"thing", thing}});
}

}  // namespace writes_detail

using namespace writes_detail;

bool WritesOnTheirWay::beingTried(const Entry& entry) const { return !entry.triesDone && !entry.unknown; }

bool WritesOnTheirWay::earlierBeingTried(Id id, const std::string& thing) const {
    const auto found = entries_.find(id);
    if (thing.empty() || found == entries_.end()) return false;
    // Her things are hers: another session's write never holds hers back.
    const auto& session = found->second.session;
    return std::any_of(entries_.begin(), found, [&](const auto& entry) {
        return entry.second.thing == thing && entry.second.session.hand == session.hand && beingTried(entry.second);
    });
}

void WritesOnTheirWay::enteredWithoutItsRead(const std::string& thing) {
#ifndef NDEBUG
    std::fprintf(stderr, "kestrova: a write on %s was entered without its read; give onThing or KeptAs::on the read of what it asks\n",
                 thing.c_str());
    std::fflush(stderr);
    std::abort();
#else
    const auto& env = AppEnvironment::current();
    if (!env.monitoring.isSet() || !env.monitoring->logger.isEnabled(logging::Level::error)) return;
    logging::labelled(env.monitoring->logger, "WritesOnTheirWay")
        .error("Write on a thing entered without its read: its lost answer cannot be read back", {{"thing", thing}});
#endif
}

void WritesOnTheirWay::setNote(Id id, std::string note) {
    if (const auto found = entries_.find(id); found != entries_.end()) found->second.note = std::move(note);
    tellWatchers();
}

void WritesOnTheirWay::onThing(Id id, std::string thing, ReadBack read, std::string note) {
    if (!read) enteredWithoutItsRead(thing);
    if (const auto found = entries_.find(id); found != entries_.end()) {
        if (!found->second.readBack) found->second.readBack = std::move(read);
        // A change of hers, not one made again for her: its rounds start anew.
        if (!found->second.quiet) rounds_.erase(thing);
        found->second.thing = std::move(thing);
        found->second.note = std::move(note);
    }
    tellWatchers();
}

void WritesOnTheirWay::whenItsTurn(Id id, std::function<void()> go) {
    if (!go) return;
    const auto found = entries_.find(id);
    if (found == entries_.end()) return;
    if (!earlierBeingTried(id, found->second.thing)) {
        go();
        return;
    }
    logNotice("Write waits for the one before it on the same thing", found->second.thing);
    turns_.emplace_back(id, std::move(go));
}

void WritesOnTheirWay::triesEnded(Id id) {
    if (const auto found = entries_.find(id); found != entries_.end()) found->second.triesDone = true;
    releaseTurns();
}

bool WritesOnTheirWay::madeSince(Id id) const {
    const auto found = entries_.find(id);
    if (found == entries_.end() || found->second.thing.empty()) return false;
    const auto& thing = found->second.thing;
    const auto hand = found->second.session.hand;
    return std::any_of(std::next(found), entries_.end(),
                       [&](const auto& entry) { return entry.second.thing == thing && entry.second.session.hand == hand; });
}

std::optional<std::string> WritesOnTheirWay::onItsWay(const std::string& thing) const {
    std::optional<std::string> note;
    const auto session = currentSession();
    for (const auto& [id, entry] : entries_) {
        if (entry.thing == thing && entry.session.hand == session.hand && (beingTried(entry) || entry.readingBack)) {
            note = entry.note;
        }
    }
    return note;
}

void WritesOnTheirWay::whenThingFree(const std::string& thing, std::function<void()> free) {
    if (!free) return;
    if (!onItsWay(thing)) {
        free();
        return;
    }
    freeWatchers_.emplace_back(thing, std::move(free));
}

void WritesOnTheirWay::releaseTurns() {
    // Everything is decided before anything is called: a write let go may make or end entries.
    std::vector<std::function<void()>> ready;
    std::erase_if(turns_, [&](auto& turn) {
        const auto found = entries_.find(turn.first);
        if (found == entries_.end()) return true;
        if (earlierBeingTried(turn.first, found->second.thing)) return false;
        ready.push_back(std::move(turn.second));
        return true;
    });
    std::vector<std::function<void()>> free;
    std::erase_if(freeWatchers_, [&](auto& watcher) {
        // A thing whose next write is about to leave is still on its way.
        if (onItsWay(watcher.first)) return false;
        free.push_back(std::move(watcher.second));
        return true;
    });
    for (const auto& go : ready) go();
    for (const auto& told : free) told();
    tellWatchers();
}

}  // namespace kestrova
