#pragma once
// Requests that run to their end: a save or an upload the student sent goes on whatever becomes of
// the screen that sent it. The subscription is kept here, by number, until its outcome, which is
// received on the environment's scheduler (the main queue); `onValue` runs for the answer and
// `onEnd` with whether it failed. Kept requests are touched on the main queue only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

#include "platform/dispatch/Scheduler.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/Cancellable.h"

namespace kestrova {

namespace kept_detail {
std::uint64_t keepRequest(reactive::AnyCancellable cancellable);
// Released once the handler that asks for it has returned, never inside it.
void releaseRequestLater(std::uint64_t id);
dispatch::AnyScheduler mainScheduler();
}  // namespace kept_detail

template <class Output, class Failure>
void keepUntilDone(reactive::AnyPublisher<Output, Failure> request,
                   std::type_identity_t<std::function<void(const Output&)>> onValue,
                   std::function<void(bool failed)> onEnd) {
    auto ended = std::make_shared<bool>(false);
    auto id = std::make_shared<std::optional<std::uint64_t>>();
    auto cancellable = request.receiveOn(kept_detail::mainScheduler())
                           .sink(
                               [ended, id, onEnd = std::move(onEnd)](const reactive::Completion<Failure>& completion) {
                                   *ended = true;
                                   if (onEnd) onEnd(completion.isFailure());
                                   if (*id) kept_detail::releaseRequestLater(**id);
                               },
                               [onValue = std::move(onValue)](const Output& value) {
                                   if (onValue) onValue(value);
                               });
    // A request that ended while subscribing (an answer already at hand) keeps nothing.
    if (!*ended) *id = kept_detail::keepRequest(std::move(cancellable));
}

}  // namespace kestrova
