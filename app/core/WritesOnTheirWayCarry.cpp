// The carry: the unsettled things as a quit keeps them and a launch hands them back. Guarantees:
// every thing of the session still unsettled is listed with her last change, what her lost tries
// asked and the end of its window on the app's date, which outlives the run; a thing handed back
// is checked once that window ends, as a thing of this run would be, a change of this run being
// newer than the carried one.
#include "app/core/WritesOnTheirWay.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "app/core/AppEnvironment.h"
#include "app/core/WritesOnTheirWayDetail.h"

namespace kestrova {

namespace {

// The kind of write that makes a kept change, for what she is told of it.
WriteKind kindOf(KeptRecord::Kind kind) {
    switch (kind) {
        case KeptRecord::Kind::jobAdAction: return WriteKind::jobAction;
        case KeptRecord::Kind::languages:
        case KeptRecord::Kind::searchCriteria: return WriteKind::listSave;
        case KeptRecord::Kind::jobAlert: return WriteKind::jobAlert;
        case KeptRecord::Kind::shortlistAnswer: return WriteKind::shortlistAnswer;
        case KeptRecord::Kind::application: return WriteKind::application;
        case KeptRecord::Kind::experience:
        case KeptRecord::Kind::goal:
        case KeptRecord::Kind::optin:
        case KeptRecord::Kind::profileFields:
        case KeptRecord::Kind::resume: break;
    }
    return WriteKind::profile;
}

}  // namespace

using namespace writes_detail;

std::vector<WritesOnTheirWay::UnsettledThing> WritesOnTheirWay::unsettledThings(const SessionIdentity& session) const {
    std::vector<UnsettledThing> things;
    const auto& env = AppEnvironment::current();
    if (!env.scheduler.isSet() || !env.date.isSet()) return things;
    // The window's end moves from the scheduler's clock to the date's, which outlives the run.
    const double dateNow = env.date().timeIntervalSinceReferenceDate;
    const double clockNow = env.scheduler->now();
    for (const auto& [thing, unsettled] : unsettled_) {
        if (unsettled.session != session) continue;
        const auto found = lasts_.find(thing);
        const Last* last = found != lasts_.end() && found->second.session == session ? &found->second : nullptr;
        UnsettledThing kept{.thing = thing,
                            .windowEndsAt = dateNow + std::max(0.0, unsettled.lateUntil - clockNow),
                            .last = last ? last->change.kept : std::nullopt,
                            .hadLast = last != nullptr,
                            .asked = {},
                            .everyTryReadable = true};
        for (const auto* lost : triesBefore(unsettled, last)) {
            if (lost->kept) {
                kept.asked.push_back(*lost->kept);
            } else {
                kept.everyTryReadable = false;
            }
        }
        things.push_back(std::move(kept));
    }
    return things;
}

void WritesOnTheirWay::carryUnsettled(const UnsettledThing& kept, SessionIdentity session, std::optional<LastChange> last,
                                      std::vector<ReadBack> asked) {
    if (kept.thing.empty()) return;
    const auto& env = AppEnvironment::current();
    if (!env.scheduler.isSet() || !env.date.isSet()) return;
    const double left = kept.windowEndsAt - env.date().timeIntervalSinceReferenceDate;
    auto& unsettled = unsettledOf(kept.thing, session);
    // A change of this run is newer than the last run's.
    if (last) {
        const auto found = lasts_.find(kept.thing);
        if (found == lasts_.end() || found->second.session != session) {
            lasts_.insert_or_assign(kept.thing, Last{.session = session, .change = std::move(*last), .write = 0,
                                                     .generation = ++lastGeneration_, .answered = true,
                                                     .kind = kept.last ? kindOf(kept.last->kind) : WriteKind::change});
        }
    }
    // The asks as the last run kept them, each with its read as the owner rebuilt it (in order).
    const auto count = std::max(asked.size(), kept.asked.size());
    for (std::size_t at = 0; at < count; ++at) {
        unsettled.tries.push_back(LostTry{.write = 0,
                                          .asked = at < asked.size() ? std::move(asked[at]) : nullptr,
                                          .kept = at < kept.asked.size() ? std::optional(kept.asked[at]) : std::nullopt});
    }
    // One that could not say what it asked still counts as held.
    if (!kept.everyTryReadable) unsettled.tries.push_back(LostTry{});
    extendWindow(kept.thing, unsettled, env.scheduler->now() + std::max(0.0, left));
}

}  // namespace kestrova
