#pragma once
// Any error value, for failures typed only as "an error": holds the exception it was made from,
// or nothing at all (a plain error without domain, code or information).
#include <concepts>
#include <exception>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace foundation {

class AnyError {
public:
    AnyError() = default;
    template <class E>
        requires std::derived_from<std::decay_t<E>, std::exception>
    AnyError(E&& error) : error_(std::make_exception_ptr(std::forward<E>(error))) {}  // NOLINT: implicit on purpose
    // The exception being handled (call inside a catch block).
    static AnyError current() {
        AnyError error;
        error.error_ = std::current_exception();
        return error;
    }

    bool isPlain() const { return error_ == nullptr; }
    // The error as the given exception type, if it is one.
    template <class E>
    const E* as() const {
        if (!error_) return nullptr;
        try {
            std::rethrow_exception(error_);
        } catch (const E& e) {
            return &e;
        } catch (...) {
            return nullptr;
        }
    }
    std::string description() const {
        if (auto* e = as<std::exception>()) return e->what();
        return "The operation could not be completed.";
    }
    [[noreturn]] void raise() const {
        if (error_) std::rethrow_exception(error_);
        throw std::runtime_error(description());
    }

    // The same error value (copies of one error are equal; two plain errors are equal).
    friend bool operator==(const AnyError& a, const AnyError& b) { return a.error_ == b.error_; }

private:
    std::exception_ptr error_;
};

}  // namespace foundation
