/*
 * Converts dates to text and back through an ICU SimpleDateFormat built from a pattern, locale,
 * time zone and leniency. The pattern is the central state: it is set directly, found from a
 * template, or derived from the date and time styles. Setters drop the cached ICU object, and the
 * next string or date call rebuilds it. The public members that touch Impl's settings lock its
 * mutex, while applyStyles, build and invalidate expect it to be held already.
 */
#include "platform/foundation/DateFormatter.h"

#include <unicode/dtptngen.h>
#include <unicode/gregocal.h>
#include <unicode/smpdtfmt.h>

#include <cmath>
#include <map>
#include <mutex>

#include "platform/foundation/IcuSupport.h"

namespace foundation {

using icu_support::toUnicode;
using icu_support::toUTF8;

namespace {

// Pattern generators are costly to build and not safe to share without a lock: one per locale,
// kept for the life of the process.
std::optional<std::string> bestPattern(const std::string& skeleton, const icu::Locale& locale) {
    static std::mutex mutex;
    static std::map<std::string, std::unique_ptr<icu::DateTimePatternGenerator>> generators;
    std::lock_guard lock(mutex);
    // The lookup inserts an empty entry for a new locale. If creation fails the entry stays empty,
    // so a later call tries again.
    auto& generator = generators[locale.getName()];
    if (!generator) {
        UErrorCode status = U_ZERO_ERROR;
        generator.reset(icu::DateTimePatternGenerator::createInstance(locale, status));
        if (U_FAILURE(status)) {
            generator.reset();
            return std::nullopt;
        }
    }
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString pattern = generator->getBestPattern(toUnicode(skeleton), UDATPG_MATCH_NO_OPTIONS, status);
    if (U_FAILURE(status) || pattern.isEmpty()) return std::nullopt;
    return toUTF8(pattern);
}

icu::DateFormat::EStyle icuStyle(DateFormatter::Style style) {
    switch (style) {
        case DateFormatter::Style::none: return icu::DateFormat::kNone;
        case DateFormatter::Style::shortStyle: return icu::DateFormat::kShort;
        case DateFormatter::Style::mediumStyle: return icu::DateFormat::kMedium;
        case DateFormatter::Style::longStyle: return icu::DateFormat::kLong;
        case DateFormatter::Style::fullStyle: return icu::DateFormat::kFull;
    }
    return icu::DateFormat::kNone;
}

}  // namespace

struct DateFormatter::Impl {
    mutable std::mutex mutex;
    std::string format;
    Style dateStyle = Style::none;
    Style timeStyle = Style::none;
    // True while the pattern comes from the styles, so that setLocale knows to derive it again; a
    // pattern set directly survives a change of locale.
    bool usesStyles = false;
    Locale locale = Locale::current();
    TimeZone zone = TimeZone::current();
    bool lenient = false;
    std::unique_ptr<icu::SimpleDateFormat> icuFormat;  // built lazily, dropped on every change

    void invalidate() { icuFormat.reset(); }

    // Uses ICU's styled format only as a source for its pattern and then discards it, so that
    // styles and explicit patterns share build.
    void applyStyles() {
        std::unique_ptr<icu::DateFormat> styled(
            icu::DateFormat::createDateTimeInstance(icuStyle(dateStyle), icuStyle(timeStyle), icu_support::toIcu(locale)));
        // The factory returns the base type, and only a SimpleDateFormat can give its pattern. If
        // the cast fails, or both styles are none, the format becomes empty and string returns
        // empty text.
        auto* simple = dynamic_cast<icu::SimpleDateFormat*>(styled.get());
        icu::UnicodeString pattern;
        if (simple && (dateStyle != Style::none || timeStyle != Style::none)) simple->toPattern(pattern);
        format = toUTF8(pattern);
        invalidate();
    }

