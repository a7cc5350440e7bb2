#pragma once
// A process-wide lazy value built once, on first use, from any thread. If the factory throws,
// nothing is stored and the next use tries again.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

namespace dispatch {

template <class T>
class Lazy {
public:
    explicit Lazy(std::function<T()> factory) : factory_(std::move(factory)) {}
    Lazy(const Lazy&) = delete;
    Lazy& operator=(const Lazy&) = delete;

    T& get() {
        if (!ready_.load(std::memory_order_acquire)) {
            std::lock_guard lock(mutex_);
            if (!ready_.load(std::memory_order_relaxed)) {
                value_ = std::make_unique<T>(factory_());
                ready_.store(true, std::memory_order_release);
            }
        }
        return *value_;
    }
    T& operator*() { return get(); }
    T* operator->() { return &get(); }
    bool isInitialized() const { return ready_.load(std::memory_order_acquire); }

private:
    std::function<T()> factory_;
    std::mutex mutex_;
    std::atomic<bool> ready_{false};
    std::unique_ptr<T> value_;
};

// Runs `body` once per flag, whichever thread gets there first; others wait until it is done.
// A throwing body leaves the flag unset.
class OnceFlag {
public:
    template <class F>
    void callOnce(F&& body) {
        if (done_.load(std::memory_order_acquire)) return;
        std::lock_guard lock(mutex_);
        if (done_.load(std::memory_order_relaxed)) return;
        std::forward<F>(body)();
        done_.store(true, std::memory_order_release);
    }
    bool isDone() const { return done_.load(std::memory_order_acquire); }

private:
    std::mutex mutex_;
    std::atomic<bool> done_{false};
};

}  // namespace dispatch
