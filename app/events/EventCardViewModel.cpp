/*
 * Works out a card's visibility, date blocks and status line from one record and copies the other
 * fields. The constructor first treats the event as a single day, then replaces the date blocks if
 * it spans several. A private event also reads the current session, and some status texts hold a
 * remaining time, so a card is a snapshot that must be built anew to follow a change in either.
 */
#include "app/events/EventCardViewModel.h"

#include "app/core/AppEnvironment.h"
#include "app/core/Localized.h"
#include "app/core/SessionManager.h"
#include "app/ui/RemainingTime.h"
#include "clients/Localization/Localization.h"
#include "models/DateHelpers/DateFormatters.h"
#include "platform/foundation/Calendar.h"

namespace kestrova {

namespace {

std::string timeLeft(const char* key, foundation::Date until) { return localized(key, {{"time_left", remainingTimeText(until)}}); }

// A public event returns before the session is read. For a private one the logo is filled only
// when the session state is `updated` and holds a profile; otherwise it stays empty and the label
// is still set.
EventCardViewModel::EventVisibility visibility(const Event& event) {
    if (!event.isPrivate) return EventCardViewModel::EventVisibility::publicEvent();
    std::optional<foundation::URL> logo;
    const auto& manager = AppEnvironment::current().sessionManager;
    // One local copy serves both the checks and the read, so they concern the same session state.
    const Session session = manager->sessionSubject.value();
    if (session.state.kind() == Session::State::Kind::updated && session.state.profile()) {
        logo = session.state.profile()->school.logoUrl;
    }
    return EventCardViewModel::EventVisibility::privateEvent(std::move(logo), localized("jobad_card_is_exclusive_offer_title"));
}

}  // namespace

EventCardDateViewModel::EventCardDateViewModel(foundation::Date date, bool showsWeekday) {
    auto calendar = foundation::Calendar::current();
    // The locale must be set before the symbol lists are read, since it decides the language of
    // the names.
    calendar.setLocale(foundation::Locale::current());
    const int month = calendar.component(foundation::CalendarComponent::month, date);
    if (showsWeekday) {
        const int weekday = calendar.component(foundation::CalendarComponent::weekday, date);
        // Calendar components count from 1 and the symbol list from 0, so weekday 1 reads index 0;
        // `at` throws rather than read outside the list.
        localizedDay = calendar.shortWeekdaySymbols().at(static_cast<std::size_t>(weekday - 1));
    }
    // The same shift: month 12 reads index 11.
    formattedMonth = calendar.shortStandaloneMonthSymbols().at(static_cast<std::size_t>(month - 1));
    formattedDay = dayFormatter().string(date);
}

EventCardStatusViewModel::EventCardStatusViewModel(const Event& event) {
    using Registration = Event::RegistrationStatus;
    // The order of the tests matters when several hold. A confirmed student on a closed event sees
    // the registered text, and a full event that is under way with open registration shows the
    // time to its end, not that it is full.
    if (event.subscriptionStatus == Event::SubscriptionStatus::confirmed) {
        icon = lumaform::LumaformImage(23);
        title = localized("event_card_status_registered");
    } else if (event.registrationStatus == Registration::closed) {
        icon = lumaform::LumaformImage(35);
        title = localized("event_card_status_registration_closed");
    } else if (event.registrationStatus == Registration::opened && event.isOngoing) {
        icon = lumaform::LumaformImage(28);
        title = timeLeft("event_card_status_in_progress", event.endAt.date());
    } else if (event.registrationFull) {
        icon = lumaform::LumaformImage(125);
        title = localized("event_card_status_full");
    } else if (event.registrationDeadline && event.registrationStatus == Registration::opened) {
        icon = lumaform::LumaformImage(28);
        title = timeLeft("event_card_status_registration_coming", event.registrationDeadline->date());
    } else {
        // Also takes an event with open registration but no deadline, and counts towards the start
        // instead.
        icon = lumaform::LumaformImage(20);
        title = timeLeft("event_card_status_starts_in", event.startAt.date());
    }
}

EventCardViewModel::EventCardViewModel(const Event& record)
    : event(record),
      id(record.id),
      title(record.title),
      kind(record.kind),
      location(record.location),
      eventVisibility(visibility(record)),
      organizer(record.organizer),
      startdDate(record.startAt.date(), true),
      status(record) {
    const auto start = record.startAt.date();
    const auto end = record.endAt.date();
    // The device's calendar and time zone decide whether the event lies within one day.
    if (!foundation::Calendar::current().isDateInSameDay(start, end)) {
        // The start block is rebuilt without its weekday. The constructor sets `endDate` nowhere
        // else, so its presence marks an event over several days.
        startdDate = EventCardDateViewModel(start, false);
        endDate = EventCardDateViewModel(end, false);
    }
}

EventCardViewModel EventCardViewModel::placeholder() {
    // Only the shapes of these texts show: the cards are drawn redacted.
    const auto organizer = Event::Organizer::Mock::build(*foundation::UUID::fromString("6F1C4A52-2D0B-4C1E-9C55-3B8E0A7D1F20"),
                                                         "kestrova", std::nullopt, std::nullopt, Event::OrganizerType::company);
    // The two dates lie 100,000 seconds apart, almost 28 hours, so they fall on different days and
    // the placeholder gets both date blocks. The link literal is dereferenced unchecked and must
    // stay parseable.
    const auto sample = Event::Mock::build(
        foundation::UUID::random(), "My amazing title event, because why not", "Recruitment session", std::nullopt,
        ProtobufTimestamp(foundation::Date::fromTimeIntervalSinceReferenceDate(1893452)),
        ProtobufTimestamp(foundation::Date::fromTimeIntervalSinceReferenceDate(1993452)), Event::LocationType::address,
        std::nullopt, Location{"France", "Paris", "Paris", std::nullopt}, "Room 4", Event::SubscriptionStatus::empty,
        "event description", false, {}, 0, std::nullopt, std::nullopt, std::nullopt, false,
        Event::SubscriptionType::none, std::nullopt, false, *foundation::URL::fromString("https://www.kestrova.test/events"), 0,
        false, false, false, Event::RegistrationStatus::unspecified, std::nullopt, organizer, false, false);
    return EventCardViewModel(sample);
}

}  // namespace kestrova
