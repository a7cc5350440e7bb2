#pragma once
// Requests that run to their end: a save, an application or an upload the student sent goes on
// whatever becomes of the screen that sent it. The subscription is kept here, by number, until its
// outcome, which is received on the environment's scheduler (the main queue); `onValue` runs for
// the answer and `onEnd` with whether it failed (or with how it ended, `KeptEnd`), one right after the other in the same turn of the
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
//
// Only the server's answer settles a write. A write whose answer was lost (its error says the
// outcome is unknown: a time-out, a dropped connection) is neither refused nor done: the same
// request is subscribed to again, a few times with growing waits, while her session lasts, and its
// handlers hear nothing until an answer comes or the tries run out. A try that waited out the whole
// time-out (a server that answers late) leaves one more at most, so a write ends within about two
// time-outs of the tap. Once a try lost its answer, only an answer about the write settles it: a
// later try that is cut, times out, cannot connect or is answered 5xx or 429 leaves it unknown, and
// is sent again as a lost one is; never a refusal. Every write here ends the same
// however often it is made (a whole list, a save, an update, a deletion; a create carries its key,
// which the platform answers as the first send), so sending it again is safe. When no try is
// answered the handlers hear a failure, and the registry keeps the write with its outcome unknown.
//
// A write on a thing of hers (`KeptAs::on`) is ordered by the registry, not by its screen: its
// first send waits until the writes made before it on the same thing have ended, so that neither a
// resend nor a slow answer of an earlier one overtakes it; and a try of it that lost its answer
// leaves the thing to be read again once that try can no longer land (WritesOnTheirWay::mayLandLate).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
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

    // A deletion: once sent again, a "not found" (the error's `isNotFound()`) is the server saying
    // an earlier try of it, whose answer was lost, was carried out, and it ends as done.
    KeptAs deletion() && {
        deletion_ = true;
        return std::move(*this);
    }
    // A write on `thing` (WritesOnTheirWay::onThing), with `asked`: what it asks of the server, as
    // a read that shows `done` when the server holds it. It leaves once the writes made before it on
    // the same thing have ended, whichever screen made them; a lost answer of it is read back by
    // `asked`, and a try of it whose answer was lost leaves the thing unsettled until it can no
    // longer land, when the registry tells by `asked` whether that try landed late.
    KeptAs on(std::string thing, WritesOnTheirWay::ReadBack asked, std::string note = {}) && {
#ifndef NDEBUG
        // Stopped at the caller; an optimised build logs it once, as the write is entered.
        if (!asked) WritesOnTheirWay::enteredWithoutItsRead(thing);
#endif
        thing_ = std::move(thing);
        asks_ = std::move(asked);
        note_ = std::move(note);
        return std::move(*this);
    }

    // How her change on the thing is checked, should a lost try of an earlier write on it land after
    // this one ended: `holds` reads whether the server still holds this change, and `makeAgain`
    // makes it again when it does not (quietly: she heard of it already). Given to the registry with
    // the write as it leaves (WritesOnTheirWay::lastChangeIs), her last change once the write ends
    // other than refused; an owner that orders its own queue (the save tickets, the lists' saves)
    // gives its own the same way.
    // `kept` is the change as a quit keeps it (WritesOnTheirWay::LastChange::kept), as `kept` gives it.
    KeptAs lastChangeCheckedBy(WritesOnTheirWay::ReadBack holds, std::function<void()> makeAgain,
                               std::optional<KeptRecord> kept = std::nullopt) && {
        lastChange_ = WritesOnTheirWay::LastChange{std::move(holds), std::move(makeAgain), std::move(kept)};
        return std::move(*this);
    }
    // This write as a quit keeps it, for a launch to check and make again: her last change on the
    // thing once it ends, and what a lost try of it asked.
    KeptAs kept(std::optional<KeptRecord> record) && {
        kept_ = std::move(record);
        return std::move(*this);
    }

    // Heard while her session lasts, once, when a try waited out the whole time-out and the last one
    // leaves: a form that holds her while its write is on its way lets her leave from then on (the
    // write still runs to its end, and its outcome is told where she is).
    KeptAs onceSlow(std::function<void()> slow) && {
        slow_ = std::move(slow);
        return std::move(*this);
    }

    WriteKind kind() const { return kind_; }
    bool isDeletion() const { return deletion_; }
    const std::optional<WritesOnTheirWay::Id>& entry() const { return entry_; }
    bool isWrite() const { return write_; }
    const WritesOnTheirWay::Telling& telling() const { return telling_; }
    const std::function<bool()>& answerLost() const { return answerLost_; }
    const std::function<void()>& slow() const { return slow_; }
    const std::string& thing() const { return thing_; }
    const std::string& note() const { return note_; }
    std::optional<WritesOnTheirWay::LastChange> lastChange() const {
        auto change = lastChange_;
        if (change && !change->kept) change->kept = kept_;
        return change;
    }
    WritesOnTheirWay::ReadBack asked() const { return asks_ ? asks_ : lastChange_ ? lastChange_->holds : nullptr; }
    // What `asked` reads, as a quit keeps it; none when nothing reads it.
    std::optional<KeptRecord> askedKept() const {
        if (!asked()) return std::nullopt;
        if (kept_) return kept_;
        return lastChange_ ? lastChange_->kept : std::nullopt;
    }

