/*
 * Condenses an event record into a single registration state. The EventState constructor looks at
 * the subscription type, then at the student's subscription status; when the student has not
 * registered, it passes the registration window to NotRegistredState::make. Gaps in the record end
 * in the undefined state instead of an error, and missing dates are also logged.
 */
#include "app/events/EventState.h"

#include "app/core/ShellLog.h"

namespace kestrova {

namespace {

void logMissingDate(const char* message, const foundation::UUID& eventId) {
    if (auto logger = shell_detail::labelledLogger("[EventState]")) {
        logger->error(message, {{"event_id", eventId.uuidString()}});
    }
}

}  // namespace

EventState::NotRegistredState EventState::NotRegistredState::make(
    const foundation::UUID& eventId, std::optional<foundation::Date> registrationDeadline,
    std::optional<foundation::Date> registrationStartAt, bool registrationFull, bool waitingListEnabled,
    Event::RegistrationStatus registrationStatus) {
    using Status = Event::RegistrationStatus;
    switch (registrationStatus) {
        case Status::unspecified:
            return undefined();
        case Status::notOpened:
            // Each window needs its own date: the start when registration is not yet open, the
            // deadline once it is. The other date may be missing without effect.
            if (!registrationStartAt) {
                logMissingDate("registration start at nil", eventId);
                return undefined();
            }
            return registrationNotOpened(*registrationStartAt);
        case Status::opened:
            if (!registrationDeadline) {
                logMissingDate("registration deadline nil", eventId);
                return undefined();
            }
            // The deadline is kept in all three open cases. A full event with a waiting list gives
            // registerToWaitingList, a full one without gives eventFull, and the waiting list
            // setting does not matter while places remain.
            if (!registrationFull) return registrationOpened(*registrationDeadline);
            return waitingListEnabled ? registerToWaitingList(*registrationDeadline) : eventFull(*registrationDeadline);
        case Status::closed:
            return registrationClosed();
    }
    return undefined();
}

EventState::EventState(const Event& event) {
    using Status = Event::SubscriptionStatus;
    if (event.subscriptionType == Event::SubscriptionType::none) return;  // undefined
    // Worked out once here, then attached to the five registered states below.
    const RegistredState r = event.unregistrable ? RegistredState::unregistrable : RegistredState::notUnregistrable;
    switch (event.subscriptionStatus) {
        case Status::empty:
        case Status::interested: {
            auto date = [](const std::optional<ProtobufTimestamp>& t) {
                return t ? std::optional<foundation::Date>(t->date()) : std::nullopt;
            };
            auto sub = NotRegistredState::make(event.id, date(event.registrationDeadline), date(event.registrationStartAt),
                                               event.registrationFull, event.waitingListEnabled, event.registrationStatus);
            // Returning early leaves the default kind, so an undefined window becomes a plain
            // undefined state and callers need not check for notRegistred holding undefined.
            if (sub.kind() == NotRegistredState::Kind::undefined) return;
            *this = notRegistred(sub);
            return;
        }
        case Status::pending: *this = pendingValidation(r); return;
        case Status::rejected: *this = registrationRefused(r); return;
        case Status::confirmed: *this = registred(r); return;
        case Status::mandatorySubEvent: *this = registrationNotCompleted(r); return;
        case Status::waiting: *this = waitingList(r); return;
        // A forbidden registration drops the withdrawal flag, since there is nothing to withdraw
        // from.
        case Status::registrationForbidden: *this = registrationUnauthorized(); return;
        case Status::undefined: return;
    }
}

std::optional<EventState::RegistredState> EventState::registredState() const { return registred_; }

// Dates take part through the nested comparison, so two open states with different deadlines are
// unequal.
bool operator==(const EventState& a, const EventState& b) {
    return a.kind_ == b.kind_ && a.notRegistred_ == b.notRegistred_ && a.registred_ == b.registred_;
}

}  // namespace kestrova
