#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace reactive {

class SubscriptionBag;

// Something that can be stopped. cancel() is thread-safe and idempotent.
class Cancellable {
public:
    virtual ~Cancellable() = default;
    virtual void cancel() = 0;
};

// Owning handle of a subscription, a reference like the platform's: copies share one token,
// and the subscription is cancelled when the last copy is destroyed or replaced. An empty
// (default) handle holds nothing.
class AnyCancellable {
public:
    AnyCancellable() = default;
    explicit AnyCancellable(std::shared_ptr<Cancellable> cancellable);
    explicit AnyCancellable(std::function<void()> cancel);

    void cancel() const;
    bool isEmpty() const { return token_ == nullptr; }

    // Keeps this subscription alive in a bag; it ends when the bag is cleared or destroyed.
    void store(std::set<AnyCancellable>& bag) const;
    void store(std::vector<AnyCancellable>& bag) const;
    void store(SubscriptionBag& bag) const;

    friend bool operator==(const AnyCancellable& a, const AnyCancellable& b) { return a.token_ == b.token_; }
    friend bool operator<(const AnyCancellable& a, const AnyCancellable& b) { return a.token_ < b.token_; }

private:
    struct Token;
    std::shared_ptr<Token> token_;
};

// The bag an owner (a view model, a coordinator, a service) keeps its subscriptions in; they end
// when the bag is cleared or destroyed. The house rules, the same in every owner:
// - the bag is the owner's last member, so that it goes first: no subscription outlives the
//   members its closures read (the same rule as a weak-pointer factory's);
// - a closure stored in its owner's bag captures the owner weakly (a view model's
//   `weak_from_this()`, a coordinator's `weakSelf<T>()`), or `this` only where the owner is not
//   shared and the bag is its last member;
// - a subscription that ends by itself (a request, a tap's work) is stored with `sinkOnce`
//   (SinkOnce.h): it leaves the bag once it has ended, instead of staying for the owner's life.
// Touched on the owner's queue (the main queue for screens); a one-shot entry may end on any.
class SubscriptionBag {
public:
    SubscriptionBag();
    ~SubscriptionBag();
    SubscriptionBag(SubscriptionBag&&) noexcept = default;
    SubscriptionBag& operator=(SubscriptionBag&&) noexcept = default;
    SubscriptionBag(const SubscriptionBag&) = delete;
    SubscriptionBag& operator=(const SubscriptionBag&) = delete;

    void insert(AnyCancellable cancellable);
    // The subscriptions held, one-shot ones that have ended left out.
    std::size_t size() const;
    bool empty() const { return size() == 0; }
    // Cancels every subscription held (copies of their handles elsewhere included) and forgets them.
    void clear();

    // How a one-shot subscription finds its way out: `reserve` before subscribing, `finish` from
    // its completion (any thread, at most once), `insert` with the ticket once subscribed. An entry
    // that finished before it was inserted is never kept. Ended entries are dropped on the bag's
    // next use, never from inside their own callbacks.
    class Ticket {
    public:
        void finish() const;

    private:
        friend class SubscriptionBag;
        std::weak_ptr<void> state_;
        std::uint64_t id_ = 0;
    };
    Ticket reserve();
    void insert(const Ticket& ticket, AnyCancellable cancellable);

private:
    struct State;
    void sweep() const;
    std::shared_ptr<State> state_;
};

// The one bag type, under the name the older code uses.
using CancellableSet = SubscriptionBag;

}  // namespace reactive
