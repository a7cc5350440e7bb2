/*
 * Computes the texts, icons and colours of the details block in one pass of the constructor. The
 * date text is composed first and its days are then emphasised by searching for them in the
 * result. The place is joined with its room, and a switch over the event state fills the full,
 * registration and explanation fields. Fields a state does not concern stay empty, which tells the
 * view to leave them out.
 */
#include "app/events/EventDetailInformationsViewModel.h"

#include <limits>

#include "app/core/Localized.h"
#include "app/ui/RemainingTime.h"
#include "models/DateHelpers/CalendarHelpers.h"
#include "models/DateHelpers/DateFormatters.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/views/Modifiers.h"
#include "platform/views/Primitives.h"

namespace kestrova {

namespace {

using lumaform::FontWeight;
using lumaform::LumaformColor;
using lumaform::LumaformImage;
using lumaform::Typography;

// The shared day and time formats, shown in the Paris calendar that also decides whether the
// event lies within one day, so the texts and the choice between them always agree.
foundation::DateFormatter inParis(const foundation::DateFormatter& shared) {
    // A new formatter is filled so that the shared one keeps its own time zone for its other
    // users. Only locale and pattern are carried over.
    foundation::DateFormatter formatter;
    formatter.setLocale(shared.locale());
    formatter.setDateFormat(shared.dateFormat());
    formatter.setTimeZone(gregorianParis().timeZone());
    return formatter;
}
const foundation::DateFormatter& parisDay() {
    // Made once, on the first call, and reused. Its locale and pattern are those of that moment; a
    // later change to the shared formatter is not picked up.
    static const foundation::DateFormatter formatter = inParis(dayMonthFormatter());
    return formatter;
}
const foundation::DateFormatter& parisTime() {
    static const foundation::DateFormatter formatter = inParis(hourMinutesFormatter());
    return formatter;
}

// Gives the first occurrence of `part` the heavier font and leaves the rest alone. A part that is
// empty or not found changes nothing; the empty case needs its own test because `find` reports an
// empty string at position 0.
void emphasise(lumaform::AttributedText& text, const std::string& part) {
    const auto plain = text.plainText();
    const auto at = plain.find(part);
    if (part.empty() || at == std::string::npos) return;
    text.addAttributes({lumaform::font(Typography::body, FontWeight(4)), std::nullopt, std::nullopt},
                       lumaform::textRange(plain, at, part.size()));
}

// Within one day the day stands once before a range of times: with `3 May`, `09:00` and `17:00`
// the range receives only the two times. Over several days each end receives its own day, such as
// `3 May - 09:00` and `4 May - 17:00`.
lumaform::AttributedText dateText(foundation::Date start, foundation::Date end) {
    const auto startDay = parisDay().string(start);
    const auto startTime = parisTime().string(start);
    const auto endTime = parisTime().string(end);
    const bool sameDay = gregorianParis().isDateInSameDay(start, end);
    std::string text;
    std::string endDay;
    if (sameDay) {
        text = startDay + " " + localized("accessibility_range_date", {{"startDate", startTime}, {"endDate", endTime}});
    } else {
        endDay = parisDay().string(end);
        text = localized("accessibility_range_date",
                                   {{"startDate", startDay + " - " + startTime}, {"endDate", endDay + " - " + endTime}});
    }
    lumaform::AttributedText attributed(text, {lumaform::font(Typography::body, FontWeight(2)), std::nullopt, std::nullopt});
    // The days are looked up in the finished text because the localized range decides where they
    // land. `endDay` is filled only when the days differ.
    emphasise(attributed, startDay);
    if (!sameDay) emphasise(attributed, endDay);
    return attributed;
}

}  // namespace

EventDetailInformationsViewModel::EventDetailInformationsViewModel(const Data& data)
    : title(localized("event_detail_details_section_title")),
      date{LumaformImage(20), LumaformColor(2), dateText(data.startDate, data.enDate)} {
    // The room only extends a place: `Paris` with room `B12` gives `Paris | `, the localized room
    // label and `: B12`. Without a location there is no row, even if a room is given.
    if (data.location) {
        std::string place = *data.location;
        if (data.room) place += " | " + localized("event_detail_details_section_room_key") + ": " + *data.room;
        location = Row<std::string>{LumaformImage(84), LumaformColor(2), place};
    }
    using Kind = EventState::Kind;
    using Sub = EventState::NotRegistredState::Kind;
    const auto& state = data.eventStatus;
    auto row = [](int image, int color, const char* key, const Localization::Substitutions& substitutions = {}) {
        return Row<std::string>{LumaformImage(image), LumaformColor(color), localized(key, substitutions)};
    };
    // There is no default branch, so each kind is named here; `undefined` leaves all three status
    // fields empty.
    switch (state.kind()) {
        case Kind::notRegistred: {
            // Dereferenced unchecked, relying on this kind to come with its sub-state.
            const auto& sub = *state.notRegistredState();
            // A lambda, so the date is read only by the cases that show a duration. Those cases
            // need a date to be present, as it is dereferenced unchecked; the others never look at
            // it.
            auto duration = [&] { return Localization::Substitutions{{"duration", remainingTimeText(*sub.date())}}; };
            switch (sub.kind()) {
                case Sub::registrationNotOpened:
                    registrationStatus = row(28, 2, "event_detail_details_registration_not_opened", duration());
                    break;
                // Fills two rows: the event is full, and registration is still open for the
                // remaining time. The second comes from falling into the next case, so the two
                // must stay adjacent.
                case Sub::registerToWaitingList:
                    eventFull = row(35, 17, "event_detail_details_event_full");
                    [[fallthrough]];
                case Sub::registrationOpened:
                    registrationStatus = row(28, 2, "event_detail_details_registration_opened", duration());
                    break;
                // Unlike the waiting list, this sets the full row alone and no registration
                // status.
                case Sub::eventFull: eventFull = row(35, 17, "event_detail_details_event_full"); break;
                case Sub::registrationClosed: registrationStatus = row(35, 17, "event_detail_details_registeration_closed"); break;
                case Sub::undefined: break;
            }
            break;
        }
        case Kind::registred:
            registrationStatus = row(23, 0, "event_detail_details_registered");
            // Only a registration that cannot be withdrawn is explained; other registered states
            // show the row by itself.
            if (state.registredState() == EventState::RegistredState::notUnregistrable) {
                registrationStatusExplanation = localized("event_detail_details_not_unregistrable_explanation");
            }
            break;
        case Kind::registrationNotCompleted:
            registrationStatus = row(125, 5, "event_detail_details_registration_not_completed");
            registrationStatusExplanation = localized("event_detail_details_registration_not_completed_explanation");
            break;
        // Same icon and colour as the pending validation below, but without an explanation, so
        // only the text tells the two rows apart.
        case Kind::waitingList: registrationStatus = row(28, 5, "event_detail_details_registration_pending_list"); break;
        case Kind::pendingValidation:
            registrationStatus = row(28, 5, "event_detail_details_registration_pending_validation");
            registrationStatusExplanation = localized("event_detail_details_pending_validation_explanation");
            break;
        case Kind::registrationRefused:
            registrationStatus = row(35, 17, "event_detail_details_registration_refused");
            registrationStatusExplanation = localized("event_detail_details_registration_refused_explanation");
            break;
        case Kind::registrationUnauthorized:
            registrationStatus = row(35, 17, "event_detail_details_registration_unauthorized");
            break;
        case Kind::undefined: break;
    }
}

}  // namespace kestrova
