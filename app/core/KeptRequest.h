#pragma once
// Requests that run to their end: a save, an application or an upload the student sent goes on
// whatever becomes of the screen that sent it. The subscription is kept here, by number, until its
// outcome, which is received on the environment's scheduler (the main queue); `onValue` runs for
// the answer and `onEnd` with whether it failed, one right after the other in the same turn of the
// main queue once the request has ended. Kept requests are touched on the main queue only.
//
// The answer and the end reach the main queue as two deliveries, the end a moment after the answer
// from the thread that delivers it. Handled apart, the screen would show the answer (the next step,
// a notice) while the control that sent the request still waits for it, and a script that waits for
// the answer would act on a screen still waiting; at a terminal that moment passes before a screen
// is printed. So the answer is held until the end and both are handled together.
//
// What a request does on its answer belongs to the session that sent it: the session's identity is
// taken when the request leaves and read again when its answer lands, and when the session changed
// hands in between (a logout, another sign-in) neither handler runs; the drop is logged.
//
// Every kept request says what it is (`KeptAs`): a write of hers is in the registry of what she did
// that is on its way (WritesOnTheirWay) until its answer, whichever session that answer meets, so
// that a logout waits for it and a refusal is told; a read is never entered.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "app/core/SessionIdentity.h"
#include "app/core/WritesOnTheirWay.h"
#include "platform/dispatch/Scheduler.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/Cancellable.h"

namespace kestrova {

// What a kept request is to the registry of her writes.
class KeptAs {
public:
    // A write of hers, entered as it leaves, told as `kind` when it is refused after a logout, and
    // as `telling` says while her session lasts (by default its screen alone tells it).
    static KeptAs write(WriteKind kind, WritesOnTheirWay::Telling telling = {}) {
        return KeptAs(kind, std::nullopt, true, std::move(telling));
    }
    // A write entered already, when she made it (one that waited in a queue before it left).
    static KeptAs entered(WritesOnTheirWay::Id id) { return KeptAs(WriteKind::change, id, true, {}); }
    // A read, or a request nobody waits for or tells of.
    static KeptAs read() { return KeptAs(WriteKind::change, std::nullopt, false, {}); }
    // A write entered already whose failure may have lost an answer the server acted on: asked at
    // its end, `answerLost` true leaves the entry open, for its owner to settle once a read shows
    // the outcome (or for the program's end to keep).
    static KeptAs enteredUntilKnown(WritesOnTheirWay::Id id, std::function<bool()> answerLost) {
        KeptAs as(WriteKind::change, id, true, {});
        as.answerLost_ = std::move(answerLost);
        return as;
    }

    WriteKind kind() const { return kind_; }
    const std::optional<WritesOnTheirWay::Id>& entry() const { return entry_; }
    bool isWrite() const { return write_; }
    const WritesOnTheirWay::Telling& telling() const { return telling_; }
    const std::function<bool()>& answerLost() const { return answerLost_; }

private:
    KeptAs(WriteKind kind, std::optional<WritesOnTheirWay::Id> entry, bool write, WritesOnTheirWay::Telling telling)
        : kind_(kind), entry_(entry), write_(write), telling_(std::move(telling)) {}
    WriteKind kind_;
    std::optional<WritesOnTheirWay::Id> entry_;
    bool write_;
    WritesOnTheirWay::Telling telling_;
    std::function<bool()> answerLost_;
};

namespace kept_detail {
std::uint64_t keepRequest(reactive::AnyCancellable cancellable);
// Released once the handler that asks for it has returned, never inside it.
void releaseRequestLater(std::uint64_t id);
dispatch::AnyScheduler mainScheduler();

// The session a request leaves in; without a hand where the environment has no session manager
// (a module tested alone), and then every answer counts.
struct SentBy {
    SessionIdentity session;
    bool dropLogged = false;
};
SentBy sentByNow();
// Whether the answer may still act: the session is in the hand it was sent from. The first refusal
// of a request is logged (no student is named).
bool answerBelongsToSession(SentBy& sentBy);
// The request's entry in the registry as it leaves, and its answer there.
std::optional<WritesOnTheirWay::Id> enterLeaving(const KeptAs& as, const SentBy& sentBy);
void enterAnswer(const std::optional<WritesOnTheirWay::Id>& entry, bool failed);
}  // namespace kept_detail

template <class Output, class Failure>
void keepUntilDone(reactive::AnyPublisher<Output, Failure> request,
                   std::type_identity_t<std::function<void(const Output&)>> onValue,
                   std::function<void(bool failed)> onEnd, KeptAs as) {
    auto ended = std::make_shared<bool>(false);
    auto id = std::make_shared<std::optional<std::uint64_t>>();
    auto sentBy = std::make_shared<kept_detail::SentBy>(kept_detail::sentByNow());
    const auto entry = kept_detail::enterLeaving(as, *sentBy);
    // A request whose refusal comes as its value (a result) is refused all the same.
    auto refusedInValue = std::make_shared<bool>(false);
    // The answers received, handled with the end (see above).
    auto answers = std::make_shared<std::vector<Output>>();
    auto cancellable =
        request.receiveOn(kept_detail::mainScheduler())
            .sink(
                [ended, id, sentBy, entry, refusedInValue, answers, onValue = std::move(onValue),
                 onEnd = std::move(onEnd), answerLost = as.answerLost()](const reactive::Completion<Failure>& completion) {
                    *ended = true;
                    const auto received = std::move(*answers);
                    answers->clear();
                    // Asked before each handler: the answer's handler may hand the session over (a sign-in).
                    for (const auto& value : received) {
                        if (onValue && kept_detail::answerBelongsToSession(*sentBy)) onValue(value);
                    }
                    if (onEnd && kept_detail::answerBelongsToSession(*sentBy)) onEnd(completion.isFailure());
                    // After its handlers: a logout waiting for it ends once the screens heard it.
                    if (!(completion.isFailure() && answerLost && answerLost())) {
                        kept_detail::enterAnswer(entry, completion.isFailure() || *refusedInValue);
                    }
                    if (*id) kept_detail::releaseRequestLater(**id);
                },
                [refusedInValue, answers](const Output& value) {
                    if constexpr (requires { value.isFailure(); }) *refusedInValue = *refusedInValue || value.isFailure();
                    answers->push_back(value);
                });
    // A request that ended while subscribing (an answer already at hand) keeps nothing.
    if (!*ended) *id = kept_detail::keepRequest(std::move(cancellable));
}

}  // namespace kestrova
