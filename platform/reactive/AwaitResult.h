/*
 * Carries the outcome of waiting on a publisher. AwaitResult is built only through its static
 * makers, which set the kind together with the matching optional, so a value and an error are
 * never both present. The exception types bring a failure or an empty finish through a future
 * instead.
 */
#pragma once
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/reactive/Completion.h"

namespace reactive {

// What a blocking wait on a publisher's first value saw.
template <class Output, class Failure>
class AwaitResult {
public:
    enum class Kind { value, failure, finishedWithoutValue, timedOut };

    static AwaitResult ofValue(Output v) {
        AwaitResult r(Kind::value);
        r.value_.emplace(std::move(v));
        return r;
    }
    static AwaitResult ofFailure(Failure e) {
        AwaitResult r(Kind::failure);
        r.error_.emplace(std::move(e));
        return r;
    }
    static AwaitResult finishedWithoutValue() { return AwaitResult(Kind::finishedWithoutValue); }
    static AwaitResult timedOut() { return AwaitResult(Kind::timedOut); }

    Kind kind() const { return kind_; }
    bool hasValue() const { return kind_ == Kind::value; }
    bool isFailure() const { return kind_ == Kind::failure; }
    bool isTimedOut() const { return kind_ == Kind::timedOut; }

    // Check hasValue() first: a failure, an empty finish and a timeout all leave value_ empty and
    // throw here.
    const Output& value() const {
        if (!value_) throw std::logic_error("AwaitResult::value() without a value");
        return *value_;
    }
    const Failure& error() const {
        if (!error_) throw std::logic_error("AwaitResult::error() without a failure");
        return *error_;
    }

private:
    explicit AwaitResult(Kind k) : kind_(k) {}
    Kind kind_;
    std::optional<Output> value_;
    std::optional<Failure> error_;
};

// Everything a publisher sent up to its completion.
template <class Output, class Failure>
struct Recording {
    std::vector<Output> values;
    // Completion has no default constructor, so a Recording could not be default-constructed
    // without this initialiser.
    Completion<Failure> completion = Completion<Failure>::finished();
};

// Thrown by AnyPublisher::async() futures.
template <class Failure>
struct PublisherFailure : std::runtime_error {
    // what() is the same text for every Failure; a handler has to read error for the cause.
    explicit PublisherFailure(Failure e) : std::runtime_error("publisher failed"), error(std::move(e)) {}
    Failure error;
};
struct FinishedWithoutValue : std::runtime_error {
    FinishedWithoutValue() : std::runtime_error("publisher finished without a value") {}
};

}  // namespace reactive
