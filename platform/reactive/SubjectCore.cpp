/*
 * Fans values and one completion out to a subject's subscribers without knowing their types,
 * through the function table in ops_. Sends, completions and subscriptions run as work in gate_,
 * which sets their order, while mutex_ guards the fields only briefly and is not held during
 * callbacks. Once completion_ is set, later values and completions are dropped, and new
 * subscribers get that completion after whatever their replay mode grants.
 */
#include "platform/reactive/detail/SubjectCore.h"

#include <algorithm>
#include <utility>

namespace reactive::detail {

// One subscriber of a subject. It holds the core weakly and its downstream untyped; the
// downstream goes with a cancel or the completion.
class SubjectCoreBase::Inner final : public Subscription {
public:
    Inner(std::weak_ptr<SubjectCoreBase> core, std::shared_ptr<void> downstream)
        : core_(std::move(core)), downstream_(std::move(downstream)) {}

    void cancel() override {
        std::shared_ptr<void> dropped;
        {
            std::lock_guard lock(mutex_);
            dropped = std::move(downstream_);
        }
        // The inner lock is released before this call: subscribe() takes the core lock and then
        // the inner one through isLive(), so holding both here in the opposite order could
        // deadlock.
        if (auto core = core_.lock()) core->remove(this);
    }
    void deliver(const SubjectOps& ops, const void* value) {
        std::shared_ptr<void> d;
        {
            std::lock_guard lock(mutex_);
            d = downstream_;
        }
        if (d) ops.receive(d.get(), value);
    }
    // Moving the downstream out makes this the last event: a later deliver() or complete() finds
    // null and does nothing.
    void complete(const SubjectOps& ops, const void* completion) {
        std::shared_ptr<void> d;
        {
            std::lock_guard lock(mutex_);
            d = std::move(downstream_);
        }
        if (d) ops.receiveCompletion(d.get(), completion);
    }
    bool isLive() {
        std::lock_guard lock(mutex_);
        return downstream_ != nullptr;
    }

private:
    // Weak because the core's list owns its inners; a strong pointer back would keep both alive.
    std::weak_ptr<SubjectCoreBase> core_;
    std::mutex mutex_;
    std::shared_ptr<void> downstream_;
};

SubjectCoreBase::SubjectCoreBase(const SubjectOps& ops) : ops_(ops) {}

SubjectCoreBase::~SubjectCoreBase() = default;

bool SubjectCoreBase::isCompleted() const {
    std::lock_guard lock(mutex_);
    return completion_ != nullptr;
}

std::size_t SubjectCoreBase::subscriberCount() const {
    std::lock_guard lock(mutex_);
    return inners_.size();
}

void SubjectCoreBase::deliver(Boxed value, bool remember) {
    auto self = shared_from_this();
    gate_.run([self, v = std::move(value), remember] {
        std::vector<std::shared_ptr<Inner>> targets;
        {
            std::lock_guard lock(self->mutex_);
            if (self->completion_) return;
            if (remember) self->replay_ = v;
            // Works on a copy, so callbacks may subscribe or cancel during the loop. A subscriber
            // cancelled midway is still in the copy, but its downstream is gone and it gets
            // nothing.
            targets = self->inners_;
        }
        for (auto& inner : targets) inner->deliver(self->ops_, v.get());
    });
}

void SubjectCoreBase::sendRemembering(Boxed value) {
    {
        std::lock_guard lock(mutex_);
        if (completion_) return;
        // current_ changes at once, replay_ only when the gate reaches this value. If 1 was sent
        // and 2 waits behind a queued subscription, remembered() already returns 2, while that
        // subscriber is replayed 1 and then receives 2 once, not twice.
        current_ = value;
    }
    deliver(std::move(value), true);
}

// Value and completion share one turn of the gate, so another thread's send or subscription cannot
// fall between them.
void SubjectCoreBase::completeWithValue(Boxed value, Boxed finished) {
    auto self = shared_from_this();
    gate_.run([self, v = std::move(value), finished = std::move(finished)] {
        std::vector<std::shared_ptr<Inner>> targets;
        {
            std::lock_guard lock(self->mutex_);
            if (self->completion_) return;
            self->current_ = v;
            self->replay_ = v;
            self->completion_ = finished;
            targets.swap(self->inners_);
        }
        for (auto& inner : targets) {
            inner->deliver(self->ops_, v.get());
            inner->complete(self->ops_, finished.get());
        }
    });
}

void SubjectCoreBase::complete(Boxed completion) {
    auto self = shared_from_this();
    gate_.run([self, completion = std::move(completion)] {
        std::vector<std::shared_ptr<Inner>> targets;
        {
            std::lock_guard lock(self->mutex_);
            if (self->completion_) return;
            self->completion_ = completion;
            targets.swap(self->inners_);
        }
        for (auto& inner : targets) inner->complete(self->ops_, completion.get());
    });
}

void SubjectCoreBase::subscribe(std::shared_ptr<void> subscriber, Replay replay, std::function<void()> afterwards) {
    auto self = shared_from_this();
    gate_.run([self, subscriber = std::move(subscriber), replay, afterwards = std::move(afterwards)] {
        auto inner = std::make_shared<Inner>(self, subscriber);
        // The subscription is handed over before any event, so the subscriber can already cancel
        // from this call.
        self->ops_.receiveSubscription(subscriber.get(), inner);
        Boxed done;
        Boxed initial;
        {
            std::lock_guard lock(self->mutex_);
            done = self->completion_;
            // After a value 5 and a completion, evenAfterCompletion sends 5 and then the
            // completion; whileLive sends only the completion.
            if (replay == Replay::evenAfterCompletion || (replay == Replay::whileLive && !done)) {
                initial = self->replay_;
            }
            // Checked under the core lock: a cancel that came earlier shows as not live, and a
            // later one waits in remove() and then finds the entry.
            if (!done && inner->isLive()) self->inners_.push_back(inner);
        }
        if (initial) inner->deliver(self->ops_, initial.get());
        if (done) inner->complete(self->ops_, done.get());
        if (afterwards) afterwards();
    });
}

void SubjectCoreBase::subscribeWithInitial(std::shared_ptr<void> subscriber, std::function<Boxed()> initial) {
    auto self = shared_from_this();
    gate_.run([self, subscriber = std::move(subscriber), initial = std::move(initial)] {
        auto inner = std::make_shared<Inner>(self, subscriber);
        self->ops_.receiveSubscription(subscriber.get(), inner);
        Boxed done;
        {
            std::lock_guard lock(self->mutex_);
            done = self->completion_;
            if (!done && inner->isLive()) self->inners_.push_back(inner);
        }
        // Asked for inside the gate, after joining the list, so the value is as recent as
        // possible. A null box sends nothing, and a completed subject still sends the value before
        // its completion.
        if (auto first = initial()) inner->deliver(self->ops_, first.get());
        if (done) inner->complete(self->ops_, done.get());
    });
}

// Seeds both copies without delivering to anyone, which suits a subject that has no subscribers
// yet.
void SubjectCoreBase::setRemembered(Boxed value) {
    std::lock_guard lock(mutex_);
    current_ = value;
    replay_ = std::move(value);
}

SubjectCoreBase::Boxed SubjectCoreBase::remembered() const {
    std::lock_guard lock(mutex_);
    return current_;
}

void SubjectCoreBase::remove(Inner* inner) {
    std::function<void()> emptied;
    {
        std::lock_guard lock(mutex_);
        auto it = std::find_if(inners_.begin(), inners_.end(), [&](auto& p) { return p.get() == inner; });
        // Completion has already swapped the list empty, so a cancel after it stops here and does
        // not trigger onEmpty.
        if (it == inners_.end()) return;
        inners_.erase(it);
        // Copied under the lock and called after it, so the callback may use this subject again.
        if (inners_.empty()) emptied = onEmpty;
    }
    if (emptied) emptied();
}

}  // namespace reactive::detail
