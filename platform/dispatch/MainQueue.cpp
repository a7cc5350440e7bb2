// The main queue: one heap of work ordered by (deadline, arrival), pumped by whichever thread
// runs the main loop or a test's runUntilIdle/advance/runUntil.
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/MainQueueMarks.h"
#include "platform/dispatch/MainThreadCheck.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/dispatch/QueueCore.h"

namespace dispatch {
namespace {

std::atomic<std::thread::id> mainThreadId{};
// A count rather than a flag, because an item may pump the queue again: when the inner item ends
// the depth drops from 2 to 1 and the thread still counts as main.
thread_local int pumpingDepth = 0;

// The process's initial thread runs static initialisation: it is main until a program says otherwise.
const bool initialThreadRegistered = [] {
    mainThreadId.store(std::this_thread::get_id());
    return true;
}();

// Marks the thread only while an item runs; the destructor restores the depth even when the item
// throws.
struct PumpScope {
    PumpScope() { ++pumpingDepth; }
    ~PumpScope() { --pumpingDepth; }
    PumpScope(const PumpScope&) = delete;
    PumpScope& operator=(const PumpScope&) = delete;
};

// Main-queue work is serial: only one thread may pump at a time (nested pumping on that thread
// is fine). A second thread gets an error rather than silently running main work in parallel.
class PumpOwner {
public:
    // Refers to the core's own fields and locks the mutex only to update them, not for the whole
    // pump. When this throws, the depth is unchanged and no destructor runs, so the pumping thread
    // keeps its ownership.
    explicit PumpOwner(std::mutex& mutex, std::thread::id& owner, int& depth)
        : mutex_(mutex), owner_(owner), depth_(depth) {
        std::lock_guard lock(mutex_);
        const auto self = std::this_thread::get_id();
        if (depth_ > 0 && owner_ != self) {
            throw std::logic_error("the main queue is already being pumped by another thread");
        }
        owner_ = self;
        ++depth_;
    }
    ~PumpOwner() {
        std::lock_guard lock(mutex_);
        // advance() holds depth 1 while its runUntilIdle() goes to 2 and back; the owner is
        // cleared only when the outermost pump leaves.
        if (--depth_ == 0) owner_ = std::thread::id();
    }
    PumpOwner(const PumpOwner&) = delete;
    PumpOwner& operator=(const PumpOwner&) = delete;

private:
    std::mutex& mutex_;
    std::thread::id& owner_;
    int& depth_;
};

struct Item {
    TimeInterval deadline;
    std::uint64_t sequence;
    std::function<void()> work;
};

// The standard heap functions keep the greatest element in front, so ordering by "later" puts the
// earliest there. Among (deadline 2, sequence 5), (1, 7) and (1, 6), the front is (1, 6): equal
// deadlines run in arrival order.
bool laterThan(const Item& a, const Item& b) {
    return a.deadline != b.deadline ? a.deadline > b.deadline : a.sequence > b.sequence;
}

// One mutex guards the heap, the clock, the stop flag and the pump ownership. Work items and
// predicates are called with it released, so they can enqueue, read the clock or pump again.
// Methods ending in Locked expect the caller to hold it.
class MainCore final : public detail::QueueCore {
public:
    ~MainCore() override {
        // Declared outside the locked block so that the closures are destroyed after the mutex is
        // released; their captures may call back into the queue as they go.
        std::vector<Item> dropped;
        {
            std::lock_guard lock(mutex_);
            dropped.swap(items_);
        }
    }

    const std::string& label() const override { return label_; }
    bool isMain() const override { return true; }
    bool isConcurrent() const override { return false; }
    bool isCurrent() const override { return isMainThread(); }

    TimeInterval now() const override {
        std::lock_guard lock(mutex_);
        return nowLocked();
    }

