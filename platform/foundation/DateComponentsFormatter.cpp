/*
 * Splits a duration into days, hours, minutes and seconds and writes the parts as text. An
 * interval is rounded, divided over the allowed units, trimmed and given its sign before
 * Impl::write turns the pairs into text; given components go to write without that splitting.
 * Positional text is printed directly, while the other styles go through an ICU measure format
 * that Impl::build caches. The setters and both string functions take the mutex in Impl; build and
 * write rely on their caller holding it.
 */
#include "platform/foundation/DateComponentsFormatter.h"

#include <unicode/measfmt.h>
#include <unicode/measunit.h>
#include <unicode/measure.h>
#include <unicode/rbnf.h>

#include <cmath>
#include <cstdio>
#include <mutex>
#include <vector>

#include "platform/foundation/IcuSupport.h"

namespace foundation {

namespace {

// Must stay ordered from largest to smallest: string copies this order and takes the last allowed
// unit as the smallest.
constexpr CalendarComponent kUnits[] = {CalendarComponent::day, CalendarComponent::hour, CalendarComponent::minute,
                                        CalendarComponent::second};

// Each size divides the larger ones, so the ratio of two units is a whole number. A day is a fixed
// 86400 seconds, whatever the time zone does.
double secondsPer(CalendarComponent unit) {
    switch (unit) {
        case CalendarComponent::day: return 86400;
        case CalendarComponent::hour: return 3600;
        case CalendarComponent::minute: return 60;
        default: return 1;
    }
}

// The caller owns the returned unit.
icu::MeasureUnit* createUnit(CalendarComponent unit, UErrorCode& status) {
    switch (unit) {
        case CalendarComponent::day: return icu::MeasureUnit::createDay(status);
        case CalendarComponent::hour: return icu::MeasureUnit::createHour(status);
        case CalendarComponent::minute: return icu::MeasureUnit::createMinute(status);
        default: return icu::MeasureUnit::createSecond(status);
    }
}

}  // namespace

struct DateComponentsFormatter::Impl {
    std::mutex mutex;
    UnitsStyle style = UnitsStyle::full;
    std::set<CalendarComponent> allowed{kUnits[0], kUnits[1], kUnits[2], kUnits[3]};
    Locale locale = Locale::current();
    int maximumUnitCount = 0;
    std::unique_ptr<icu::MeasureFormat> format;  // built on first use after a change

    // Returns a pointer that Impl owns, valid until the format is reset. Null means ICU could not
    // build it; nothing is cached then, so the next call tries again.
    icu::MeasureFormat* build() {
        if (format) return format.get();
        UMeasureFormatWidth width = UMEASFMT_WIDTH_WIDE;
        if (style == UnitsStyle::shortStyle) width = UMEASFMT_WIDTH_SHORT;
        if (style == UnitsStyle::abbreviated || style == UnitsStyle::brief) width = UMEASFMT_WIDTH_NARROW;
        UErrorCode status = U_ZERO_ERROR;
        const icu::Locale icuLocale = icu_support::toIcu(locale);
        if (style == UnitsStyle::spellOut) {
            auto* spell = new icu::RuleBasedNumberFormat(icu::URBNF_SPELLOUT, icuLocale, status);
            if (U_FAILURE(status)) {
                // Without usable spell-out rules the error is cleared and null is passed on, so
                // that a measure format is still attempted for the locale.
                delete spell;
                spell = nullptr;
                status = U_ZERO_ERROR;
            }
            // The measure format adopts the number formatter, so it is not deleted here.
            format = std::make_unique<icu::MeasureFormat>(icuLocale, width, spell, status);
        } else {
            format = std::make_unique<icu::MeasureFormat>(icuLocale, width, status);
        }
        if (U_FAILURE(status)) format.reset();
        return format.get();
    }

