#pragma once
// Requests that run to their end: a save, an application or an upload the student sent goes on
// whatever becomes of the screen that sent it. The subscription is kept here, by number, until its
// outcome, which is received on the environment's scheduler (the main queue); `onValue` runs for
// the answer and `onEnd` with whether it failed. Kept requests are touched on the main queue only.
//
// What a request does on its answer belongs to the session that sent it: the session's hand is
// read when the request leaves and again when its answer lands, and when the session changed
// hands in between (a logout, another sign-in) neither handler runs; the drop is logged.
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

// The hand the session is in when a request leaves; none where the environment has no session
// manager (a module tested alone), and then every answer counts.
struct SentBy {
    std::optional<std::uint64_t> hand;
    bool dropLogged = false;
};
SentBy sentByNow();
// Whether the answer may still act: the session is in the hand it was sent from. The first refusal
// of a request is logged (no student is named).
bool answerBelongsToSession(SentBy& sentBy);
}  // namespace kept_detail

template <class Output, class Failure>
void keepUntilDone(reactive::AnyPublisher<Output, Failure> request,
                   std::type_identity_t<std::function<void(const Output&)>> onValue,
                   std::function<void(bool failed)> onEnd) {
    auto ended = std::make_shared<bool>(false);
    auto id = std::make_shared<std::optional<std::uint64_t>>();
    auto sentBy = std::make_shared<kept_detail::SentBy>(kept_detail::sentByNow());
    auto cancellable =
        request.receiveOn(kept_detail::mainScheduler())
            .sink(
                [ended, id, sentBy, onEnd = std::move(onEnd)](const reactive::Completion<Failure>& completion) {
                    *ended = true;
                    if (onEnd && kept_detail::answerBelongsToSession(*sentBy)) onEnd(completion.isFailure());
                    if (*id) kept_detail::releaseRequestLater(**id);
                },
                [sentBy, onValue = std::move(onValue)](const Output& value) {
                    if (onValue && kept_detail::answerBelongsToSession(*sentBy)) onValue(value);
                });
    // A request that ended while subscribing (an answer already at hand) keeps nothing.
    if (!*ended) *id = kept_detail::keepRequest(std::move(cancellable));
}

}  // namespace kestrova
