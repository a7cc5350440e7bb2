/*
 * Words the distance between two moments through ICU's relative formatter. A pair of dates is
 * first broken down into calendar components, from which the largest non-zero one is chosen and
 * phrased; an interval in seconds is turned into such a pair based on now. The settings and the
 * ICU object live together in Impl behind one mutex, which the setters and the phrasing calls
 * take. The ICU object is built lazily and dropped when a setting it was built from changes.
 */
#include "platform/foundation/RelativeDateTimeFormatter.h"

#include <unicode/rbnf.h>
#include <unicode/reldatefmt.h>

#include <cmath>
#include <mutex>

#include "platform/foundation/IcuSupport.h"

namespace foundation {

// The member functions here do not lock: the public methods hold the mutex before calling them.
// Const methods also reach build(), which may replace format, so reading needs the lock as much as
// setting does.
struct RelativeDateTimeFormatter::Impl {
    std::mutex mutex;
    UnitsStyle unitsStyle = UnitsStyle::full;
    DateTimeStyle dateTimeStyle = DateTimeStyle::numeric;
    // Taken once at construction; a later change of the current locale is not picked up here.
    Locale locale = Locale::current();
    Calendar calendar = Calendar::current();
    std::unique_ptr<icu::RelativeDateTimeFormatter> format;  // built on first use after a change

    // Returns a pointer that format still owns, valid until a setter resets it, or null when ICU
    // cannot build one.
    icu::RelativeDateTimeFormatter* build() {
        if (format) return format.get();
        // Both full and spellOut use the long unit names; spellOut differs only in how the number
        // is written.
        UDateRelativeDateTimeFormatterStyle style = UDAT_STYLE_LONG;
        if (unitsStyle == UnitsStyle::shortStyle) style = UDAT_STYLE_SHORT;
        if (unitsStyle == UnitsStyle::abbreviated) style = UDAT_STYLE_NARROW;
        const icu::Locale icuLocale = icu_support::toIcu(locale);
        UErrorCode status = U_ZERO_ERROR;
        icu::NumberFormat* numbers = nullptr;
        if (unitsStyle == UnitsStyle::spellOut) {
            numbers = new icu::RuleBasedNumberFormat(icu::URBNF_SPELLOUT, icuLocale, status);
            // Without spell-out rules the phrase falls back to the locale's ordinary digits. The
            // status must be cleared, because ICU calls do nothing when handed one that already
            // failed.
            if (U_FAILURE(status)) {
                delete numbers;
                numbers = nullptr;
                status = U_ZERO_ERROR;
            }
        }
        // ICU's formatter adopts numbers, so it is not deleted here; null asks for the locale's
        // default number format.
        format = std::make_unique<icu::RelativeDateTimeFormatter>(icuLocale, numbers, style,
                                                                  UDISPCTX_CAPITALIZATION_NONE, status);
        // A half-built formatter is not kept, so the next call tries again.
        if (U_FAILURE(status)) format.reset();
        return format.get();
    }

    // The sign gives the direction: 2 days is "in 2 days", -2 is "2 days ago". ICU failures yield
    // an empty string.
    std::string write(double offset, URelativeDateTimeUnit unit) {
        auto* f = build();
        if (!f) return "";
        icu::UnicodeString out;
        UErrorCode status = U_ZERO_ERROR;
        if (dateTimeStyle == DateTimeStyle::named) {
            f->format(offset, unit, out, status);
        } else {
            f->formatNumeric(offset, unit, out, status);
        }
        if (U_FAILURE(status)) return "";
        return icu_support::toUTF8(out);
    }

    // Only the first non-zero field is phrased and the smaller ones are dropped, without rounding:
    // 1 day and 20 hours gives "in 1 day". The order of the table is therefore the order of
    // precedence, with weekOfYear ahead of weekOfMonth.
    std::string fromComponents(const DateComponents& c) {
        const std::pair<std::optional<int>, URelativeDateTimeUnit> order[] = {
            {c.year, UDAT_REL_UNIT_YEAR},       {c.month, UDAT_REL_UNIT_MONTH},
            {c.weekOfYear, UDAT_REL_UNIT_WEEK}, {c.weekOfMonth, UDAT_REL_UNIT_WEEK},
            {c.day, UDAT_REL_UNIT_DAY},         {c.hour, UDAT_REL_UNIT_HOUR},
            {c.minute, UDAT_REL_UNIT_MINUTE},   {c.second, UDAT_REL_UNIT_SECOND},
        };
        for (const auto& [value, unit] : order)
            if (value && *value != 0) return write(*value, unit);
        return write(0, UDAT_REL_UNIT_SECOND);
    }
};

RelativeDateTimeFormatter::RelativeDateTimeFormatter() : impl_(std::make_unique<Impl>()) {}
// Defined here, where Impl is complete, as unique_ptr needs that to delete it. A moved-from
// formatter has no Impl, so it may only be destroyed or assigned to.
RelativeDateTimeFormatter::~RelativeDateTimeFormatter() = default;
RelativeDateTimeFormatter::RelativeDateTimeFormatter(RelativeDateTimeFormatter&&) noexcept = default;
RelativeDateTimeFormatter& RelativeDateTimeFormatter::operator=(RelativeDateTimeFormatter&&) noexcept = default;

void RelativeDateTimeFormatter::setUnitsStyle(UnitsStyle style) {
    std::lock_guard lock(impl_->mutex);
    impl_->unitsStyle = style;
    impl_->format.reset();
}

void RelativeDateTimeFormatter::setDateTimeStyle(DateTimeStyle style) {
    std::lock_guard lock(impl_->mutex);
    // The ICU object stays: write() picks the numeric or named call each time.
    impl_->dateTimeStyle = style;
}

void RelativeDateTimeFormatter::setLocale(Locale locale) {
    std::lock_guard lock(impl_->mutex);
    impl_->locale = std::move(locale);
    impl_->format.reset();
}

void RelativeDateTimeFormatter::setCalendar(Calendar calendar) {
    std::lock_guard lock(impl_->mutex);
    // The calendar only splits date pairs into components and is no part of the ICU object, so
    // nothing is reset.
    impl_->calendar = std::move(calendar);
}

std::string RelativeDateTimeFormatter::localizedString(Date date, Date reference) const {
    std::lock_guard lock(impl_->mutex);
    // NaN and infinite dates have no calendar components.
    if (!std::isfinite(date.timeIntervalSinceReferenceDate) || !std::isfinite(reference.timeIntervalSinceReferenceDate))
        return "";
    // Counted from reference to date, so a later date gives positive fields.
    const auto components = impl_->calendar.dateComponents(
        {CalendarComponent::year, CalendarComponent::month, CalendarComponent::weekOfYear, CalendarComponent::day,
         CalendarComponent::hour, CalendarComponent::minute, CalendarComponent::second},
        reference, date);
    return impl_->fromComponents(components);
}

std::string RelativeDateTimeFormatter::localizedString(const DateComponents& components) const {
    std::lock_guard lock(impl_->mutex);
    return impl_->fromComponents(components);
}

std::string RelativeDateTimeFormatter::localizedString(double timeInterval) const {
    // The clock is read once for both ends, so time passing between two readings cannot shift the
    // difference. No lock is taken here, since the overload called takes it and std::mutex is not
    // recursive.
    const Date now = Date::now();
    return localizedString(now.addingTimeInterval(timeInterval), now);
}

}  // namespace foundation
