#pragma once
// A two-way reference to a value that lives elsewhere (state, a view model's property).
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/views/Style.h"

namespace views {

class Host;

namespace detail {
// The hosts that read a value while they rendered. A change renders only those again, so a
// keystroke in one screen leaves the screens of other tabs and flows alone.
struct StateReaders {
    std::vector<std::weak_ptr<Host>> hosts;
};
// Notes the host rendering now (if any) as a reader.
void noteRead(StateReaders& readers);
// Asks the readers to render again; a value no render has read yet asks every live host.
void stateDidChange(StateReaders& readers);
// Every live host renders again.
void stateDidChange();
// Debug builds stop with a message when view state is written off the main thread.
void checkMainThread(const char* what);
}  // namespace detail

template <class T>
class Binding {
public:
    Binding() = default;
    Binding(std::function<T()> get, std::function<void(T)> set) : get_(std::move(get)), set_(std::move(set)) {}

    static Binding constant(T value) {
        auto box = std::make_shared<T>(std::move(value));
        return Binding([box] { return *box; }, [](T) {});
    }
    // A binding over a value of its own, for tests and previews; writing it renders again.
    static Binding variable(T value) {
        struct Box {
            T value;
            detail::StateReaders readers;
        };
        auto box = std::make_shared<Box>(Box{std::move(value), {}});
        return Binding(
            [box] {
                detail::noteRead(box->readers);
                return box->value;
            },
            [box](T v) {
                detail::checkMainThread("Binding::set");
                box->value = std::move(v);
                detail::stateDidChange(box->readers);
            });
    }

    T get() const { return get_ ? get_() : T{}; }
    T operator*() const { return get(); }
    void set(T value) const {
        if (set_) set_(std::move(value));
    }
    explicit operator bool() const { return static_cast<bool>(get_); }

    // The same value; each write runs inside withAnimation (`$flag.animation()`).
    Binding animation(Animation animation = Animation::defaultAnimation()) const {
        auto set = set_;
        return Binding(get_, [set, animation](T v) {
            withAnimation(animation, [&] {
                if (set) set(std::move(v));
            });
        });
    }

    // A binding to a part of the value, like `$model.field`.
    template <class U, class C = T>
        requires std::is_class_v<C>
    Binding<U> member(U C::*field) const {
        auto self = *this;
        return Binding<U>([self, field] { return self.get().*field; },
                          [self, field](U v) {
                              T whole = self.get();
                              whole.*field = std::move(v);
                              self.set(std::move(whole));
                          });
    }

private:
    std::function<T()> get_;
    std::function<void(T)> set_;
};

}  // namespace views
