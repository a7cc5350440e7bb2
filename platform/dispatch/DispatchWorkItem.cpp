/*
 * Pairs a block with an atomic flag that perform() reads once, just before the call, so a cancel()
 * from another thread counts only up to then; an empty block is skipped.
 */
#include "platform/dispatch/DispatchWorkItem.h"

namespace dispatch {

DispatchWorkItem::DispatchWorkItem(std::function<void()> block) : block_(std::move(block)) {}

std::shared_ptr<DispatchWorkItem> DispatchWorkItem::make(std::function<void()> block) {
    return std::make_shared<DispatchWorkItem>(std::move(block));
}

void DispatchWorkItem::perform() {
    if (!cancelled_.load() && block_) block_();
}

void DispatchWorkItem::cancel() { cancelled_.store(true); }

bool DispatchWorkItem::isCancelled() const { return cancelled_.load(); }

}  // namespace dispatch
