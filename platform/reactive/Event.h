/*
 * Stores a publisher event in a variant whose index is the event's kind. The factories pick the
 * index, and the accessors check it before reading.
 */
#pragma once
#include <optional>
#include <stdexcept>
#include <utility>
#include <variant>

#include "platform/reactive/Completion.h"

namespace reactive {

// One event of a publisher as a plain value: what `materialize()` publishes.
template <class Output, class Failure>
class Event {
public:
    // The order must match the alternatives of storage_, because kind() casts the index: a
    // finished event has index 2, which is Kind::finished.
    enum class Kind { value, failure, finished };

    static Event value(Output v) { return Event(std::in_place_index<0>, std::move(v)); }
    static Event failure(Failure e) { return Event(std::in_place_index<1>, std::move(e)); }
    static Event finished() { return Event(std::in_place_index<2>, std::monostate{}); }
    static Event completion(const Completion<Failure>& c) {
        return c.isFinished() ? finished() : failure(c.error());
    }

    Kind kind() const { return static_cast<Kind>(storage_.index()); }
    bool isValue() const { return kind() == Kind::value; }
    bool isFailure() const { return kind() == Kind::failure; }
    bool isFinished() const { return kind() == Kind::finished; }

    const Output& value() const {
        if (!isValue()) throw std::logic_error("Event::value() on a non-value event");
        return std::get<0>(storage_);
    }
    const Failure& error() const {
        if (!isFailure()) throw std::logic_error("Event::error() on a non-failure event");
        return std::get<1>(storage_);
    }

    // Compares the index before the content, so with int for both types value(3) equals value(3)
    // but not failure(3).
    friend bool operator==(const Event& a, const Event& b) { return a.storage_ == b.storage_; }

private:
    // Constructing by index keeps the alternatives distinct even when Output and Failure are the
    // same type.
    template <std::size_t I, class V>
    Event(std::in_place_index_t<I> index, V&& v) : storage_(index, std::forward<V>(v)) {}
    std::variant<Output, Failure, std::monostate> storage_;
};

}  // namespace reactive