private:
    KeptAs(WriteKind kind, std::optional<WritesOnTheirWay::Id> entry, bool write, WritesOnTheirWay::Telling telling)
        : kind_(kind), entry_(entry), write_(write), telling_(std::move(telling)) {}
    WriteKind kind_;
    std::optional<WritesOnTheirWay::Id> entry_;
    bool write_;
    WritesOnTheirWay::Telling telling_;
    std::function<bool()> answerLost_;
    std::function<void()> slow_;
    bool deletion_ = false;
    std::string thing_;
    std::string note_;
    std::optional<WritesOnTheirWay::LastChange> lastChange_;
    WritesOnTheirWay::ReadBack asks_;
    std::optional<KeptRecord> kept_;
};

namespace kept_detail {
// Whether a failure leaves the outcome unknown: the request may have been carried out.
template <class Failure>
bool outcomeUnknown(const Failure& failure) {
    if constexpr (requires { failure.isUnknownOutcome(); }) {
        return failure.isUnknownOutcome();
    } else if constexpr (requires { failure.isOutcomeUnknown(); }) {
        return failure.isOutcomeUnknown();
    } else {
        return false;
    }
}
// Whether a failure is no answer about the request: its outcome unknown, or no answer the server
// gave about it (it could not be reached, failed, or would not handle it now). After a try whose
// answer was lost, such a failure says nothing of what that try did.
template <class Failure>
bool unanswered(const Failure& failure) {
    if (outcomeUnknown(failure)) return true;
    if constexpr (requires { failure.isUnanswered(); }) {
        return failure.isUnanswered();
    } else if constexpr (requires { failure.isConnectionFailure(); }) {
        return failure.isConnectionFailure();
    } else {
        return false;
    }
}
// The same of an answer that carries its failure as a value (a result).
template <class Output>
bool answerOutcomeUnknown(const Output& value) {
    if constexpr (requires { value.isFailure(); value.error(); }) {
        return value.isFailure() && outcomeUnknown(value.error());
    } else {
        return false;
    }
}
template <class Output>
bool answerUnanswered(const Output& value) {
    if constexpr (requires { value.isFailure(); value.error(); }) {
        return value.isFailure() && unanswered(value.error());
    } else {
        return false;
    }
}
// Whether a failure is the server's "not found".
template <class Failure>
bool notFound(const Failure& failure) {
    if constexpr (requires { failure.isNotFound(); }) {
        return failure.isNotFound();
    } else {
        return false;
    }
}
// How long the nth send again of a write whose answer was lost waits (1-based); none: no more tries.
std::optional<double> waitBeforeSendingAgain(int sentAgain);
// The moment a try leaves, on the main queue's clock.
double tryClock();
// Whether a try that left at `sentAt` and lost its answer now waited out the request's time-out (a
// slow server), rather than losing it to a connection cut at once.
bool waitedOutTheTimeOut(double sentAt);
void logSentAgain(int sentAgain);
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
// The request's entry in the registry as it leaves, and its answer there. One on a thing is only
// entered: `leaveInTurn` lets it go once the writes before it on the thing have ended.
std::optional<WritesOnTheirWay::Id> enterLeaving(const KeptAs& as, const SentBy& sentBy);
void leaveInTurn(const std::optional<WritesOnTheirWay::Id>& entry, const std::string& thing, std::function<void()> leave);
// Its tries are over: the next write on its thing may leave.
void endTries(const std::optional<WritesOnTheirWay::Id>& entry);
// A try of `entry` on `thing` that left at `leftAt` lost its answer: the server may still act on it.
void tryMayLandLate(const std::optional<WritesOnTheirWay::Id>& entry, const std::string& thing, const SentBy& sentBy,
                    double leftAt, const WritesOnTheirWay::ReadBack& asked, const std::optional<KeptRecord>& askedKept);
void enterAnswer(const std::optional<WritesOnTheirWay::Id>& entry, bool failed);
// No try of it was answered: its outcome stays unknown in the registry.
void enterUnknownOutcome(const std::optional<WritesOnTheirWay::Id>& entry);
}  // namespace kept_detail

