#pragma once
// A cancellable unit of work (the usual way to debounce on a queue: cancel the previous item,
// post a new one after a delay). Cancelling stops it from starting; it cannot stop a running one.
#include <atomic>
#include <functional>
#include <memory>

namespace dispatch {

class DispatchWorkItem {
public:
    explicit DispatchWorkItem(std::function<void()> block);
    static std::shared_ptr<DispatchWorkItem> make(std::function<void()> block);

    // Runs the block unless cancelled.
    void perform();
    void cancel();
    bool isCancelled() const;

private:
    std::function<void()> block_;
    std::atomic<bool> cancelled_{false};
};

}  // namespace dispatch
