#pragma once
// Who owns whom: a coordinator owns its child coordinators and its view models; view models never
// own their coordinator; callbacks back into a coordinator hold it weakly; subscriptions live in
// their owner's cancellables; a window that holds its root controller is released when its scene
// disconnects.
//
// weakly() is how a callback holds its object weakly: it returns a callable that holds the object
// through a std::weak_ptr and does nothing once the object is gone, in place of a hand-written
// weak_from_this() / lock() pair.
//
//     viewModel->onClose = foundation::weakly(coordinator, &JobCoordinator::close);
//     executor->execute(foundation::weakly(this, &Uploader::flush));          // `this` is shared-owned
//     executor->execute(foundation::weakly(this, [log](Uploader& self) { self.add(log); }));
//
// The callable receives the object (T&) first, then the call's own arguments. A result other than
// void comes back as std::optional, empty once the object is gone. The object is kept alive for
// the length of one call only.
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace foundation {

template <class T, class F>
auto weakly(std::weak_ptr<T> object, F callable) {
    return [object = std::move(object), callable = std::move(callable)](auto&&... arguments) mutable {
        using Result = std::invoke_result_t<F&, T&, decltype(arguments)...>;
        if constexpr (std::is_void_v<Result>) {
            if (auto self = object.lock()) std::invoke(callable, *self, std::forward<decltype(arguments)>(arguments)...);
        } else {
            if (auto self = object.lock()) {
                return std::optional<Result>(
                    std::invoke(callable, *self, std::forward<decltype(arguments)>(arguments)...));
            }
            return std::optional<Result>();
        }
    };
}

template <class T, class F>
auto weakly(const std::shared_ptr<T>& object, F callable) {
    return weakly(std::weak_ptr<T>(object), std::move(callable));
}

// `self` must already be owned by a std::shared_ptr (not during its constructor), through
// std::enable_shared_from_this.
template <class T, class F>
    requires requires(T* self) { self->weak_from_this(); }
auto weakly(T* self, F callable) {
    auto base = self->weak_from_this();
    std::weak_ptr<T> object;
    if constexpr (std::is_same_v<decltype(base), std::weak_ptr<T>>) {
        object = std::move(base);
    } else {
        object = std::static_pointer_cast<T>(base.lock());
    }
    return weakly(std::move(object), std::move(callable));
}

}  // namespace foundation