// How a kept request ended, for an owner that tells a lost answer apart from a refusal: when no
// try of a write was answered, the registry tells her it may not have been saved, so its screen
// puts its controls back without telling a failure of its own (told once).
struct KeptEnd {
    bool failed = false;
    // No try was answered about the write (one lost its answer, and none after it was answered):
    // the server may have carried it out. `failed` says so too, unless
    // the request carries its failures in its answers (a result), whose handler heard it already.
    bool outcomeUnknown = false;
};

template <class Output, class Failure>
void keepUntilDone(reactive::AnyPublisher<Output, Failure> request,
                   std::type_identity_t<std::function<void(const Output&)>> onValue,
                   std::function<void(KeptEnd)> onEnd, KeptAs as);

template <class Output, class Failure>
void keepUntilDone(reactive::AnyPublisher<Output, Failure> request,
                   std::type_identity_t<std::function<void(const Output&)>> onValue,
                   std::function<void(bool failed)> onEnd, KeptAs as) {
    std::function<void(KeptEnd)> ended;
    if (onEnd) ended = [onEnd = std::move(onEnd)](KeptEnd end) { onEnd(end.failed); };
    keepUntilDone<Output, Failure>(std::move(request), std::move(onValue), std::move(ended), std::move(as));
}

// No handler of the end: the answer's handler tells it all.
template <class Output, class Failure>
void keepUntilDone(reactive::AnyPublisher<Output, Failure> request,
                   std::type_identity_t<std::function<void(const Output&)>> onValue, std::nullptr_t, KeptAs as) {
    keepUntilDone<Output, Failure>(std::move(request), std::move(onValue), std::function<void(KeptEnd)>{}, std::move(as));
}

