#pragma once
#include <stdexcept>
#include <utility>
#include <variant>

namespace reactive {

// Either a success value or a failure; what a Future's promise is fulfilled with and what a
// checked transformation (tryMap) returns. Success and Failure may be the same type.
template <class Success, class Failure>
class Result {
public:
    using SuccessType = Success;
    using FailureType = Failure;

    static Result success(Success value) { return Result(std::in_place_index<0>, std::move(value)); }
    static Result failure(Failure error) { return Result(std::in_place_index<1>, std::move(error)); }

    bool isSuccess() const { return storage_.index() == 0; }
    bool isFailure() const { return storage_.index() == 1; }

    const Success& value() const& {
        if (!isSuccess()) throw std::logic_error("Result::value() on a failure");
        return std::get<0>(storage_);
    }
    Success&& value() && {
        if (!isSuccess()) throw std::logic_error("Result::value() on a failure");
        return std::get<0>(std::move(storage_));
    }
    const Failure& error() const& {
        if (!isFailure()) throw std::logic_error("Result::error() on a success");
        return std::get<1>(storage_);
    }
    Failure&& error() && {
        if (!isFailure()) throw std::logic_error("Result::error() on a success");
        return std::get<1>(std::move(storage_));
    }

    friend bool operator==(const Result& a, const Result& b) { return a.storage_ == b.storage_; }

private:
    template <std::size_t I, class V>
    Result(std::in_place_index_t<I> index, V&& v) : storage_(index, std::forward<V>(v)) {}
    std::variant<Success, Failure> storage_;
};

// Untyped halves that convert to any matching Result: `promise(reactive::success(token))`,
// `promise(reactive::failure(KeychainError::notFound))`.
template <class T>
struct SuccessValue {
    T value;
    template <class S, class E>
    operator Result<S, E>() && {  // NOLINT: implicit on purpose
        return Result<S, E>::success(S(std::move(value)));
    }
};
template <class T>
struct FailureValue {
    T error;
    template <class S, class E>
    operator Result<S, E>() && {  // NOLINT: implicit on purpose
        return Result<S, E>::failure(E(std::move(error)));
    }
};
template <class T>
SuccessValue<std::decay_t<T>> success(T&& value) {
    return {std::forward<T>(value)};
}
template <class T>
FailureValue<std::decay_t<T>> failure(T&& error) {
    return {std::forward<T>(error)};
}

}  // namespace reactive
