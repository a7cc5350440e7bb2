#pragma once
// The end of a write whose screen waits for where it ended. The write is entered with its read
// (WritesOnTheirWay::made with a ReadBack); when no try of it was answered, the registry reads the
// server back, and the screen hears the end only once that read settled it: as done when the
// server holds the write (nothing is told: it was made), else with its outcome still unknown (the
// registry tells her, saying whether a read answered). So a screen never gives her the controls
// back for a change the server holds.
//
//     const auto entry = writes.made(kind, currentSession(), telling, nullptr, held);
//     auto end = endedByItsRead(entry, [](KeptEnd end) { ... });
//     keepUntilDone(request, onValue, std::move(end.onEnd), std::move(end.as).on(thing)...);
#include <functional>
#include <memory>
#include <utility>

#include "app/core/KeptRequest.h"
#include "app/core/WritesOnTheirWay.h"

namespace kestrova {

struct EndedByItsRead {
    std::function<void(KeptEnd)> onEnd;
    // The write as it leaves: its entry stays open while its read settles it.
    KeptAs as;
};

// An owner whose end does more at once (its screens, its counts) hands only a lost end to `onEnd`
// (failed, its outcome unknown): the callback then hears that end's settle alone, `KeptEnd{}` when
// the read showed the write done, else the lost end as it was.
//
// `readNow`, when it gives one, is the read of this end in place of the entry's (a read made
// already on the way, whose answer is passed on).
inline EndedByItsRead endedByItsRead(WritesOnTheirWay::Id entry, std::function<void(KeptEnd)> onEnd,
                                     std::function<WritesOnTheirWay::ReadBack()> readNow = {}) {
    auto lost = std::make_shared<bool>(false);
    auto ended = [entry, lost, onEnd = std::move(onEnd), readNow = std::move(readNow)](KeptEnd end) {
        if (!end.failed || !end.outcomeUnknown) {
            if (onEnd) onEnd(end);
            return;
        }
        *lost = true;
        if (auto read = readNow ? readNow() : nullptr) WritesOnTheirWay::shared().readBackWith(entry, std::move(read));
        // Heard only while the session is still the write's: under another's, no screen of hers is up.
        WritesOnTheirWay::shared().unknownOutcome(entry, [onEnd, end](bool done) {
            if (onEnd) onEnd(done ? KeptEnd{} : end);
        });
    };
    return {std::move(ended), KeptAs::enteredUntilKnown(entry, [lost] { return *lost; })};
}

}  // namespace kestrova
