/*
 * Checks the wording of durations and of relative dates in English and French. Durations are split
 * into the allowed units and rounded at the smallest, whereas relative dates keep one unit, the
 * largest that fits, and cut the rest. Locale, style and units are changed on a living formatter
 * between checks, so the order of the setters matters to the expectations after them.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/foundation/DateComponentsFormatter.h"
#include "platform/foundation/RelativeDateTimeFormatter.h"

using namespace foundation;

TEST(DateComponentsFormatterTests, FullUnitsInEnglishAndFrench) {
    DateComponentsFormatter minutes;
    minutes.setUnitsStyle(DateComponentsFormatter::UnitsStyle::full);
    minutes.setAllowedUnits({CalendarComponent::minute});
    minutes.setLocale(Locale("en_US"));
    EXPECT_EQ(minutes.string(300), "5 minutes");
    EXPECT_EQ(minutes.string(60), "1 minute");
    // With the minute as the one allowed unit, an hour and a half stays 90 minutes.
    EXPECT_EQ(minutes.string(5400), "90 minutes");
    EXPECT_EQ(minutes.string(0), "0 minutes");
    // Rounding goes to the nearest minute: 89 seconds are 1.48 minutes and give 1, while 90 are
    // 1.5 and give 2.
    EXPECT_EQ(minutes.string(89), "1 minute");
    EXPECT_EQ(minutes.string(90), "2 minutes");
    EXPECT_EQ(minutes.string(-300), "-5 minutes");
    EXPECT_FALSE(minutes.string(std::nan("")));
    minutes.setLocale(Locale("fr_FR"));
    EXPECT_EQ(minutes.string(600), "10 minutes");
    EXPECT_EQ(minutes.string(60), "1 minute");

    DateComponentsFormatter hoursMinutes;
    hoursMinutes.setAllowedUnits({CalendarComponent::hour, CalendarComponent::minute});
    hoursMinutes.setLocale(Locale("en_US"));
    // No style was set here, so the full wording is also the default.
    EXPECT_EQ(hoursMinutes.string(5400), "1 hour, 30 minutes");
    // A zero unit is left out when another unit has a value.
    EXPECT_EQ(hoursMinutes.string(7200), "2 hours");
    EXPECT_EQ(hoursMinutes.string(3599), "1 hour");  // rounding carries into the hour
    hoursMinutes.setLocale(Locale("fr_FR"));
    EXPECT_EQ(hoursMinutes.string(5400), "1\u00a0heure et 30 minutes");  // ICU's French data uses a no-break space here
    hoursMinutes.setUnitsStyle(DateComponentsFormatter::UnitsStyle::positional);
    EXPECT_EQ(hoursMinutes.string(5400), "1:30");

    DateComponentsFormatter none;
    none.setAllowedUnits({CalendarComponent::year});
    // A minute contains no whole year, and the answer is no text at all, not a zero count.
    EXPECT_FALSE(none.string(60));
}

TEST(RelativeDateTimeFormatterTests, PicksTheLargestUnitAndBothDirections) {
    RelativeDateTimeFormatter f;
    f.setLocale(Locale("en_US"));
    // A calendar in GMT has no clock changes, so a day is 86400 seconds on whatever machine runs
    // this.
    f.setCalendar(Calendar(Calendar::Identifier::gregorian, TimeZone::gmt(), Locale("en_US")));
    const Date now = Date::fromTimeIntervalSince1970(1710496800.0);  // 2024-03-15T10:00:00Z
    // The remainder is dropped, not rounded: 9 days back is 1 week, and 40 days back from 15 March
    // is 4 February, which is 1 month. A zero offset takes the future wording.
    const std::pair<double, const char*> cases[] = {
        {2 * 86400 + 3 * 3600, "in 2 days"},
        {-3 * 3600 - 59, "3 hours ago"},
        {-30, "30 seconds ago"},
        {0, "in 0 seconds"},
        {86400, "in 1 day"},
        {-9 * 86400, "1 week ago"},
        {-40 * 86400, "1 month ago"},
        {400 * 86400, "in 1 year"},
    };
    for (const auto& [offset, text] : cases) EXPECT_EQ(f.localizedString(now.addingTimeInterval(offset), now), text) << offset;

    f.setDateTimeStyle(RelativeDateTimeFormatter::DateTimeStyle::named);
    EXPECT_EQ(f.localizedString(now.addingTimeInterval(86400), now), "tomorrow");
    EXPECT_EQ(f.localizedString(now.addingTimeInterval(-86400), now), "yesterday");
    EXPECT_EQ(f.localizedString(now, now), "now");
    // English has no special word for two days ahead, so the named style falls back to the number.
    EXPECT_EQ(f.localizedString(now.addingTimeInterval(2 * 86400), now), "in 2 days");

    f.setDateTimeStyle(RelativeDateTimeFormatter::DateTimeStyle::numeric);
    EXPECT_EQ(f.localizedString(DateComponents{.day = 2, .hour = 3, .minute = 5}), "in 2 days");
    // Components that are zero are skipped, so the hour becomes the largest unit and its sign sets
    // the direction.
    EXPECT_EQ(f.localizedString(DateComponents{.day = 0, .hour = -3, .minute = -5}), "3 hours ago");
    EXPECT_EQ(f.localizedString(-7200.0), "2 hours ago");
}

TEST(RelativeDateTimeFormatterTests, FrenchPhrases) {
    RelativeDateTimeFormatter f;
    f.setLocale(Locale("fr_FR"));
    f.setCalendar(Calendar(Calendar::Identifier::gregorian, TimeZone::gmt(), Locale("fr_FR")));
    const Date now = Date::fromTimeIntervalSince1970(1710496800.0);
    EXPECT_EQ(f.localizedString(now.addingTimeInterval(2 * 86400), now), "dans 2 jours");
    EXPECT_EQ(f.localizedString(now.addingTimeInterval(-3 * 3600), now), "il y a 3 heures");
    f.setDateTimeStyle(RelativeDateTimeFormatter::DateTimeStyle::named);
    EXPECT_EQ(f.localizedString(now.addingTimeInterval(-86400), now), "hier");
}
