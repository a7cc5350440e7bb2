#pragma once
#include <memory>
#include <mutex>
#include <vector>

#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/detail/SubjectCore.h"

namespace reactive {

// A published property of an ObservableObject:
//
//     class FeedViewModel : public reactive::ObservableObject {
//     public:
//         reactive::Published<LoadingState> state{*this, LoadingState::loading};
//     };
//
// Setting it, as on the platform: the owner's objectWillChange fires first, then publisher()
// sends the new value, and only then is the value stored, so a subscriber that reads the
// property itself during either still sees the old value. A new subscriber to publisher()
// gets the current value first. publisher() may be subscribed to from anywhere.
//
// Main-thread state: a Published is set on the main queue. Debug builds stop the program with
// the owner's type when a set runs elsewhere, as a view would otherwise render from a value that
// changes under it; a background result reaches a view model through receiveOn(mainScheduler())
// before assign or set. A property that is not view state and is legitimately set from other
// threads says so where it is declared, with reactive::anyThread:
//
//     reactive::Published<int> pending{reactive::anyThread, 0};
//     reactive::Published<Status> status{reactive::anyThread, *this, Status::idle};
//
// The value is still read and stored under the property's lock; only the check is waived.
struct AnyThread {
    explicit AnyThread() = default;
};
inline constexpr AnyThread anyThread{};

namespace detail {
// Stops the program with a message naming the owner's type unless on the main queue.
void requirePublishedSetOnMainThread(const ObservableObject* owner);
}  // namespace detail

template <class T>
class Published {
public:
    Published(ObservableObject& owner, T initial) : owner_(&owner), state_(std::make_shared<State>(std::move(initial))) {}
    explicit Published(ObservableObject& owner) : Published(owner, T{}) {}
    // A property without an owner: no objectWillChange.
    explicit Published(T initial) : owner_(nullptr), state_(std::make_shared<State>(std::move(initial))) {}
    Published() : Published(T{}) {}
    // Set from any thread (see above).
    Published(AnyThread, ObservableObject& owner, T initial) : Published(owner, std::move(initial)) {
        mainThreadOnly_ = false;
    }
    Published(AnyThread, T initial) : Published(std::move(initial)) { mainThreadOnly_ = false; }

    Published(const Published&) = delete;
    Published& operator=(const Published&) = delete;

    ~Published() {
        std::vector<AnyCancellable> assignments;
        {
            std::lock_guard lock(state_->mutex);
            assignments.swap(state_->assignments);
        }
        for (auto& a : assignments) a.cancel();
    }

    // The stored value. The reference is for the owning thread; value() copies under the lock.
    const T& get() const { return state_->value; }
    operator const T&() const { return get(); }  // NOLINT: implicit on purpose
    const T* operator->() const { return &state_->value; }
    T value() const {
        std::lock_guard lock(state_->mutex);
        return state_->value;
    }

    void set(T newValue) {
#ifndef NDEBUG
        if (mainThreadOnly_) detail::requirePublishedSetOnMainThread(owner_);
#endif
        if (owner_) owner_->objectWillChange.send(Unit{});
        state_->core->send(newValue);
        std::lock_guard lock(state_->mutex);
        state_->value = std::move(newValue);
    }
    Published& operator=(T newValue) {
        set(std::move(newValue));
        return *this;
    }

    // The property's own publisher (the platform's `$property`).
    AnyPublisher<T, Never> publisher() const {
        auto state = state_;
        return AnyPublisher<T, Never>([state](SubscriberPtr<T, Never> s) {
            state->core->subscribeWithInitial(std::move(s), [state]() -> std::optional<T> {
                std::lock_guard lock(state->mutex);
                return state->value;
            });
        });
    }

    // Used by AnyPublisher::assign: keeps the subscription as long as the property lives.
    void keepAssignment(AnyCancellable cancellable) {
        std::lock_guard lock(state_->mutex);
        state_->assignments.push_back(std::move(cancellable));
    }

private:
    struct State {
        explicit State(T v) : value(std::move(v)) {}
        std::mutex mutex;
        T value;
        std::shared_ptr<detail::SubjectCore<T, Never>> core = std::make_shared<detail::SubjectCore<T, Never>>();
        std::vector<AnyCancellable> assignments;
    };

    ObservableObject* owner_;
    std::shared_ptr<State> state_;
    bool mainThreadOnly_ = true;
};

template <class Output, class Failure>
void AnyPublisher<Output, Failure>::assign(Published<Output>& property) const
    requires std::is_same_v<Failure, Never>
{
    // The property cancels this subscription in its destructor, before its state goes, so the
    // raw pointer is never used after the property is gone.
    Published<Output>* target = &property;
    property.keepAssignment(sink([target](Output v) { target->set(std::move(v)); }));
}

}  // namespace reactive