    void enqueueAt(TimeInterval deadline, std::function<void()> work) override {
        {
            std::lock_guard lock(mutex_);
            // A deadline already in the past is accepted and makes the item due at once, ahead of
            // waiting items with later deadlines.
            items_.push_back({deadline, nextSequence_++, std::move(work)});
            std::push_heap(items_.begin(), items_.end(), laterThan);
        }
        wake_.notify_all();
    }

    void sync(const std::function<void()>& work) override {
        // Waiting here on the main thread would block the thread that has to run the item, so that
        // case is turned away before anything is enqueued.
        if (isMainThread()) detail::syncOnCurrentQueue(label_);
        std::promise<void> done;
        auto finished = done.get_future();
        // The references stay valid because this frame waits in get() for the result. An exception
        // from the work travels through the promise to the caller of sync() instead of leaving the
        // pump.
        enqueueAt(now(), [&work, &done] {
            try {
                work();
                done.set_value();
            } catch (...) {
                done.set_exception(std::current_exception());
            }
        });
        finished.get();
    }

    void setVirtual(bool useVirtual) {
        std::lock_guard lock(mutex_);
        if (virtual_ == useVirtual) return;
        // The clock goes on from where it was: what is due keeps its remaining delay, and a moment
        // taken before the switch (a try's departure, the end of a window) still compares with now.
        const auto before = nowLocked();
        virtual_ = useVirtual;
        if (useVirtual) {
            virtualNow_ = before;
        } else {
            // Leaving virtual time 12 when the steady clock reads 500 stores -488, so now() still
            // gives 12, and 15 three seconds later. Switching back then freezes the virtual clock
            // at 15.
            realOffset_ = before - detail::steadySeconds();
        }
    }

    bool isVirtual() const {
        std::lock_guard lock(mutex_);
        return virtual_;
    }

    // Runs one due item; false when nothing is due.
    bool runOne() {
        std::function<void()> work;
        {
            std::lock_guard lock(mutex_);
            if (!dueLocked()) return false;
            // pop_heap moves the earliest item to the back of the vector. It is removed before it
            // runs, so an item that throws is not run again.
            std::pop_heap(items_.begin(), items_.end(), laterThan);
            work = std::move(items_.back().work);
            items_.pop_back();
        }
        PumpScope scope;
        work();
        return true;
    }

    // Due items are taken one at a time, so work posted by an item joins the same pass. In virtual
    // time the clock stands still here, so an item that keeps reposting itself without delay keeps
    // this loop going.
    std::size_t runUntilIdle() {
        PumpOwner owner(mutex_, pumpOwner_, pumpDepth_);
        std::size_t count = 0;
        while (runOne()) ++count;
        return count;
    }

    std::size_t advance(TimeInterval seconds) {
        // Held across the whole call so that no other thread can start pumping between the inner
        // runUntilIdle() passes.
        PumpOwner owner(mutex_, pumpOwner_, pumpDepth_);
        std::size_t count = runUntilIdle();
        TimeInterval target;
        {
            std::lock_guard lock(mutex_);
            if (!virtual_) throw std::logic_error("MainQueue::advance needs the virtual clock");
            target = virtualNow_ + std::max(0.0, seconds);
        }
        for (;;) {
            {
                std::lock_guard lock(mutex_);
                if (items_.empty() || items_.front().deadline > target) {
                    // From 10, advance(5) with items at 12 and 20 sets the clock to 12, runs the
                    // first, then ends at 15 and leaves the second waiting. The max matters when
                    // an item calls advance() itself and has already moved the clock past this
                    // target.
                    virtualNow_ = std::max(virtualNow_, target);
                    break;
                }
                virtualNow_ = std::max(virtualNow_, items_.front().deadline);
            }
            count += runUntilIdle();
        }
        return count + runUntilIdle();
    }