    // values: unit and amount pairs, largest first, already chosen.
    std::optional<std::string> write(const std::vector<std::pair<CalendarComponent, std::int64_t>>& values) {
        if (values.empty()) return std::nullopt;
        if (style == UnitsStyle::positional) {
            std::string out;
            for (std::size_t i = 0; i < values.size(); ++i) {
                char buffer[32];
                // Only the first number carries a sign and goes unpadded; later ones are absolute
                // and two digits wide. The pairs -1, 30, 0 become "-1:30:00".
                std::snprintf(buffer, sizeof buffer, i == 0 ? "%lld" : ":%02lld",
                              static_cast<long long>(i == 0 ? values[i].second : std::llabs(values[i].second)));
                out += buffer;
            }
            return out;
        }
        auto* measureFormat = build();
        if (!measureFormat) return std::nullopt;
        UErrorCode status = U_ZERO_ERROR;
        std::vector<icu::Measure> measures;
        measures.reserve(values.size());
        for (const auto& [unit, amount] : values) {
            // Measure adopts the unit that createUnit allocates. One status runs through the whole
            // loop and is checked once after it, since an ICU error stays set.
            measures.emplace_back(icu::Formattable(static_cast<int64_t>(amount)), createUnit(unit, status), status);
        }
        if (U_FAILURE(status)) return std::nullopt;
        icu::UnicodeString out;
        icu::FieldPosition position(icu::FieldPosition::DONT_CARE);
        measureFormat->formatMeasures(measures.data(), static_cast<int32_t>(measures.size()), out, position, status);
        if (U_FAILURE(status)) return std::nullopt;
        return icu_support::toUTF8(out);
    }
};

DateComponentsFormatter::DateComponentsFormatter() : impl_(std::make_unique<Impl>()) {}
// Defined here, where Impl is complete, as unique_ptr needs for deletion. A moved-from formatter
// has no Impl, so it may only be destroyed or assigned to.
DateComponentsFormatter::~DateComponentsFormatter() = default;
DateComponentsFormatter::DateComponentsFormatter(DateComponentsFormatter&&) noexcept = default;
DateComponentsFormatter& DateComponentsFormatter::operator=(DateComponentsFormatter&&) noexcept = default;

void DateComponentsFormatter::setUnitsStyle(UnitsStyle style) {
    std::lock_guard lock(impl_->mutex);
    impl_->style = style;
    // The cached format was built for the old style's width and number formatter.
    impl_->format.reset();
}

void DateComponentsFormatter::setAllowedUnits(std::set<CalendarComponent> units) {
    std::lock_guard lock(impl_->mutex);
    // The cached ICU format stays, because the allowed units only affect how a value is split.
    impl_->allowed = std::move(units);
}

void DateComponentsFormatter::setLocale(Locale locale) {
    std::lock_guard lock(impl_->mutex);
    impl_->locale = std::move(locale);
    impl_->format.reset();
}

void DateComponentsFormatter::setMaximumUnitCount(int count) {
    std::lock_guard lock(impl_->mutex);
    impl_->maximumUnitCount = count < 0 ? 0 : count;
}

std::optional<std::string> DateComponentsFormatter::string(double timeInterval) const {
    // Keeps NaN out as well: it would pass the size check below, and converting it to an integer
    // is undefined.
    if (!std::isfinite(timeInterval)) return std::nullopt;
    std::lock_guard lock(impl_->mutex);
    std::vector<CalendarComponent> units;
    for (auto unit : kUnits)
        if (impl_->allowed.count(unit)) units.push_back(unit);
    if (units.empty()) return std::nullopt;

    // Round once, in the smallest unit, so the rounding can carry into the larger ones.
    const double smallest = secondsPer(units.back());
    // Works on the magnitude so that negative intervals round like positive ones. With seconds
    // allowed, 3599.6 becomes 3600 and comes out as 1 hour, not 59 minutes and 60 seconds.
    const double magnitude = std::round(std::fabs(timeInterval) / smallest);
    // Below 2^53 a double still holds each whole number exactly, and the value fits in 64 bits.
    if (magnitude > 9e15) return std::nullopt;
    auto rest = static_cast<std::int64_t>(magnitude);
    std::vector<std::pair<CalendarComponent, std::int64_t>> values;
    for (auto unit : units) {
        // Sizes are counted in the smallest unit. For 5400 seconds in hours and minutes, rest is
        // 90 and an hour is 60, giving 1 and a remainder of 30; the last unit has size 1 and takes
        // what is left.
        const auto per = static_cast<std::int64_t>(secondsPer(unit) / smallest);
        values.emplace_back(unit, rest / per);
        rest %= per;
    }
    if (impl_->style != UnitsStyle::positional) {
        std::vector<std::pair<CalendarComponent, std::int64_t>> nonZero;
        for (const auto& v : values)
            if (v.second != 0) nonZero.push_back(v);
        // A duration of zero keeps the smallest unit, so there is still something to write.
        values = nonZero.empty() ? std::vector{std::pair{units.back(), std::int64_t{0}}} : nonZero;
    } else {
        // Positional text starts at the first unit that is not zero, but always keeps two places.
        while (values.size() > 2 && values.front().second == 0) values.erase(values.begin());
    }
    // Smaller units are cut off, not rounded into the rest: 5400 seconds limited to one unit in
    // the full style is 1 hour.
    if (impl_->maximumUnitCount > 0 && values.size() > static_cast<std::size_t>(impl_->maximumUnitCount))
        values.resize(static_cast<std::size_t>(impl_->maximumUnitCount));
    if (timeInterval < 0 && !(values.size() == 1 && values[0].second == 0)) values.front().second = -values.front().second;
    return impl_->write(values);
}

std::optional<std::string> DateComponentsFormatter::string(const DateComponents& components) const {
    std::lock_guard lock(impl_->mutex);
    std::vector<std::pair<CalendarComponent, std::int64_t>> values;
    // Fields are taken without carrying, so 90 minutes stay 90 minutes. Zeros are kept, and if no
    // allowed field is set, write returns nullopt.
    for (auto unit : kUnits)
        if (auto value = components.value(unit); value && impl_->allowed.count(unit)) values.emplace_back(unit, *value);
    return impl_->write(values);
}

}  // namespace foundation