template <class Output, class Failure>
void keepUntilDone(reactive::AnyPublisher<Output, Failure> request,
                   std::type_identity_t<std::function<void(const Output&)>> onValue,
                   std::function<void(KeptEnd)> onEnd, KeptAs as) {
    struct Sending {
        reactive::AnyPublisher<Output, Failure> request;
        std::function<void(const Output&)> onValue;
        std::function<void(KeptEnd)> onEnd;
        std::function<bool()> answerLost;
        bool write = false;
        bool deletion = false;
        kept_detail::SentBy sentBy;
        std::optional<WritesOnTheirWay::Id> entry;
        int sentAgain = 0;
        // A try lost its answer: from then on only an answer about the write settles it.
        bool lostBefore = false;
        std::optional<std::uint64_t> kept;
        std::string thing{};
        double sentAt = 0;
        // After a try that waited out the time-out, the last send again it leaves (one more): a slow
        // server then ends the write in about two time-outs, not four.
        std::optional<int> lastSentAgain;
        std::function<void()> slow;
        WritesOnTheirWay::ReadBack asked;
        std::optional<KeptRecord> askedKept;
    };
    auto sending = std::make_shared<Sending>(Sending{std::move(request), std::move(onValue), std::move(onEnd),
                                                     as.answerLost(), as.isWrite(), as.isDeletion(), kept_detail::sentByNow(), std::nullopt,
                                                     0, false, std::nullopt, as.isWrite() ? as.thing() : std::string(), 0,
                                                     std::nullopt, as.slow(), as.asked(), as.askedKept()});
    sending->entry = kept_detail::enterLeaving(as, sending->sentBy);
    // One send of the request; the next, after a lost answer, is scheduled from its end.
    auto send = std::make_shared<std::function<void()>>();
    *send = [sending, weakSend = std::weak_ptr<std::function<void()>>(send)] {
        auto ended = std::make_shared<bool>(false);
        // A request whose refusal comes as its value (a result) is refused all the same.
        auto refusedInValue = std::make_shared<bool>(false);
        auto lostInValue = std::make_shared<bool>(false);
        auto unansweredInValue = std::make_shared<bool>(false);
        // The answers received, handled with the end (see above).
        auto answers = std::make_shared<std::vector<Output>>();
        auto again = weakSend.lock();
        sending->sentAt = kept_detail::tryClock();
        auto cancellable =
            sending->request.receiveOn(kept_detail::mainScheduler())
                .sink(
                    [sending, again, ended, refusedInValue, lostInValue, unansweredInValue,
                     answers](const reactive::Completion<Failure>& completion) {
                        *ended = true;
                        if (sending->kept) kept_detail::releaseRequestLater(*std::exchange(sending->kept, std::nullopt));
                        const bool lost = sending->write &&
                                          ((completion.isFailure() && kept_detail::outcomeUnknown(completion.error())) ||
                                           *lostInValue);
                        if (lost) {
                            kept_detail::tryMayLandLate(sending->entry, sending->thing, sending->sentBy, sending->sentAt,
                                                        sending->asked, sending->askedKept);
                        }
                        // After a lost answer, a try the server said nothing about (cut, timed out, not
                        // connected, 5xx, 429) leaves the outcome unknown: only an answer settles it.
                        const bool unknown =
                            lost || (sending->write && sending->lostBefore &&
                                     ((completion.isFailure() && kept_detail::unanswered(completion.error())) ||
                                      *unansweredInValue));
                        sending->lostBefore = sending->lostBefore || lost;
                        // Sent again while her session lasts: under another's, it would be another's write.
                        if (lost && !sending->lastSentAgain && kept_detail::waitedOutTheTimeOut(sending->sentAt)) {
                            sending->lastSentAgain = sending->sentAgain + 1;
                        }
                        const bool triesLeft = !sending->lastSentAgain || sending->sentAgain < *sending->lastSentAgain;
                        if (unknown && triesLeft && again && kept_detail::answerBelongsToSession(sending->sentBy)) {
                            if (const auto wait = kept_detail::waitBeforeSendingAgain(sending->sentAgain + 1)) {
                                ++sending->sentAgain;
                                kept_detail::logSentAgain(sending->sentAgain);
                                if (sending->lastSentAgain && sending->slow) std::exchange(sending->slow, nullptr)();
                                kept_detail::mainScheduler().scheduleAfter(*wait, [sending, again] {
                                    // Her session ended during the wait: nothing more is sent for her.
                                    if (!kept_detail::answerBelongsToSession(sending->sentBy)) {
                                        kept_detail::enterUnknownOutcome(sending->entry);
                                        kept_detail::endTries(sending->entry);
                                        return;
                                    }
                                    (*again)();
                                });
                                return;
                            }
                        }
                        // A deletion sent again and not found: an earlier try was carried out.
                        const bool alreadyDone = sending->deletion && sending->sentAgain > 0 && completion.isFailure() &&
                                                 kept_detail::notFound(completion.error());
                        const bool failed = completion.isFailure() && !alreadyDone;
                        const auto received = std::move(*answers);
                        answers->clear();
                        // Asked before each handler: the answer's handler may hand the session over (a sign-in).
                        for (const auto& value : received) {
                            if (sending->onValue && kept_detail::answerBelongsToSession(sending->sentBy)) sending->onValue(value);
                        }
                        const bool hersAtTheEnd = kept_detail::answerBelongsToSession(sending->sentBy);
                        if (sending->onEnd && hersAtTheEnd) sending->onEnd(KeptEnd{failed, unknown});
                        // After its handlers: a logout waiting for it ends once the screens heard it. An
                        // owner that settles a lost answer itself keeps its entry open while the session
                        // is the one it settles it for; under another's, nobody will, and the registry
                        // tells her alone that it may not have been saved.
                        const auto entry = sending->entry;
                        if (failed && sending->answerLost && sending->answerLost()) {
                            if (!hersAtTheEnd) kept_detail::enterUnknownOutcome(entry);
                            return kept_detail::endTries(entry);
                        }
                        if (unknown) {
                            kept_detail::enterUnknownOutcome(entry);
                        } else {
                            kept_detail::enterAnswer(entry, failed || *refusedInValue);
                        }
                        kept_detail::endTries(entry);
                    },
                    [refusedInValue, lostInValue, unansweredInValue, answers](const Output& value) {
                        if constexpr (requires { value.isFailure(); }) *refusedInValue = *refusedInValue || value.isFailure();
                        *lostInValue = *lostInValue || kept_detail::answerOutcomeUnknown(value);
                        *unansweredInValue = *unansweredInValue || kept_detail::answerUnanswered(value);
                        answers->push_back(value);
                    });
        // A request that ended while subscribing (an answer already at hand) keeps nothing.
        if (!*ended) sending->kept = kept_detail::keepRequest(std::move(cancellable));
    };
    // Each send's subscription, and then its wait, holds the next; the last lets the loop go. A
    // write on a thing waits for its turn there first.
    if (sending->thing.empty() || !sending->entry) {
        (*send)();
        return;
    }
    kept_detail::leaveInTurn(sending->entry, sending->thing, [sending, send] {
        // Her session ended while it waited: it never leaves under another's.
        if (!kept_detail::answerBelongsToSession(sending->sentBy)) {
            if (sending->entry) WritesOnTheirWay::shared().dropped(*sending->entry);
            return;
        }
        (*send)();
    });
}

}  // namespace kestrova
