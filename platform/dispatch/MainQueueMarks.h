#pragma once
// Which of the main queue's waiting work came after a given moment: a terminal waits for what a
// command started before it prints the command's screen. Apart from MainQueue.h, which nearly
// every file includes.
#include <cstddef>
#include <cstdint>
#include <optional>

namespace dispatch {

// A mark in the order work is enqueued on the main queue, to ask about what is enqueued after it.
std::uint64_t mainQueueEnqueueMark();
// Of the waiting items enqueued since `mark`, seconds until the last one due within `horizon`
// seconds is due (0 when all are due already); nothing when none is.
std::optional<double> mainQueueLastDueWithin(std::uint64_t mark, double horizon);

// Work under way off the main queue that may still post to it: items ready or running on the
// other queues, and what a layer declares while it waits off any queue (a request on its way).
// A script's clock, which only the script moves, may run to the next timer when none is under way
// and the main queue has nothing due: then only a timer can change the screen.
class OffMainWork {
public:
    OffMainWork();
    ~OffMainWork();
    OffMainWork(const OffMainWork&) = delete;
    OffMainWork& operator=(const OffMainWork&) = delete;
};
std::size_t offMainWorkUnderWay();

}  // namespace dispatch