    bool runUntil(const std::function<bool()>& predicate, double timeoutSeconds) {
        // Measured on the steady clock whichever clock the queue uses. The clamp turns negative
        // timeouts into zero and keeps huge ones within range of the integer duration.
        const auto deadline = std::chrono::steady_clock::now() +
                              std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                  std::chrono::duration<double>(std::clamp(timeoutSeconds, 0.0, 1e7)));
        PumpOwner owner(mutex_, pumpOwner_, pumpDepth_);
        for (;;) {
            runUntilIdle();
            if (predicate()) return true;
            std::unique_lock lock(mutex_);
            // Catches work posted since runUntilIdle() returned. The lock is then held until the
            // wait begins, so a later post cannot slip its notification in between.
            if (dueLocked()) continue;
            const auto now = std::chrono::steady_clock::now();
            if (now >= deadline) break;
            // The predicate may turn on work of other threads that posts nothing here (a log line,
            // a server's request log): look again every few milliseconds, not only when woken.
            wake_.wait_until(lock, std::min({deadline, nextDueLocked(), now + std::chrono::milliseconds(5)}));
        }
        // One last pass, so that work arriving right at the timeout can still satisfy the
        // predicate.
        runUntilIdle();
        return predicate();
    }

    void run() {
        MainQueue::declareMainThread();
        PumpOwner owner(mutex_, pumpOwner_, pumpDepth_);
        for (;;) {
            {
                std::unique_lock lock(mutex_);
                // Looked at before each item and cleared when honoured, so run() can be called
                // again. A stop() made before run() makes it return without running anything.
                if (stopRequested_) {
                    stopRequested_ = false;
                    return;
                }
                if (!dueLocked()) {
                    // A wake-up proves nothing by itself: it may be new work, a stop, the time
                    // limit or spurious, so the loop checks everything again.
                    wake_.wait_until(lock, nextDueLocked());
                    continue;
                }
            }
            runOne();
        }
    }

    void stop() {
        {
            std::lock_guard lock(mutex_);
            // Set under the mutex so that run() cannot check the flag, miss this change and then
            // sleep through the notification.
            stopRequested_ = true;
        }
        wake_.notify_all();
    }

    std::size_t pendingCount() const {
        std::lock_guard lock(mutex_);
        return items_.size();
    }

    std::optional<TimeInterval> nextItemDueIn() const {
        std::lock_guard lock(mutex_);
        if (items_.empty()) return std::nullopt;
        return std::max(0.0, items_.front().deadline - nowLocked());
    }

    std::uint64_t enqueueMark() const {
        std::lock_guard lock(mutex_);
        // This is the number the next item will receive, which is why lastDueWithin() compares
        // with >=.
        return nextSequence_;
    }

    std::optional<TimeInterval> lastDueWithin(std::uint64_t mark, TimeInterval horizon) const {
        std::lock_guard lock(mutex_);
        std::optional<TimeInterval> last;
        const auto now = nowLocked();
        // Scans every item because a heap only tells which is earliest. With mark 7 and horizon 1,
        // items (sequence 6, due in 0.9), (8, 0.2), (9, 0.5) and (10, 3) give 0.5.
        for (const auto& item : items_) {
            const auto dueIn = std::max(0.0, item.deadline - now);
            if (item.sequence >= mark && dueIn <= horizon && (!last || dueIn > *last)) last = dueIn;
        }
        return last;
    }

    // Keeps the choice of clock and the sequence counter, so marks taken earlier still compare
    // correctly with new items. The dropped closures are destroyed after the mutex is released.
    void reset() {
        std::vector<Item> dropped;
        {
            std::lock_guard lock(mutex_);
            dropped.swap(items_);
            virtualNow_ = 0;
            realOffset_ = 0;
            stopRequested_ = false;
        }
    }

private:
    TimeInterval nowLocked() const { return virtual_ ? virtualNow_ : detail::steadySeconds() + realOffset_; }
    bool dueLocked() const { return !items_.empty() && items_.front().deadline <= nowLocked(); }

