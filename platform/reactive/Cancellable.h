#pragma once
#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace reactive {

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

    friend bool operator==(const AnyCancellable& a, const AnyCancellable& b) { return a.token_ == b.token_; }
    friend bool operator<(const AnyCancellable& a, const AnyCancellable& b) { return a.token_ < b.token_; }

private:
    struct Token;
    std::shared_ptr<Token> token_;
};

// The bag a view model keeps its subscriptions in.
using CancellableSet = std::set<AnyCancellable>;

}  // namespace reactive
