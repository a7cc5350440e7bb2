// The carry: the unsettled things as a quit keeps them and a launch hands them back. Guarantees:
// every thing of the session still unsettled is listed with her last change, whether it was
// answered, what her lost tries asked, the rounds it was made again in and the end of its window on
// the app's date, which outlives the run; a thing whose last change is being made again stays
// listed while that write is here; a thing handed back is checked once that window ends, as a
// thing of this run would be, read first when its last change had no answer, its rounds going on
// from where they were, a change of this run being newer than the carried one.
#include "app/core/WritesOnTheirWay.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "app/core/AppEnvironment.h"
#include "app/core/WritesOnTheirWayDetail.h"

namespace kestrova {

using namespace writes_detail;

std::vector<WritesOnTheirWay::UnsettledThing> WritesOnTheirWay::unsettledThings(const SessionIdentity& session) const {
    std::vector<UnsettledThing> things;
    const auto& env = AppEnvironment::current();
    if (!env.scheduler.isSet() || !env.date.isSet()) return things;
    // The window's end moves from the scheduler's clock to the date's, which outlives the run.
    const double dateNow = env.date().timeIntervalSinceReferenceDate;
    const double clockNow = env.scheduler->now();
    const auto lastOfSession = [&](const std::string& thing) -> const Last* {
        const auto found = lasts_.find(thing);
        return found != lasts_.end() && found->second.session == session ? &found->second : nullptr;
    };
    const auto roundsOf = [&](const std::string& thing) {
        const auto found = rounds_.find(thing);
        return found == rounds_.end() ? 0 : found->second;
    };
    for (const auto& [thing, unsettled] : unsettled_) {
        if (unsettled.session != session) continue;
        const Last* last = lastOfSession(thing);
        UnsettledThing kept{.thing = thing,
                            .windowEndsAt = dateNow + std::max(0.0, unsettled.lateUntil - clockNow),
                            .last = last ? last->change.kept : std::nullopt,
                            .hadLast = last != nullptr,
                            .asked = {},
                            .everyTryReadable = true,
                            .lastAnswered = last && last->answered && !remadeStillOut(thing, session),
                            .rounds = roundsOf(thing)};
        for (const auto* lost : triesBefore(unsettled, last)) {
            if (lost->kept) {
                kept.asked.push_back(*lost->kept);
            } else {
                kept.everyTryReadable = false;
            }
        }
        things.push_back(std::move(kept));
    }
    // Made again and not answered yet: the window that ended is what the next launch checks, at once.
    for (const auto& [thing, remade] : remade_) {
        if (unsettled_.contains(thing) || !remadeStillOut(thing, session)) continue;
        const Last* last = lastOfSession(thing);
        things.push_back(UnsettledThing{.thing = thing,
                                        .windowEndsAt = dateNow,
                                        .last = last ? last->change.kept : std::nullopt,
                                        .hadLast = last != nullptr,
                                        .asked = remade.asked,
                                        .everyTryReadable = remade.everyTryReadable,
                                        .lastAnswered = false,
                                        .rounds = roundsOf(thing)});
    }
    return things;
}

bool WritesOnTheirWay::remadeStillOut(const std::string& thing, const SessionIdentity& session) const {
    const auto found = remade_.find(thing);
    if (found == remade_.end() || found->second.session != session) return false;
    if (found->second.making) return true;
    return std::any_of(entries_.begin(), entries_.end(), [&](const auto& entry) {
        return entry.second.thing == thing && entry.second.session.hand == session.hand;
    });
}

void WritesOnTheirWay::carryUnsettled(const UnsettledThing& kept, SessionIdentity session, std::optional<LastChange> last,
                                      std::vector<ReadBack> asked, WriteKind lastKind) {
    if (kept.thing.empty()) return;
    const auto& env = AppEnvironment::current();
    if (!env.scheduler.isSet() || !env.date.isSet()) return;
    const double left = kept.windowEndsAt - env.date().timeIntervalSinceReferenceDate;
    auto& unsettled = unsettledOf(kept.thing, session);
    // A change of this run is newer than the last run's.
    if (last) {
        const auto found = lasts_.find(kept.thing);
        if (found == lasts_.end() || found->second.session != session) {
            if (last->state) herLasts_.insert_or_assign(kept.thing, Shown{session, last->state});
            lasts_.insert_or_assign(kept.thing, Last{.session = session, .change = std::move(*last), .write = 0,
                                                     .generation = ++lastGeneration_, .answered = kept.lastAnswered,
                                                     .kind = lastKind});
        }
    }
    // The rounds go on from where the last run left them: two in all, not two a launch.
    if (kept.rounds > 0) rounds_[kept.thing] = std::max(rounds_[kept.thing], kept.rounds);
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
