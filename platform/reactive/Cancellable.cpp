/*
 * Runs a subscription's stop action at most once and keeps groups of subscriptions that can drop
 * their ended members. Handles share a token, whose cancel empties it before calling out. A bag
 * maps ids to handles, and a one-shot entry goes through reserve, finish and insert, where the
 * last two may come in either order. Finishing only marks the id; a later use of the bag removes
 * the entry.
 */
#include "platform/reactive/Cancellable.h"

#include <mutex>

namespace reactive {

struct AnyCancellable::Token {
    std::mutex mutex;
    std::shared_ptr<Cancellable> cancellable;
    std::function<void()> action;

    // Both targets are moved out under the lock, so a second or concurrent call finds nothing to
    // run. They are called after it is released, so a callback may cancel this token again without
    // deadlock.
    void cancel() {
        std::shared_ptr<Cancellable> c;
        std::function<void()> a;
        {
            std::lock_guard lock(mutex);
            c = std::move(cancellable);
            a = std::move(action);
            cancellable.reset();
            action = nullptr;
        }
        if (c) c->cancel();
        if (a) a();
    }
    ~Token() { cancel(); }
};

AnyCancellable::AnyCancellable(std::shared_ptr<Cancellable> cancellable) : token_(std::make_shared<Token>()) {
    token_->cancellable = std::move(cancellable);
}

AnyCancellable::AnyCancellable(std::function<void()> cancel) : token_(std::make_shared<Token>()) {
    token_->action = std::move(cancel);
}

void AnyCancellable::cancel() const {
    if (token_) token_->cancel();
}

// The set orders handles by token, so storing a copy of one already there adds nothing.
void AnyCancellable::store(std::set<AnyCancellable>& bag) const { bag.insert(*this); }

void AnyCancellable::store(std::vector<AnyCancellable>& bag) const { bag.push_back(*this); }

void AnyCancellable::store(SubscriptionBag& bag) const { bag.insert(*this); }

struct SubscriptionBag::State {
    std::mutex mutex;
    std::map<std::uint64_t, AnyCancellable> entries;
    std::set<std::uint64_t> finished;  // ended one-shot entries, inserted or not yet
    std::uint64_t nextId = 1;
};

SubscriptionBag::SubscriptionBag() : state_(std::make_shared<State>()) {}

SubscriptionBag::~SubscriptionBag() { clear(); }

// With finished {2, 5} and entries {1, 2}, entry 2 is removed and 5 stays marked for its coming
// insert.
void SubscriptionBag::sweep() const {
    if (!state_) return;
    std::vector<AnyCancellable> ended;  // cancelled outside the lock: cancelling may call back
    {
        std::lock_guard lock(state_->mutex);
        for (auto it = state_->finished.begin(); it != state_->finished.end();) {
            const auto entry = state_->entries.find(*it);
            if (entry == state_->entries.end()) {
                ++it;  // not inserted yet: its insert drops it
                continue;
            }
            ended.push_back(std::move(entry->second));
            state_->entries.erase(entry);
            it = state_->finished.erase(it);
        }
    }
}

void SubscriptionBag::insert(AnyCancellable cancellable) {
    sweep();
    if (cancellable.isEmpty()) return;
    std::lock_guard lock(state_->mutex);
    state_->entries.emplace(state_->nextId++, std::move(cancellable));
}

std::size_t SubscriptionBag::size() const {
    sweep();
    if (!state_) return 0;
    std::lock_guard lock(state_->mutex);
    return state_->entries.size();
}

void SubscriptionBag::clear() {
    if (!state_) return;
    std::map<std::uint64_t, AnyCancellable> entries;
    {
        std::lock_guard lock(state_->mutex);
        entries.swap(state_->entries);
        state_->finished.clear();
    }
    // Every entry stops, even where a copy of its handle lives on elsewhere.
    for (const auto& [id, cancellable] : entries) cancellable.cancel();
}

// The id is taken before subscribing so that a completion arriving during the subscribe call
// already has something to mark.
SubscriptionBag::Ticket SubscriptionBag::reserve() {
    sweep();
    Ticket ticket;
    std::lock_guard lock(state_->mutex);
    ticket.state_ = state_;
    ticket.id_ = state_->nextId++;
    return ticket;
}

void SubscriptionBag::insert(const Ticket& ticket, AnyCancellable cancellable) {
    {
        std::lock_guard lock(state_->mutex);
        // If ticket 7 finished first, erase returns 1 and the handle is not kept; otherwise it
        // returns 0 and the entry is stored under 7.
        if (state_->finished.erase(ticket.id_) == 0) {
            state_->entries.emplace(ticket.id_, std::move(cancellable));
            return;
        }
    }
    // Ended while subscribing: `cancellable` goes here, outside the lock.
}

// Does nothing once the bag's state is gone. The entry is not erased here, since dropping its last
// handle would cancel the subscription from inside its own completion.
void SubscriptionBag::Ticket::finish() const {
    const auto locked = std::static_pointer_cast<SubscriptionBag::State>(state_.lock());
    if (!locked) return;
    std::lock_guard lock(locked->mutex);
    locked->finished.insert(id_);
}

}  // namespace reactive
