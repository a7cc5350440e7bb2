// Labelled serial and concurrent queues on real threads. A serial queue owns one thread; a
// concurrent queue grows a thread whenever work is waiting and no thread is idle (up to a cap),
// so work that waits on other work of the same queue cannot starve it.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <exception>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/dispatch/QueueCore.h"

namespace dispatch::detail {
namespace {

constexpr std::size_t maxConcurrentThreads = 64;

struct Delayed {
    TimeInterval deadline;
    std::uint64_t sequence;
    std::function<void()> work;
};

bool delayedLaterThan(const Delayed& a, const Delayed& b) {
    return a.deadline != b.deadline ? a.deadline > b.deadline : a.sequence > b.sequence;
}

std::chrono::steady_clock::time_point toSteady(TimeInterval seconds) {
    const auto base = std::chrono::steady_clock::now();
    const auto delta = seconds - steadySeconds();
    return base + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                      std::chrono::duration<double>(std::max(0.0, std::min(delta, 1e9))));
}

struct QueueState {
    QueueState(std::string l, bool c) : label(std::move(l)), concurrent(c) {}

    const std::string label;
    const bool concurrent;
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> ready;
    std::vector<Delayed> delayed;  // heap, earliest on top
    std::uint64_t nextSequence = 0;
    std::size_t idle = 0;
    bool stopping = false;
    // Serial queues: work is running, on the queue's thread or lent a caller's (runIfIdle).
    bool busy = false;

    // Mutex held. Moves delayed work that has come due to the ready list, in deadline order.
    void promoteDue() {
        const auto now = steadySeconds();
        while (!delayed.empty() && delayed.front().deadline <= now) {
            std::pop_heap(delayed.begin(), delayed.end(), delayedLaterThan);
            ready.push_back(std::move(delayed.back().work));
            offMainWorkBegan();
            delayed.pop_back();
        }
    }

    void runWork(const std::function<void()>& work) {
        CurrentQueueFrame frame(this);
        try {
            work();
        } catch (const std::exception& error) {
            std::fprintf(stderr, "Uncaught exception in work on queue \"%s\": %s\n", label.c_str(), error.what());
            std::abort();
        } catch (...) {
            std::fprintf(stderr, "Uncaught exception in work on queue \"%s\"\n", label.c_str());
            std::abort();
        }
    }

    void workerLoop() {
        std::unique_lock lock(mutex);
        for (;;) {
            promoteDue();
            if (!ready.empty() && !busy) {
                auto work = std::move(ready.front());
                ready.pop_front();
                busy = !concurrent;
                lock.unlock();
                runWork(work);
                work = nullptr;  // captured state is released outside the lock
                // After the work: what it posted to the main queue is there before the count drops.
                offMainWorkEnded();
                lock.lock();
                busy = false;
                continue;
            }
            if (stopping && ready.empty()) return;
            ++idle;
            if (delayed.empty()) {
                wake.wait(lock);
            } else {
                wake.wait_until(lock, toSteady(delayed.front().deadline));
            }
            --idle;
        }
    }
};

class ThreadQueue final : public QueueCore {
public:
    ThreadQueue(std::string label, bool concurrent)
        : state_(std::make_shared<QueueState>(std::move(label), concurrent)) {}

    // Due work drains; delayed work not yet due is dropped; threads are joined (or detached
    // when the last handle goes away on one of this queue's own threads).
    ~ThreadQueue() override {
        std::vector<Delayed> dropped;
        std::vector<std::thread> threads;
        {
            std::lock_guard lock(state_->mutex);
            state_->stopping = true;
            dropped.swap(state_->delayed);
            threads.swap(threads_);
        }
        state_->wake.notify_all();
        dropped.clear();
        for (auto& thread : threads) {
            if (thread.get_id() == std::this_thread::get_id()) {
                thread.detach();
            } else {
                thread.join();
            }
        }
    }

    const std::string& label() const override { return state_->label; }
    bool isMain() const override { return false; }
    bool isConcurrent() const override { return state_->concurrent; }
    bool isCurrent() const override { return CurrentQueueFrame::contains(state_.get()); }
    TimeInterval now() const override { return steadySeconds(); }

    void enqueueAt(TimeInterval deadline, std::function<void()> work) override {
        std::unique_lock lock(state_->mutex);
        if (deadline <= steadySeconds()) {
            state_->ready.push_back(std::move(work));
            offMainWorkBegan();
            if (state_->idle < state_->ready.size() && canGrow()) {
                spawn();
            } else {
                lock.unlock();
                state_->wake.notify_one();
            }
        } else {
            state_->delayed.push_back({deadline, state_->nextSequence++, std::move(work)});
            std::push_heap(state_->delayed.begin(), state_->delayed.end(), delayedLaterThan);
            if (threads_.empty()) {
                spawn();
            } else {
                lock.unlock();
                state_->wake.notify_all();  // sleepers recompute their deadline
            }
        }
    }

    void sync(const std::function<void()>& work) override {
        if (state_->concurrent) {
            CurrentQueueFrame frame(state_.get());
            work();
            return;
        }
        if (isCurrent()) syncOnCurrentQueue(state_->label);
        std::promise<void> done;
        auto finished = done.get_future();
        enqueueAt(0, [&work, &done] {
            try {
                work();
                done.set_value();
            } catch (...) {
                done.set_exception(std::current_exception());
            }
        });
        finished.get();
    }

    bool runIfIdle(const std::function<void()>& work) override {
        {
            std::lock_guard lock(state_->mutex);
            if (state_->concurrent || state_->stopping || state_->busy) return false;
            state_->promoteDue();
            if (!state_->ready.empty()) return false;
            state_->busy = true;
        }
        state_->runWork(work);
        bool more = false;
        {
            std::lock_guard lock(state_->mutex);
            state_->busy = false;
            more = !state_->ready.empty();
        }
        // Work queued meanwhile was left for the queue's thread, which waits for busy to clear.
        if (more) state_->wake.notify_one();
        return true;
    }

private:
    bool canGrow() const { return threads_.size() < (state_->concurrent ? maxConcurrentThreads : 1); }

    void spawn() {  // mutex held
        threads_.emplace_back([state = state_] { state->workerLoop(); });
    }

    std::shared_ptr<QueueState> state_;
    std::vector<std::thread> threads_;  // guarded by state_->mutex
};

}  // namespace

std::shared_ptr<QueueCore> makeThreadQueue(std::string label, bool concurrent) {
    return std::make_shared<ThreadQueue>(std::move(label), concurrent);
}

}  // namespace dispatch::detail
