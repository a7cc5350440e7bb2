#pragma once
// The fields of `AppEnvironment`. The live builder sets every one of them, so code reads a field
// without testing it first. A test environment is often made with only the fields its code needs:
// reading one it was made without throws `std::logic_error` naming the field ("AppEnvironment.
// services is not set"), where a bare pointer would crash far from the cause or, worse, a null test
// would skip the work silently and let the test pass.
//
//     env.analytics->track(event);                      // throws if the test gave no analytics
//     .receiveOn(env.scheduler)                         // the same for the scheduler
//     env.scheduler->schedule(work);
//     if (env.router.isSet()) ...                       // only where a field may be missing in the
//                                                       // running app; say why in a comment
#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace kestrova {

// A field's name as a template argument, so that a field costs no more than what it holds.
template <std::size_t N>
struct EnvironmentFieldName {
    constexpr EnvironmentFieldName(const char (&text)[N]) { std::copy_n(text, N, name); }  // NOLINT: implicit
    char name[N];
};

// Throws `std::logic_error` naming the field.
[[noreturn]] void environmentFieldMissing(const char* name);

// A shared client or object.
template <class T, EnvironmentFieldName Name>
class EnvironmentObject {
public:
    EnvironmentObject() = default;
    EnvironmentObject(std::nullptr_t) {}  // NOLINT: implicit, like the pointer it stands for
    template <class U>
        requires std::is_convertible_v<U*, T*>
    EnvironmentObject(std::shared_ptr<U> value) : value_(std::move(value)) {}  // NOLINT: implicit

    T& operator*() const { return *shared(); }
    T* operator->() const { return shared().get(); }
    // The shared record, for code that keeps the client beyond the read.
    const std::shared_ptr<T>& shared() const {
        if (!value_) environmentFieldMissing(Name.name);
        return value_;
    }
    template <class U>
        requires std::is_convertible_v<T*, U*>
    operator std::shared_ptr<U>() const {  // NOLINT: implicit, like the pointer it stands for
        return shared();
    }
    template <class U>
        requires std::is_convertible_v<T*, U*>
    operator std::weak_ptr<U>() const {  // NOLINT: implicit
        return shared();
    }
    // For the few fields that may be missing in the running app, and for tests of the environment.
    bool isSet() const { return value_ != nullptr; }

private:
    std::shared_ptr<T> value_;
};

// A value that may be empty until set (a function, the scheduler).
template <class T, EnvironmentFieldName Name>
class EnvironmentValue {
public:
    EnvironmentValue() = default;
    template <class U>
        requires std::is_constructible_v<T, U&&> && (!std::is_same_v<std::remove_cvref_t<U>, EnvironmentValue>)
    EnvironmentValue(U&& value) : value_(std::forward<U>(value)) {}  // NOLINT: implicit

    const T& get() const {
        if (!static_cast<bool>(value_)) environmentFieldMissing(Name.name);
        return value_;
    }
    operator const T&() const { return get(); }  // NOLINT: implicit
    const T* operator->() const { return &get(); }
    template <class... Args>
    decltype(auto) operator()(Args&&... args) const {
        return get()(std::forward<Args>(args)...);
    }
    bool isSet() const { return static_cast<bool>(value_); }

private:
    T value_{};
};

}  // namespace kestrova
