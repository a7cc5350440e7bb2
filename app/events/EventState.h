#pragma once
// The student's registration situation for one event, condensed from the event record: not
// registered (and why), registered in one of five ways (each with whether the registration may
// still be withdrawn), forbidden, or undefined. The details screen shows it and turns it into
// the actions it offers.
#include <optional>

#include "models/SharedModels/Event.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/UUID.h"

namespace kestrova {

class EventState {
public:
    // Whether the student may still withdraw.
    enum class RegistredState { unregistrable, notUnregistrable };

    class NotRegistredState {
    public:
        enum class Kind { registrationNotOpened, registrationOpened, eventFull, registerToWaitingList, registrationClosed, undefined };

        static NotRegistredState registrationNotOpened(foundation::Date start) { return {Kind::registrationNotOpened, start}; }
        static NotRegistredState registrationOpened(foundation::Date deadline) { return {Kind::registrationOpened, deadline}; }
        static NotRegistredState eventFull(foundation::Date deadline) { return {Kind::eventFull, deadline}; }
        static NotRegistredState registerToWaitingList(foundation::Date deadline) { return {Kind::registerToWaitingList, deadline}; }
        static NotRegistredState registrationClosed() { return {Kind::registrationClosed, std::nullopt}; }
        static NotRegistredState undefined() { return {Kind::undefined, std::nullopt}; }

        // From the registration window the server states; a missing date where the window needs
        // one is logged (with the event id) and gives `undefined`.
        static NotRegistredState make(const foundation::UUID& eventId, std::optional<foundation::Date> registrationDeadline,
                                      std::optional<foundation::Date> registrationStartAt, bool registrationFull,
                                      bool waitingListEnabled, Event::RegistrationStatus registrationStatus);

        Kind kind() const { return kind_; }
        // The registration start (not opened) or deadline (opened, full, waiting list).
        const std::optional<foundation::Date>& date() const { return date_; }
        friend bool operator==(const NotRegistredState& a, const NotRegistredState& b) {
            return a.kind_ == b.kind_ && a.date_.has_value() == b.date_.has_value() &&
                   (!a.date_ || a.date_->timeIntervalSinceReferenceDate == b.date_->timeIntervalSinceReferenceDate);
        }

    private:
        NotRegistredState(Kind kind, std::optional<foundation::Date> date) : kind_(kind), date_(date) {}
        Kind kind_;
        std::optional<foundation::Date> date_;
    };

    enum class Kind {
        notRegistred, registred, registrationNotCompleted, waitingList, pendingValidation, registrationRefused,
        registrationUnauthorized, undefined
    };

    static EventState notRegistred(NotRegistredState state) { return EventState(Kind::notRegistred, state, {}); }
    static EventState registred(RegistredState r) { return EventState(Kind::registred, std::nullopt, r); }
    static EventState registrationNotCompleted(RegistredState r) { return EventState(Kind::registrationNotCompleted, std::nullopt, r); }
    static EventState waitingList(RegistredState r) { return EventState(Kind::waitingList, std::nullopt, r); }
    static EventState pendingValidation(RegistredState r) { return EventState(Kind::pendingValidation, std::nullopt, r); }
    static EventState registrationRefused(RegistredState r) { return EventState(Kind::registrationRefused, std::nullopt, r); }
    static EventState registrationUnauthorized() { return EventState(Kind::registrationUnauthorized, std::nullopt, {}); }
    static EventState undefined() { return EventState(Kind::undefined, std::nullopt, {}); }

    // The state of one event; never `notRegistred(undefined)`.
    explicit EventState(const Event& event);

    Kind kind() const { return kind_; }
    // Present for `notRegistred` only.
    const std::optional<NotRegistredState>& notRegistredState() const { return notRegistred_; }
    // Present for the five registered cases only.
    std::optional<RegistredState> registredState() const;

    friend bool operator==(const EventState& a, const EventState& b);

private:
    EventState(Kind kind, std::optional<NotRegistredState> notRegistred, std::optional<RegistredState> registred)
        : kind_(kind), notRegistred_(std::move(notRegistred)), registred_(registred) {}

    Kind kind_ = Kind::undefined;
    std::optional<NotRegistredState> notRegistred_;
    std::optional<RegistredState> registred_;
};

}  // namespace kestrova
