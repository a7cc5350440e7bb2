#pragma once
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace reactive::detail {

// Runs pieces of work one at a time without holding a lock while they run. A thread that
// finds the gate busy with another thread leaves its work in the queue and returns; the busy
// thread runs it next. Work submitted from inside running work on the same thread runs at
// once (nested), as a synchronous call would. So a downstream never sees overlapping calls,
// and a callback that sends again, or waits on a thread that sends, cannot deadlock.
class SerialGate {
public:
    void run(std::function<void()> work);

private:
    std::mutex mutex_;
    std::deque<std::function<void()>> queue_;
    bool running_ = false;
    std::thread::id runner_;
};

}  // namespace reactive::detail
