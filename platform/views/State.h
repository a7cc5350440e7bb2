#pragma once
// Property wrappers of the declarative views.
//
// The host keeps one instance of each custom view per identity and, on every render, copies
// the parent's new instance into it. State and StateObject ignore that copy-assignment (they
// keep their storage), so a view's state survives re-renders while its other properties follow
// the parent; a copy made by copy-construction (a closure capture) shares the storage.
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/Published.h"
#include "platform/views/Binding.h"
#include "platform/views/Environment.h"

namespace views {

namespace detail {
// While a body is evaluated: the environment it sees, and where observed objects are noted.
const EnvironmentValues* currentEnvironment();
void noteObserved(const std::shared_ptr<reactive::ObservableObject>& object);
std::string demangle(const char* name);
}  // namespace detail

// A view's own value. Reading it in a render makes that host a reader; writing it renders the
// readers again on the main queue. Written on the main queue only (checked in debug builds).
template <class T>
class State {
public:
    State() : box_(std::make_shared<Box>()) {}
    State(T initial) : box_(std::make_shared<Box>(Box{std::move(initial), {}})) {}  // NOLINT: like `@State var x = 0`
    State(const State&) = default;
    State& operator=(const State&) { return *this; }

    const T& get() const {
        detail::noteRead(box_->readers);
        return box_->value;
    }
    const T& operator*() const { return get(); }
    const T* operator->() const { return &get(); }
    void set(T value) const {
        detail::checkMainThread("State::set");
        if constexpr (std::equality_comparable<T>) {
            if (box_->value == value) return;
        }
        box_->value = std::move(value);
        detail::stateDidChange(box_->readers);
    }
    // The platform's `$state`.
    Binding<T> binding() const {
        detail::noteRead(box_->readers);
        State self = *this;
        return Binding<T>([self] { return self.get(); }, [self](T v) { self.set(std::move(v)); });
    }

private:
    struct Box {
        T value{};
        detail::StateReaders readers;
    };
    std::shared_ptr<Box> box_;
};

// State owned by a gesture: it follows the gesture while it runs (update) and goes back to
// its initial value when the gesture ends or is cancelled (reset).
template <class T>
class GestureState {
public:
    GestureState() : GestureState(T{}) {}
    GestureState(T initial) : state_(initial), initial_(std::make_shared<T>(std::move(initial))) {}  // NOLINT
    GestureState(const GestureState&) = default;
    GestureState& operator=(const GestureState&) { return *this; }

    const T& get() const { return state_.get(); }
    const T& operator*() const { return get(); }
    const T* operator->() const { return &get(); }
    void update(T value) const { state_.set(std::move(value)); }
    void reset() const { state_.set(*initial_); }

private:
    State<T> state_;
    std::shared_ptr<T> initial_;
};

template <class T>
class ObservedObject {
public:
    ObservedObject() = default;
    ObservedObject(std::shared_ptr<T> object) : object_(std::move(object)) {}  // NOLINT: implicit on purpose

    T* operator->() const { return get().get(); }
    T& operator*() const { return *get(); }
    const std::shared_ptr<T>& get() const {
        if (object_) detail::noteObserved(object_);
        return object_;
    }
    explicit operator bool() const { return object_ != nullptr; }

private:
    std::shared_ptr<T> object_;
};

// Created once per view identity, from the first instance's factory.
template <class T>
class StateObject {
public:
    StateObject(std::function<std::shared_ptr<T>()> make) : box_(std::make_shared<Box>()) { box_->make = std::move(make); }  // NOLINT
    StateObject(std::shared_ptr<T> object) : box_(std::make_shared<Box>()) { box_->object = std::move(object); }  // NOLINT
    StateObject(const StateObject&) = default;
    StateObject& operator=(const StateObject&) { return *this; }

    T* operator->() const { return get().get(); }
    T& operator*() const { return *get(); }
    const std::shared_ptr<T>& get() const {
        if (!box_->object && box_->make) box_->object = box_->make();
        if (box_->object) detail::noteObserved(box_->object);
        return box_->object;
    }

private:
    struct Box {
        std::function<std::shared_ptr<T>()> make;
        std::shared_ptr<T> object;
    };
    std::shared_ptr<Box> box_;
};

// An object put into the environment by an ancestor (`.environmentObject(model)`). Reading it
// where no ancestor put one is a programming error and throws.
template <class T>
class EnvironmentObject {
public:
    EnvironmentObject() : box_(std::make_shared<std::shared_ptr<T>>()) {}
    EnvironmentObject(const EnvironmentObject&) = default;
    EnvironmentObject& operator=(const EnvironmentObject& other) {
        box_ = other.box_;
        return *this;
    }

    T* operator->() const { return get().get(); }
    T& operator*() const { return *get(); }
    const std::shared_ptr<T>& get() const {
        if (auto env = detail::currentEnvironment()) {
            if (auto object = env->template object<T>()) *box_ = std::move(object);
        }
        if (!*box_) {
            throw std::logic_error("No environment object of type " + detail::demangle(typeid(T).name()) +
                                   " in this view's environment");
        }
        if constexpr (std::is_base_of_v<reactive::ObservableObject, T>) detail::noteObserved(*box_);
        return *box_;
    }

private:
    std::shared_ptr<std::shared_ptr<T>> box_;
};

// A value read from the environment: `Environment<ColorScheme> scheme{&EnvironmentValues::colorScheme}`
// or, for a custom key, `Environment<WindowKey::Value> window{EnvironmentKey<WindowKey>{}}`.
template <class Key>
struct EnvironmentKey {};

template <class T>
class Environment {
public:
    explicit Environment(T EnvironmentValues::*member)
        : read_([member](const EnvironmentValues& env) { return env.*member; }), box_(std::make_shared<T>()) {}
    template <class Key>
    explicit Environment(EnvironmentKey<Key>)
        : read_([](const EnvironmentValues& env) { return env.template get<Key>(); }), box_(std::make_shared<T>()) {}
    Environment(const Environment&) = default;
    Environment& operator=(const Environment&) = default;

    const T& get() const {
        if (auto env = detail::currentEnvironment()) *box_ = read_(*env);
        return *box_;
    }
    const T& operator*() const { return get(); }
    const T* operator->() const { return &get(); }

private:
    std::function<T(const EnvironmentValues&)> read_;
    std::shared_ptr<T> box_;
};

// A binding to a view model's published property (the platform's `$viewModel.email`). The
// binding keeps the model alive.
template <class Model, class T>
Binding<T> bind(std::shared_ptr<Model> model, reactive::Published<T> Model::*property) {
    return Binding<T>([model, property] { return ((*model).*property).get(); },
                      [model, property](T v) { ((*model).*property).set(std::move(v)); });
}

}  // namespace views