    // Returns a pointer that Impl owns, valid until the next invalidate. Null means ICU refused
    // the pattern or locale; nothing is cached then.
    icu::SimpleDateFormat* build() {
        if (icuFormat) return icuFormat.get();
        UErrorCode status = U_ZERO_ERROR;
        const icu::Locale icuLocale = icu_support::toIcu(locale);
        auto made = std::make_unique<icu::SimpleDateFormat>(toUnicode(format), icuLocale, status);
        if (U_FAILURE(status)) return nullptr;
        status = U_ZERO_ERROR;
        // Replaces the calendar the locale would choose, so that years are Gregorian everywhere.
        // The calendar adopts the released zone, and the format in turn adopts the calendar.
        auto calendar = std::make_unique<icu::GregorianCalendar>(icu_support::toIcu(zone).release(), icuLocale, status);
        if (U_SUCCESS(status)) made->adoptCalendar(calendar.release());
        // Must follow adoptCalendar, because ICU keeps leniency on the calendar and a replacement
        // would lose it.
        made->setLenient(lenient);
        icuFormat = std::move(made);
        return icuFormat.get();
    }
};

DateFormatter::DateFormatter() : impl_(std::make_unique<Impl>()) {}
// Defaulted here because Impl is complete only in this file; a moved-from formatter has no Impl
// and may only be destroyed or assigned to.
DateFormatter::~DateFormatter() = default;
DateFormatter::DateFormatter(DateFormatter&&) noexcept = default;
DateFormatter& DateFormatter::operator=(DateFormatter&&) noexcept = default;

std::optional<std::string> DateFormatter::dateFormatFromTemplate(std::string_view dateTemplate, const Locale& locale) {
    // A template names fields only: separators and other literals say nothing to the generator.
    std::string skeleton;
    // Keeps ASCII letters alone: "dd/MM/yyyy" becomes the skeleton "ddMMyyyy". A template without
    // letters yields nullopt.
    for (char c : dateTemplate)
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) skeleton += c;
    if (skeleton.empty()) return std::nullopt;
    return bestPattern(skeleton, icu_support::toIcu(locale));
}

std::string DateFormatter::dateFormat() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->format;
}

void DateFormatter::setDateFormat(std::string_view format) {
    std::lock_guard lock(impl_->mutex);
    impl_->format = std::string(format);
    impl_->usesStyles = false;
    impl_->invalidate();
}

void DateFormatter::setLocalizedDateFormatFromTemplate(std::string_view dateTemplate) {
    // No lock is taken here: locale and setDateFormat each lock the mutex themselves, and it is
    // not recursive, so holding it would deadlock.
    const auto pattern = dateFormatFromTemplate(dateTemplate, locale());
    setDateFormat(pattern.value_or(""));
}

void DateFormatter::setDateStyle(Style style) {
    std::lock_guard lock(impl_->mutex);
    impl_->dateStyle = style;
    // Makes the style pattern replace one set by setDateFormat. The other style keeps its last
    // value and takes part in the new pattern.
    impl_->usesStyles = true;
    impl_->applyStyles();
}

void DateFormatter::setTimeStyle(Style style) {
    std::lock_guard lock(impl_->mutex);
    impl_->timeStyle = style;
    impl_->usesStyles = true;
    impl_->applyStyles();
}

Locale DateFormatter::locale() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->locale;
}

void DateFormatter::setLocale(Locale locale) {
    std::lock_guard lock(impl_->mutex);
    impl_->locale = std::move(locale);
    // The new locale must be stored first, as applyStyles reads it.
    if (impl_->usesStyles) impl_->applyStyles();
    // Needed for an explicit pattern too: its text stays, but month and day names depend on the
    // locale.
    impl_->invalidate();
}

TimeZone DateFormatter::timeZone() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->zone;
}

void DateFormatter::setTimeZone(TimeZone zone) {
    std::lock_guard lock(impl_->mutex);
    impl_->zone = std::move(zone);
    // The zone only enters through the calendar made in build, so the pattern text need not
    // change.
    impl_->invalidate();
}

bool DateFormatter::isLenient() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->lenient;
}

void DateFormatter::setLenient(bool lenient) {
    std::lock_guard lock(impl_->mutex);
    impl_->lenient = lenient;
    impl_->invalidate();
}

std::string DateFormatter::string(Date date) const {
    if (!std::isfinite(date.timeIntervalSinceReferenceDate)) return "";
    std::lock_guard lock(impl_->mutex);
    if (impl_->format.empty()) return "";
    auto* format = impl_->build();
    if (!format) return "";
    icu::UnicodeString out;
    // Stays under the lock because formatting changes the calendar inside the shared ICU object.
    format->format(icu_support::toUDate(date), out);
    return toUTF8(out);
}

std::optional<Date> DateFormatter::date(std::string_view text) const {
    std::lock_guard lock(impl_->mutex);
    if (impl_->format.empty() || text.empty()) return std::nullopt;
    auto* format = impl_->build();
    if (!format) return std::nullopt;
    const icu::UnicodeString input = toUnicode(text);
    icu::ParsePosition position(0);
    const UDate parsed = format->parse(input, position);
    // Requires the parse to reach the end of the input. With "yyyy-MM-dd", the text "2024-01-05x"
    // stops at index 10 of 11 and is rejected. Both numbers count UTF-16 units, not bytes of the
    // original text.
    if (position.getErrorIndex() >= 0 || position.getIndex() != input.length()) return std::nullopt;
    return icu_support::fromUDate(parsed);
}

}  // namespace foundation
