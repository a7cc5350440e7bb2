#pragma once
// How a coordinator hears what a screen's model publishes: the model's navigation stream goes to
// one of the coordinator's methods through a weak reference, so the model (which the coordinator
// owns) never keeps the coordinator alive, and nothing reaches a coordinator that is gone.
//
//     forward(model->didFinish, weakSelf<SearchCriteriaCoordinator>(), &SearchCriteriaCoordinator::showJobCategoryStep)
//         .store(cancellables);
//
// The method takes the published value, or nothing for a stream of `reactive::Unit`. A lambda that
// takes the coordinator first (`[](AuthCoordinator& self, Action action) {...}`) does as well, where
// the switch over the values belongs to the one place that subscribes.
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/Cancellable.h"
#include "platform/reactive/Unit.h"

namespace kestrova {

template <reactive::Publisher Stream, class Owner, class Method>
[[nodiscard]] reactive::AnyCancellable forward(const Stream& stream, std::weak_ptr<Owner> owner, Method method) {
    using Output = reactive::OutputOf<Stream>;
    return stream.eraseToAnyPublisher().sink([owner = std::move(owner), method](Output value) {
        auto self = owner.lock();
        if (!self) return;
        if constexpr (std::is_invocable_v<Method, Owner&, Output>) {
            std::invoke(method, *self, std::move(value));
        } else {
            static_assert(std::is_same_v<Output, reactive::Unit>, "the method takes the stream's value");
            std::invoke(method, *self);
        }
    });
}

}  // namespace kestrova
