#pragma once
// A two-way reference to a value that lives elsewhere (state, a view model's property).
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace views {

namespace detail {
void stateDidChange();
}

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
        auto box = std::make_shared<T>(std::move(value));
        return Binding([box] { return *box; },
                       [box](T v) {
                           *box = std::move(v);
                           detail::stateDidChange();
                       });
    }

    T get() const { return get_ ? get_() : T{}; }
    T operator*() const { return get(); }
    void set(T value) const {
        if (set_) set_(std::move(value));
    }
    explicit operator bool() const { return static_cast<bool>(get_); }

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
