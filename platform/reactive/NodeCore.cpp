/*
 * Keeps the untyped lifetime state of operator nodes and of sinks: a done flag, the receiving end
 * and the upstream subscriptions. Whichever of cancellation or completion sets done_ first under
 * the mutex takes the pointers out, and later calls find nothing to do. Upstreams are cancelled
 * after the lock is released, since that may call back into the same object.
 */
#include <utility>

#include "platform/reactive/detail/Nodes.h"

namespace reactive::detail {

NodeCore::NodeCore(std::shared_ptr<void> downstream) : downstream_(std::move(downstream)) {}

NodeCore::~NodeCore() = default;

void NodeCore::cancel() {
    std::vector<std::pair<int, SubscriptionPtr>> ups;
    std::shared_ptr<void> dropped;
    {
        std::lock_guard lock(mutex_);
        if (done_) return;
        done_ = true;
        ups.swap(upstreams_);
        // Moved out rather than reset here, so the downstream's destructor runs after the lock is
        // released.
        dropped = std::move(downstream_);
    }
    didCancel();
    for (auto& [id, up] : ups) up->cancel();
}

void NodeCore::attachUpstream(SubscriptionPtr subscription, int id) {
    {
        std::lock_guard lock(mutex_);
        if (!done_) {
            upstreams_.emplace_back(id, subscription);
            return;
        }
    }
    // The node ended before its upstream arrived, so the subscription is cancelled at once instead
    // of being stored where nobody would cancel it.
    subscription->cancel();
}

void NodeCore::detachUpstream(int id, bool cancelIt) {
    SubscriptionPtr up;
    {
        std::lock_guard lock(mutex_);
        for (auto it = upstreams_.begin(); it != upstreams_.end(); ++it) {
            if (it->first == id) {
                up = std::move(it->second);
                upstreams_.erase(it);
                break;
            }
        }
    }
    if (up && cancelIt) up->cancel();
}

bool NodeCore::isDone() const {
    std::lock_guard lock(mutex_);
    return done_;
}

void NodeCore::serially(std::function<void()> work) { gate_.run(std::move(work)); }

std::shared_ptr<void> NodeCore::liveDownstream() const {
    std::lock_guard lock(mutex_);
    if (done_) return nullptr;
    return downstream_;
}

// Gives the downstream to the first caller and null to later ones, so a completion can be passed
// on at most once.
std::shared_ptr<void> NodeCore::end() {
    std::vector<std::pair<int, SubscriptionPtr>> ups;
    std::shared_ptr<void> d;
    {
        std::lock_guard lock(mutex_);
        if (done_) return nullptr;
        done_ = true;
        ups.swap(upstreams_);
        d = std::move(downstream_);
    }
    for (auto& [id, up] : ups) up->cancel();
    didFinish();
    return d;
}

SinkCore::SinkCore(std::shared_ptr<void> handlers) : handlers_(std::move(handlers)) {}

SinkCore::~SinkCore() = default;

void SinkCore::keepUpstream(SubscriptionPtr subscription) {
    {
        std::lock_guard lock(mutex_);
        if (!done_) {
            upstream_ = std::move(subscription);
            return;
        }
    }
    subscription->cancel();
}

std::shared_ptr<void> SinkCore::liveHandlers() {
    std::lock_guard lock(mutex_);
    if (done_) return nullptr;
    return handlers_;
}

// Hands handlers and upstream to the caller, so neither is destroyed under this lock; a second
// call gets an empty Ended.
SinkCore::Ended SinkCore::endForCompletion() {
    std::lock_guard lock(mutex_);
    if (done_) return {};
    done_ = true;
    return {std::move(handlers_), std::move(upstream_)};
}

void SinkCore::cancel() {
    std::shared_ptr<void> h;
    SubscriptionPtr up;
    {
        std::lock_guard lock(mutex_);
        if (done_) return;
        done_ = true;
        h = std::move(handlers_);
        up = std::move(upstream_);
    }
    if (up) up->cancel();
}

}  // namespace reactive::detail