    // When the earliest item comes due in real time; far away in virtual time or when empty.
    std::chrono::steady_clock::time_point nextDueLocked() const {
        const auto now = std::chrono::steady_clock::now();
        if (virtual_ || items_.empty()) return now + std::chrono::hours(24);
        // Limited to a day; an item 90000 seconds away gives a wait of 86400, after which the
        // waiting loop simply computes the rest.
        const auto delta = std::clamp(items_.front().deadline - nowLocked(), 0.0, 86400.0);
        return now + std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(delta));
    }

    const std::string label_ = "main";
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<Item> items_;  // heap, earliest on top
    std::uint64_t nextSequence_ = 0;
    bool virtual_ = true;
    TimeInterval virtualNow_ = 0;
    // What the real clock adds to the steady one, so that now() goes on across a switch.
    TimeInterval realOffset_ = 0;
    bool stopRequested_ = false;
    // Meaningful only while pumpDepth_ is above zero.
    std::thread::id pumpOwner_;
    int pumpDepth_ = 0;
};

MainCore& core() {
    // The downcast holds because mainQueueCore() creates a MainCore.
    static const auto instance = std::static_pointer_cast<MainCore>(detail::mainQueueCore());
    return *instance;
}

}  // namespace

namespace detail {
std::shared_ptr<QueueCore> mainQueueCore() {
    static const std::shared_ptr<QueueCore> instance = std::make_shared<MainCore>();
    return instance;
}
}  // namespace detail

bool isMainThread() {
    (void)initialThreadRegistered;
    // The depth test lets a thread that pumps the queue without being declared main run main-queue
    // work as main.
    return pumpingDepth > 0 || mainThreadId.load() == std::this_thread::get_id();
}

void detail::stopOffMainThread(const char* what) {
    std::fprintf(stderr, "kestrova: %s ran off the main thread; it belongs to the main queue (move the call there "
                 "with DispatchQueue::main().async or receiveOn(mainScheduler()))\n", what);
    // abort() does not promise to flush streams, so the message is pushed out first.
    std::fflush(stderr);
    std::abort();
}

void MainQueue::declareMainThread() { mainThreadId.store(std::this_thread::get_id()); }
void MainQueue::useVirtualClock() { core().setVirtual(true); }
void MainQueue::useRealClock() { core().setVirtual(false); }
bool MainQueue::isVirtualClock() { return core().isVirtual(); }
TimeInterval MainQueue::now() { return core().now(); }
std::size_t MainQueue::runUntilIdle() { return core().runUntilIdle(); }
std::size_t MainQueue::advance(TimeInterval seconds) { return core().advance(seconds); }
bool MainQueue::runUntil(const std::function<bool()>& predicate, double realTimeoutSeconds) {
    return core().runUntil(predicate, realTimeoutSeconds);
}
void MainQueue::run() { core().run(); }
void MainQueue::stop() { core().stop(); }
std::size_t MainQueue::pendingCount() { return core().pendingCount(); }
std::optional<TimeInterval> MainQueue::nextItemDueIn() { return core().nextItemDueIn(); }
std::uint64_t mainQueueEnqueueMark() { return core().enqueueMark(); }
std::optional<TimeInterval> mainQueueLastDueWithin(std::uint64_t mark, TimeInterval horizon) {
    return core().lastDueWithin(mark, horizon);
}
void MainQueue::reset() { core().reset(); }

namespace {
// Unsigned, so each end must follow its own begin or the count would wrap; OffMainWork pairs them
// by scope.
std::atomic<std::size_t> offMainWork{0};
}
void detail::offMainWorkBegan() { offMainWork.fetch_add(1); }
void detail::offMainWorkEnded() { offMainWork.fetch_sub(1); }
OffMainWork::OffMainWork() { detail::offMainWorkBegan(); }
OffMainWork::~OffMainWork() { detail::offMainWorkEnded(); }
std::size_t offMainWorkUnderWay() { return offMainWork.load(); }

}  // namespace dispatch
